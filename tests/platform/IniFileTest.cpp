/*
 * Tests TIniFile, which reads and writes one ini file on disk, each case in a fresh folder from
 * TScopedConfigHome. Reading a missing, garbage or unreadable file yields nothing. A write leaves
 * no other entries in the folder and keeps the file's mode and any symlink. A write that fails,
 * through a file-size limit, a missing folder or a directory at the path, throws and leaves the
 * existing file and folder as they were.
 */
#include "IniFile.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FileErrors.h"
#include "StoreTestSupport.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    std::filesystem::path Folder() const { return FHome.Path(); }
    std::filesystem::path File() const { return FHome.Path() / "test.ini"; }

private:
    TScopedConfigHome FHome;  // a fresh folder per test
};

}  // namespace

TEST_F(IniFileTest, MissingFileReadsNothingAndFirstWriteCreatesIt) {
    TIniFile ini(File());
    EXPECT_EQ(ini.ReadString("S", "k"), std::nullopt);
    // Deleting from a missing file must not create it, which the next check relies on.
    ini.DeleteValue("S", "k");
    EXPECT_FALSE(std::filesystem::exists(File()));
    ini.WriteString("S", "k", "v");
    EXPECT_EQ(ReadBytes(File()), "[S]\nk=v\n");
    // A new TIniFile reads the file again, and the lowercase section and uppercase key still find
    // [S] k=v, so lookups ignore ASCII case.
    EXPECT_EQ(TIniFile(File()).ReadString("s", "K"), "v");
}

TEST_F(IniFileTest, WriteLeavesNoTemporaryFileAndKeepsPermissions) {
    WriteBytes(File(), "[S]\nk=1\n");
    ::chmod(File().c_str(), 0640);
    TIniFile(File()).WriteString("S", "k", "2");
    // Only test.ini may remain, so any temporary file used for the write is gone after it.
    EXPECT_THAT(EntriesUnder(Folder()), ElementsAre("test.ini"));
    struct stat info {};
    ASSERT_EQ(::stat(File().c_str(), &info), 0);
    // Masking with 0777 keeps just the permission bits; 0640 shows the rewrite did not reset them.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(IniFileTest, LinkedFileStaysLinked) {
    const auto real = Folder() / "real.ini";
    WriteBytes(real, "[S]\nk=1\n");
    std::filesystem::create_symlink(real, File());
    TIniFile(File()).WriteString("S", "k", "2");
    EXPECT_TRUE(std::filesystem::is_symlink(File()));
    // The new value lands in the link's target, and the link itself is not replaced by a plain
    // file.
    EXPECT_EQ(ReadBytes(real), "[S]\nk=2\n");
}

TEST_F(IniFileTest, GarbageFileReadsAsNothingAndTakesNewValues) {
    std::string garbage;
    for (int i = 0; i < 2000; ++i) {
        // Each byte is (i * 7919) % 256; because 7919 is odd, the first 256 bytes take every value
        // from 0 to 255 once, so brackets, equals signs, line breaks and NULs all appear in no ini
        // shape.
        garbage += static_cast<char>((i * 7919) % 256);
    }
    WriteBytes(File(), garbage);
    TIniFile ini(File());
    EXPECT_EQ(ini.ReadString("Main", "Width"), std::nullopt);
    ini.WriteString("Main", "Width", "400");
    EXPECT_EQ(ini.ReadString("Main", "Width"), "400");
    // The write adds its section without rewriting the unparsed bytes: the first 100 bytes are
    // still the garbage.
    EXPECT_EQ(ReadBytes(File()).substr(0, 100), garbage.substr(0, 100));
}

// Guards against a failed write truncating the settings: the old file must survive whole.
TEST_F(IniFileTest, FailedWriteLeavesTheFileAsItWas) {
    const std::string before = "[Main]\nWidth=350\nHeight=250\n";
    WriteBytes(File(), before);
    bool threw = false;
    std::string message;
    {
        // A 16-byte limit is smaller than the 100-character value, so writing the new content
        // fails partway; the limit is lifted when this scope ends.
        const TScopedFileSizeLimit limit(16);
        try {
            TIniFile(File()).WriteString("Main", "Left", std::string(100, 'x'));
        } catch (const EFCreateError& e) {
            threw = true;
            message = e.what();
        }
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(message, "ファイル " + File().string() + " を作成できません (ファイルが大きすぎます)");
    EXPECT_EQ(ReadBytes(File()), before);
    // No temporary file is left behind after the failure either.
    EXPECT_THAT(EntriesUnder(Folder()), ElementsAre("test.ini"));
}

TEST_F(IniFileTest, MissingFolderIsNotCreated) {
    const auto file = Folder() / "missing" / "test.ini";
    EXPECT_THROW(TIniFile(file).WriteString("S", "k", "v"), EFCreateError);
    // The write throws rather than creating the missing parent folder.
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
}

TEST_F(IniFileTest, UnreadableFileIsNeverReplaced) {
    // A directory sits at the ini path: reads give nothing, and the write throws EFOpenError
    // instead of replacing it, which the surviving inside entry confirms.
    std::filesystem::create_directories(File() / "inside");
    TIniFile ini(File());
    EXPECT_EQ(ini.ReadString("S", "k"), std::nullopt);
    EXPECT_THROW(ini.WriteString("S", "k", "v"), EFOpenError);
    EXPECT_TRUE(std::filesystem::exists(File() / "inside"));
}
