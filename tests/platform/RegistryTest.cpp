/*
 * Tests TRegistry, a store that maps a backslash-separated key path to an ini-format file under
 * the config folder (XDG_CONFIG_HOME, or HOME/.config when that is unusable). Sections are groups
 * in the file, and names match without regard to case. The tests cover how key paths become file
 * paths and which are refused, exact round trips of text and binary values, and refusal of values
 * of the wrong type. They also cover writes on damaged, linked, special or oversized files and
 * under forced write failures. Each test gets a fresh config home from TScopedConfigHome.
 */
#include "Registry.h"

#include <QSettings>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "IniText.h"
#include "StoreTestSupport.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using namespace std::string_literals;

// The key path used throughout; it maps to File(), one folder below Home().
constexpr const char* kKey = "Software\\Marlo\\Quillet";

class RegistryTest : public ::testing::Test {
protected:
    const std::filesystem::path& Home() const { return FHome.Path(); }
    std::filesystem::path File() const { return Home() / "Marlo" / "Quillet.conf"; }

private:
    TScopedConfigHome FHome;
};

// Runs action and returns the message of any std::exception it throws, or "(no exception)", so
// tests can compare the whole text in one expectation.
std::string WhatOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

}  // namespace

TEST_F(RegistryTest, KeyPathNamesAFileUnderTheConfigFolder) {
    const struct {
        const char* keyPath;
        const char* file;
    } cases[] = {
        {"Software\\Marlo\\Quillet", "Marlo/Quillet.conf"},
        {"SOFTWARE\\Marlo\\Quillet", "Marlo/Quillet.conf"},
        {"\\Software\\\\Marlo\\Quillet\\", "Marlo/Quillet.conf"},
        {"Software\\A\\B\\C", "A/B/C.conf"},
        {"Marlo\\Quillet", "Marlo/Quillet.conf"},
        {"Quillet", "Quillet.conf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyPath);
        // The cases show the mapping: a leading Software component is dropped in any case, empty
        // components from doubled or outer backslashes are skipped, the components in between
        // become folders, and the last one gets .conf.
        EXPECT_EQ(TRegistry::KeyFile(c.keyPath), Home() / c.file);
    }
}

TEST_F(RegistryTest, RefusesKeyPathsThatNameNoFile) {
    // Each path is refused in the constructor: Software alone leaves no component, .. and a
    // forward slash are not accepted in a component, and two backslashes hold only empty parts.
    for (const char* keyPath : {"", "Software", "Software\\..\\x", "Software\\a/b", "\\\\"}) {
        SCOPED_TRACE(keyPath);
        EXPECT_EQ(WhatOf([&] { TRegistry registry(keyPath); }),
                  "レジストリキー '" + std::string(keyPath) + "' を作成できません");
    }
}

TEST_F(RegistryTest, WithoutConfigHomeUsesDotConfig) {
    // The value TScopedConfigHome set is saved so it can be put back after the loop.
    const std::string saved = std::getenv("XDG_CONFIG_HOME");
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        if (value) {
            setenv("XDG_CONFIG_HOME", value, 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        // Unset, empty and relative values are all ignored, and the path falls back to
        // HOME/.config.
        EXPECT_EQ(TRegistry::KeyFile(kKey),
                  std::filesystem::path(std::getenv("HOME")) / ".config/Marlo/Quillet.conf");
    }
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST_F(RegistryTest, ReadingCreatesNothing) {
    const TRegistry registry(kKey);
    EXPECT_EQ(registry.ReadString("Main", "Width"), std::nullopt);
    EXPECT_EQ(registry.ReadBinary("Main", "Width"), std::nullopt);
    TRegistry(kKey).DeleteValue("Main", "Width");
    // Neither the reads nor a delete of a missing value create the folder or the file.
    EXPECT_TRUE(EntriesUnder(Home()).empty());
}

TEST_F(RegistryTest, TextValuesReadBackExactly) {
    // The values mimic syntax an ini reader could interpret: list commas, quotes, comment and
    // header marks, the @ByteArray( prefix, percent escapes, a backslash and control characters.
    // Each must come back as the same string.
    const std::string values[] = {"",    " ",      "  two  ", "a, b", "\"q\"",         "'q'",
                                  "a=b", ";x",     "#x",      "[x]",  "@ByteArray(x)", "%41",
                                  "\\",  "\t\n\r", "日本語",  "x/y"};
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        TRegistry(kKey).WriteString("XmlFormat", "EmptyCells", value);
        // A new TRegistry for each read makes the value come from the file rather than from the
        // writing object.
        EXPECT_EQ(TRegistry(kKey).ReadString("XmlFormat", "EmptyCells"), value);
    }
}

TEST_F(RegistryTest, FileHoldsSectionsAsGroups) {
    TRegistry registry(kKey);
    registry.WriteString("Main", "Width", "350");
    registry.WriteString("XmlFormat", "IndentChar", "13");
    // TIniText parses the file on its own, confirming each section is a plain [Section] group with
    // key=value lines.
    const TIniText text(ReadBytes(File()));
    EXPECT_EQ(text.Value("Main", "Width"), "350");
    EXPECT_EQ(text.Value("XmlFormat", "IndentChar"), "13");
}

TEST_F(RegistryTest, NamesWithoutRegardToCaseKeepTheirFirstSpelling) {
    TRegistry registry(kKey);
    registry.WriteString("Main", "Width", "1");
    EXPECT_EQ(registry.ReadString("MAIN", "width"), "1");
    // Writing with other casing updates the existing entry; the file keeps Main and Width as first
    // written, with no second section or key.
    registry.WriteString("main", "WIDTH", "2");
    EXPECT_EQ(registry.ReadString("Main", "Width"), "2");
    const TIniText text(ReadBytes(File()));
    EXPECT_THAT(text.Sections(), ElementsAre("Main"));
    EXPECT_THAT(text.Keys("Main"), ElementsAre("Width"));
    registry.DeleteValue("MAIN", "wIdTh");
    EXPECT_EQ(registry.ReadString("Main", "Width"), std::nullopt);
}

TEST_F(RegistryTest, SubkeysNest) {
    TRegistry registry(kKey);
    registry.WriteString("Forms\\Main", "Width", "1");
    // A backslash in the section names a nested group, matched without regard to case at each
    // level; the parent group does not see the child's keys.
    EXPECT_EQ(registry.ReadString("forms\\MAIN", "width"), "1");
    EXPECT_EQ(registry.ReadString("Forms", "Width"), std::nullopt);
}

TEST_F(RegistryTest, BinaryValuesReadBackExactly) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) {
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    // Both an empty vector and all 256 byte values must survive, read back with other casing.
    for (const auto& bytes : {std::vector<std::uint8_t>{}, all}) {
        TRegistry(kKey).WriteBinary("Grid", "State", bytes);
        EXPECT_EQ(TRegistry(kKey).ReadBinary("grid", "STATE"), bytes);
    }
}

TEST_F(RegistryTest, ValueOfTheWrongTypeIsRefused) {
    TRegistry registry(kKey);
    registry.WriteBinary("Main", "Width", std::vector<std::uint8_t>{1, 2});
    registry.WriteString("Main", "Height", "250");
    // Text and binary are separate types: reading one as the other throws with the value's name
    // instead of converting.
    EXPECT_EQ(WhatOf([&] { registry.ReadString("Main", "Width"); }),
              "'Width' のデータ型が不正です");
    EXPECT_EQ(WhatOf([&] { registry.ReadBinary("Main", "Height"); }),
              "'Height' のデータ型が不正です");

    // Values that QSettings reads as lists, rectangles and the like are no text either.
    WriteBytes(File(), "[Main]\nLeft=1, 2\nTop=@Rect(1 2 3 4)\n");
    // With the file replaced by hand, these values are refused with the same message a binary
    // value gets.
    EXPECT_EQ(WhatOf([&] { registry.ReadString("Main", "Left"); }), "'Left' のデータ型が不正です");
    EXPECT_EQ(WhatOf([&] { registry.ReadString("Main", "Top"); }), "'Top' のデータ型が不正です");
}

// A file QSettings cannot parse must not make the store read-only for good.
TEST_F(RegistryTest, DamagedFileTakesWritesAndKeepsWhatItCouldRead) {
    // The file ends inside a section header, so it does not parse cleanly, yet the Width line
    // before the break is still read.
    WriteBytes(File(), "[Main]\nWidth=400\n[XmlFor");
    TRegistry registry(kKey);
    EXPECT_EQ(registry.ReadString("Main", "Width"), "400");
    // The write succeeds and keeps Width, and the result parses without error in QSettings; the
    // damaged original is kept beside it as a .bak- copy, the one extra entry expected below.
    registry.WriteString("Main", "Height", "300");
    EXPECT_EQ(TRegistry(kKey).ReadString("Main", "Width"), "400");
    EXPECT_EQ(TRegistry(kKey).ReadString("Main", "Height"), "300");
    const QSettings check(QString::fromStdString(File().string()), QSettings::IniFormat);
    EXPECT_EQ(check.status(), QSettings::NoError);
    EXPECT_THAT(EntriesUnder(Home()),
                ElementsAre("Marlo", "Marlo/Quillet.conf",
                            ::testing::StartsWith("Marlo/Quillet.conf.bak-")));
}

TEST_F(RegistryTest, FailedWriteIsReportedAndLosesNothing) {
    TRegistry registry(kKey);
    registry.WriteString("Main", "Width", "350");
    const std::string before = ReadBytes(File());
    std::string message;
    {
        // An 8-byte limit makes writing the longer content fail; the limit ends with the scope,
        // before the checks.
        const TScopedFileSizeLimit limit(8);
        message = WhatOf([&] { registry.WriteString("Main", "Height", std::string(200, 'x')); });
    }
    // The message names the value and the file. Afterwards the file bytes and the old value are
    // unchanged, the failed value is not seen even by the same object, and no extra entries
    // remain.
    EXPECT_EQ(message, "'Height' のデータを設定できません (" + File().string() + ")");
    EXPECT_EQ(ReadBytes(File()), before);
    EXPECT_EQ(registry.ReadString("Main", "Width"), "350");
    EXPECT_EQ(registry.ReadString("Main", "Height"), std::nullopt);
    EXPECT_THAT(EntriesUnder(Home()), ElementsAre("Marlo", "Marlo/Quillet.conf"));
}

TEST_F(RegistryTest, UncreatableFolderIsReported) {
    // A regular file where the key's folder belongs makes creating the folder fail; the caller
    // sees a failed write of Width, and nothing is readable afterwards.
    WriteBytes(Home() / "Marlo", "a file where the key's folder belongs");
    EXPECT_THAT(WhatOf([] { TRegistry(kKey).WriteString("Main", "Width", "1"); }),
                HasSubstr("'Width' のデータを設定できません"));
    EXPECT_EQ(TRegistry(kKey).ReadString("Main", "Width"), std::nullopt);
}

// A linked settings file is read through but never written: closing the window never writes the
// settings over whatever the link leads to (for root, /etc/passwd).
TEST_F(RegistryTest, LinkedFileIsReadButNeverWrittenThrough) {
    const std::filesystem::path victim = Home() / "passwd-copy";
    WriteBytes(victim, "[Main]\nWidth=640\nroot:x:0:0:root:/root:/bin/bash\n");
    const std::string before = ReadBytes(victim);
    std::filesystem::create_directories(File().parent_path());
    std::filesystem::create_symlink(victim, File());
    // Reading follows the link to the target's contents.
    EXPECT_EQ(TRegistry(kKey).ReadString("Main", "Width"), "640");
    // The write is refused with the link given as the reason, the target keeps its bytes and the
    // link stays.
    EXPECT_EQ(WhatOf([] { TRegistry(kKey).WriteString("Main", "Height", "300"); }),
              "'Height' のデータを設定できません (" + File().string() +
                  ": シンボリックリンクを通しては書き込みません)");
    EXPECT_EQ(ReadBytes(victim), before);
    EXPECT_TRUE(std::filesystem::is_symlink(File()));
}

TEST_F(RegistryTest, UpdateLockIsNeverALink) {
    std::filesystem::create_directories(File().parent_path());
    // UpdateLockFor gives the lock file's path beside the settings file; a link placed there first
    // must make LockForUpdate fail.
    const std::filesystem::path lock = TFileLock::UpdateLockFor(File());
    const std::filesystem::path target = Home() / "created-by-the-lock";
    std::filesystem::create_symlink(target, lock);
    EXPECT_THAT(WhatOf([] { (void)TRegistry(kKey).LockForUpdate(); }),
                HasSubstr("をロックできません"));
    // The link's target was never created, so taking the lock did not follow the link.
    EXPECT_FALSE(std::filesystem::exists(target));
}

// A file that is no settings file is neither read nor written, and nothing waits on it.
TEST_F(RegistryTest, FifoDeviceOrHugeFileIsNotRead) {
    std::filesystem::create_directories(File().parent_path());
    // Over 1 MiB of ; comment characters follow a valid section, so the size alone must stop the
    // read although the first lines would parse.
    const std::string huge = "[Main]\nWidth=640\n" + std::string(1024 * 1024, ';') + "\n";
    const struct {
        const char* name;
        std::function<void()> make;
        const char* problem;
    } cases[] = {
        {"Fifo", [&] { ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0); }, "通常のファイルではない"},
        // For root a node of its own, never /dev/zero itself: should the store ever write
        // through a link again, the test must not take a system device with it.
        {"Device",
         [&] {
             const std::filesystem::path node = Home() / "zero-device";
             // mknod may succeed only with privilege; the assert tolerates failure only for a
             // non-root user, who then gets a link to /dev/zero instead.
             const bool own = ::mknod(node.c_str(), S_IFCHR | 0600, ::makedev(1, 5)) == 0;
             ASSERT_TRUE(own || ::geteuid() != 0);
             std::filesystem::create_symlink(own ? node : "/dev/zero", File());
         },
         "通常のファイルではない"},
        {"Huge", [&] { WriteBytes(File(), huge); }, "1 MiB を超える"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(File());
        c.make();
        // ReadProblem reports why the file would not be read, and its text must name the problem
        // for each kind of file.
        EXPECT_THAT(TRegistry::ReadProblem(File()).value_or(""), HasSubstr(c.problem));
        // The store runs in a child process with a 10-second limit, so a read that blocks on the
        // FIFO or keeps reading a device fails this case instead of hanging the whole run.
        const TChildOutcome outcome = RunInChild(
            [] {
                TRegistry registry(kKey);
                bool refused = false;
                try {
                    registry.WriteString("Main", "Height", "300");
                } catch (const ERegistryException&) {
                    refused = true;
                }
                registry.DeleteValue("Main", "Width");
                // The child passes only if the write was refused and both reads of Width found
                // nothing.
                return refused && !registry.ReadString("Main", "Width") &&
                       !registry.ReadBinary("Main", "Width");
            },
            std::chrono::seconds(10));
        EXPECT_EQ(outcome, TChildOutcome::coPassed);
    }
    // After the loop the path holds the Huge case's file, whose bytes the refused write and the
    // delete left as they were.
    EXPECT_EQ(ReadBytes(File()), huge);
}

TEST_F(RegistryTest, DamagedFileIsCopiedAsideBeforeItIsRepaired) {
    const std::string damaged = "[Main]\nWidth=400\n[XmlFor\nIndentWidth=7\n";
    WriteBytes(File(), damaged);
    // Precondition: QSettings itself reports a format error for this text, so the write below
    // meets a damaged file.
    ASSERT_EQ(QSettings(QString::fromStdString(File().string()), QSettings::IniFormat).status(),
              QSettings::FormatError);
    TRegistry(kKey).WriteString("Main", "Height", "300");
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator(File().parent_path())) {
        // Copies are found by their name prefix, since the rest of the name is not fixed.
        if (entry.path().filename().string().starts_with("Quillet.conf.bak-")) {
            copies.push_back(entry.path());
        }
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies.front()), damaged);
    // The copy holds the damaged bytes exactly and carries owner-only read and write permissions.
    EXPECT_EQ(std::filesystem::status(copies.front()).permissions(), std::filesystem::perms(0600));
    EXPECT_EQ(TRegistry(kKey).ReadString("Main", "Height"), "300");
}
