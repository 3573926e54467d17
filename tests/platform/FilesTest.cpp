#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "CodePage.h"
#include "FileErrors.h"
#include "Files.h"
#include "TempFiles.h"
#include "TestEnv.h"
#include "Utf.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A folder of its own for each test, inside the process's temporary folder.
struct FolderFixture : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = TestRoot() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir);
    }
};

}  // namespace

TEST(CodePage, DecodesFileText) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"Ascii", "a,b", "a,b"},
        {"Utf8Kept", "東京,大阪", "東京,大阪"},
        {"BomDropped", "\xEF\xBB\xBF東京", "東京"},
        {"OnlyBom", "\xEF\xBB\xBF", ""},
        {"ShiftJis", "\x93\x8C\x8B\x9E,\x91\xE5\x8D\xE3", "東京,大阪"},
        {"HalfWidthKana", "\xB1\xB2", "ｱｲ"},
        {"ShiftJisBackslashSecondByte", "\x95\x5C", "表"},
        {"NeitherEncoding", "\x81", std::nullopt},
        {"InvalidUtf8ReadAsShiftJis", "\xC0\xAF", "ﾀｯ"},
        {"Empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeFileText(c.bytes), c.text);
    }
}

TEST(CodePage, ValidatesUtf8ByRfc3629) {
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));   // U+1F600
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // a surrogate
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xE6\x9D"));          // cut short
    EXPECT_FALSE(IsValidUtf8("\x80"));
}

TEST(TempFiles, NameIsDirProgramTimeAndExtension) {
    using namespace std::chrono;
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 12;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    const auto when = system_clock::from_time_t(std::mktime(&local)) + milliseconds(42);
    EXPECT_EQ(TempFileNameAt("/t/", "conv", when, ".tmp"), "/t/conv140509042.tmp");
}

TEST(TempFiles, TempDirFollowsTmpdirAndEndsWithSlash) {
    const std::string saved = std::getenv("TMPDIR");
    setenv("TMPDIR", "/some/where", 1);
    EXPECT_EQ(GetTempDir(), "/some/where/");
    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempDir(), "/tmp/");
    setenv("TMPDIR", saved.c_str(), 1);
    EXPECT_EQ(GetTempDir().back(), '/');
}

TEST(TempFiles, CreatedExclusivelyForTheOwnerAndDeleted) {
    std::string path;
    {
        TTempFile file(".tmp");
        path = file.Path();
        EXPECT_EQ(path.rfind(GetTempDir(), 0), 0u);
        struct stat info {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600);
        file.Write("abc");
        file.Write("de");
        EXPECT_EQ(Slurp(path), "de");
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(TempFiles, NeverFollowsOrReplacesALinkOrFileOfTheSameName) {
    // Plant a link or a file on every name the next 600 ms could give.
    const fs::path victim = TestRoot() / "victim.txt";
    std::ofstream(victim) << "keep";
    const std::string dir = GetTempDir();
    const auto now = std::chrono::system_clock::now();
    for (int ms = 0; ms < 600; ++ms) {
        const std::string name =
            TempFileNameAt(dir, ProgramBaseName(), now + std::chrono::milliseconds(ms), ".tmp");
        if (ms % 2 == 0) {
            fs::create_symlink(victim, name);
        } else {
            std::ofstream(name) << "other";
        }
    }
    {
        TTempFile file(".tmp");
        file.Write("new");
        EXPECT_FALSE(fs::is_symlink(file.Path()));
        EXPECT_EQ(Slurp(file.Path()), "new");
    }
    EXPECT_EQ(Slurp(victim), "keep");
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!fs::is_symlink(entry.path())) {
            EXPECT_EQ(Slurp(entry.path()), "other") << entry.path();
        }
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
}

TEST_F(FolderFixture, SaveReplacesTheWholeFileAndKeepsItsMode) {
    const fs::path target = dir / "out.html";
    std::ofstream(target) << "an old and much longer content";
    fs::permissions(target, fs::perms(0640));
    SaveFileAtomically(target, "new");
    EXPECT_EQ(Slurp(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(FolderFixture, FailedSaveLeavesTargetAndFolderUntouched) {
    const fs::path target = dir / "out.html";
    std::ofstream(target) << "old";
    fs::permissions(dir, fs::perms(0500));
    if (::access(dir.c_str(), W_OK) == 0) {
        fs::permissions(dir, fs::perms(0700));
        GTEST_SKIP() << "running as a user who may write anywhere";
    }
    try {
        SaveFileAtomically(target, "new");
        FAIL() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "ファイル " + target.string() + " を作成できません");
    }
    fs::permissions(dir, fs::perms(0700));
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(FolderFixture, SaveRefusesAFolderOrMissingFolder) {
    EXPECT_THROW(SaveFileAtomically(dir, "x"), EFCreateError);
    EXPECT_THROW(SaveFileAtomically(dir / "missing" / "out.html", "x"), EFCreateError);
}

TEST_F(FolderFixture, ReadFailsWithTheOpenMessage) {
    const std::string missing = (dir / "missing.csv").string();
    try {
        (void)ReadFileBytes(missing);
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "ファイル " + missing + " は開けません");
    }
    EXPECT_THROW((void)ReadFileBytes(dir.string()), EFOpenError);
}
