/*
 * Tests the platform layer's file handling. It checks decoding of file bytes as UTF-8, UTF-16 or
 * cp932, temporary file naming and exclusive creation, and atomic saves that keep mode, owner,
 * symbolic links and hard links. It also checks the Japanese open and create messages with their
 * causes, the refusal of links planted in shared sticky folders, and cleanup of temporary copies
 * on signals. Cases that need another user, a size limit, a signal or a timeout run in a child
 * through RunInChild or RunUnprivileged and are judged by TChildOutcome. FolderFixture tests work
 * in a folder named after the test; tests that plant names in GetTempDir() remove and recreate it.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ChildProcess.h"
#include "CodePage.h"
#include "FileErrors.h"
#include "Files.h"
#include "RepeatText.h"
#include "TempFiles.h"
#include "TestEnv.h"
#include "Utf.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {
// Atomic because any thread of the process may call umask; reset by the umask test before its
// save.
std::atomic<int> gUmaskCalls{0};
}

// Counts the process's calls of umask: reading the mask by setting it would give files other
// threads create at that moment the wrong permissions.
extern "C" mode_t umask(mode_t mask) {
    // Forwards to the raw system call, since this definition takes the place of the library's
    // umask, so callers that do set the mask still get it set.
    ++gUmaskCalls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace {

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A folder of its own for each test, inside the process's temporary folder.
struct FolderFixture : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // Only the test's own name is used, so test names must differ across fixtures that share
        // TestRoot().
        dir = TestRoot() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir);
    }
    // A folder everyone may write to, sticky as /tmp is: where others can plant links.
    fs::path SharedStickyFolder() const {
        const fs::path shared = dir / "shared";
        fs::create_directories(shared);
        // 01777 is the sticky bit plus read, write and search for everyone.
        fs::permissions(shared, fs::perms(01777));
        return shared;
    }
};

}  // namespace

namespace {

// What a reader of a stream that gets the bytes one at a time makes of them.
std::optional<std::string> DecodeByteByByte(std::string_view bytes) {
    // One byte per Feed splits every mark, multibyte sequence and UTF-16 unit across calls, and
    // Finish flushes what the reader still holds. A tsRefused state at any step gives nullopt.
    // Text that is not valid UTF-8 is read again as cp932, and the result must equal what
    // DecodeFileText gives for the whole buffer.
    TTextReader reader;
    std::string text;
    for (const char& byte : bytes) {
        if (reader.Feed(std::string_view(&byte, 1), text) == TTextReader::TState::tsRefused) {
            return std::nullopt;
        }
    }
    if (reader.Finish(text) == TTextReader::TState::tsRefused) {
        return std::nullopt;
    }
    return IsValidUtf8(text) ? std::optional(text) : Cp932ToUtf8(text);
}

}  // namespace

TEST(CodePage, DecodesFileText) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> text;
    };
    // nullopt means the bytes are refused as text. The cases show that a zero byte, or a zero
    // UTF-16 unit, ends the text, that a lone surrogate becomes a replacement character, and that
    // UTF-16 without a mark is refused.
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
        {"ZeroByteEndsText", std::string("a\nb\0c", 5), "a\nb"},
        {"Utf16LittleEndian", std::string("\xFF\xFE\x71\x67\xAC\x4E,\0\x3D\xD8\x00\xDE", 12),
         "東京,\U0001F600"},
        {"Utf16BigEndian", std::string("\xFE\xFF\x67\x71\x4E\xAC\0\r\0\n\0a", 12), "東京\r\na"},
        {"Utf16EndsAtZero",
         std::string("\xFF\xFE"
                     "a\0\0\0b\0",
                     8),
         "a"},
        {"Utf16OddLength",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         std::nullopt},
        {"Utf16UnpairedSurrogate", std::string("\xFF\xFE\x00\xD8", 4), "\uFFFD"},
        {"Utf16WithoutBomLittleEndian", std::string("a\0,\0b\0\n\0", 8), std::nullopt},
        {"Utf16WithoutBomBigEndian", std::string("\0a\0,\0b", 6), std::nullopt},
        {"ZeroBytesOnBothSidesEndText", std::string("a\n\0\0\0\0\0\0", 8), "a\n"},
        {"Utf16OnlyMark", "\xFF\xFE", ""},
        {"Utf16MarkKeepsASecondMark", "\xFE\xFF\xFE\xFF", "\xEF\xBB\xBF"},
        {"Utf16HighSurrogateLast",
         std::string("\xFF\xFE"
                     "a\0\x3D\xD8",
                     6),
         "a\uFFFD"},
        {"Utf16HighSurrogateBeforeZero", std::string("\xFE\xFF\xD8\x3D\0\0\0a", 8), "\uFFFD"},
        {"Utf16OddAfterZero",
         std::string("\xFF\xFE"
                     "a\0\0\0b",
                     7),
         std::nullopt},
        // Told from the zero bytes of the first 512 only: the last of those decides.
        {"Utf16WithoutBomAfterPlainBytes", std::string(200, 'a') + Repeat({"x\0", 2}, 156),
         std::nullopt},
        {"ManyZerosOnBothSides", "a" + std::string(600, '\0'), "a"},
    };
    // Each case is decoded both whole and byte by byte, and both must give the same answer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeFileText(c.bytes), c.text);
        EXPECT_EQ(DecodeByteByByte(c.bytes), c.text);
    }
}

// Overlong-free UTF-8 alone is not enough: surrogates, values past U+10FFFF, cut sequences and a
// lone continuation byte are all refused.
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
    // -1 lets mktime decide daylight saving, so the hour stays 14 in any zone.
    local.tm_isdst = -1;
    const auto when = system_clock::from_time_t(std::mktime(&local)) + milliseconds(42);
    // Directory, program name, then hour, minute, second and three-digit milliseconds: 14, 05, 09
    // and 42 give "140509042". The date fields do not appear in the name.
    EXPECT_EQ(TempFileNameAt("/t/", "conv", when, ".tmp"), "/t/conv140509042.tmp");
}

TEST(TempFiles, TempDirFollowsTmpdirAndEndsWithSlash) {
    const std::string saved = std::getenv("TMPDIR");
    setenv("TMPDIR", "/some/where", 1);
    // A trailing slash is added to TMPDIR; without TMPDIR the folder is /tmp/.
    EXPECT_EQ(GetTempDir(), "/some/where/");
    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempDir(), "/tmp/");
    // Restored so later tests keep the temporary folder the run set up.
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
        // lstat, not stat, so a symbolic link would show as not regular instead of as its target.
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600);
        file.Write("abc");
        file.Write("de");
        // After "abc" then "de" the file reads "de", so each Write replaces the content instead of
        // appending.
        EXPECT_EQ(Slurp(path), "de");
    }
    // The destructor removes the file.
    EXPECT_FALSE(fs::exists(path));
}

TEST(TempFiles, NeverFollowsOrReplacesALinkOrFileOfTheSameName) {
    // Plant a link or a file on every name the next 600 ms could give.
    const fs::path victim = TestRoot() / "victim.txt";
    std::ofstream(victim) << "keep";
    const std::string dir = GetTempDir();
    const auto now = std::chrono::system_clock::now();
    // Even milliseconds get a link to the victim and odd ones a plain file, so whichever name the
    // clock gives is taken in one of the two ways.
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
    // Every planted plain file must still read "other"; links are skipped because reading them
    // would read the victim.
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!fs::is_symlink(entry.path())) {
            EXPECT_EQ(Slurp(entry.path()), "other") << entry.path();
        }
    }
    // The planted names are cleared so they cannot disturb later tests.
    fs::remove_all(dir);
    fs::create_directories(dir);
}

TEST_F(FolderFixture, SaveReplacesTheWholeFileAndKeepsItsMode) {
    const fs::path target = dir / "out.html";
    std::ofstream(target) << "an old and much longer content";
    fs::permissions(target, fs::perms(0640));
    // The old content is longer than "new", so an exact match shows no old tail remains. A single
    // directory entry shows no copy is left beside the target.
    SaveFileAtomically(target, "new");
    EXPECT_EQ(Slurp(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(FolderFixture, FailedSaveLeavesTargetAndFolderUntouched) {
    const fs::path target = dir / "out.html";
    std::ofstream(target) << "old";
    // 0500 forbids creating anything in the folder; a user who can still write there makes the
    // test meaningless, so it is skipped.
    fs::permissions(dir, fs::perms(0500));
    if (::access(dir.c_str(), W_OK) == 0) {
        fs::permissions(dir, fs::perms(0700));
        GTEST_SKIP() << "running as a user who may write anywhere";
    }
    try {
        SaveFileAtomically(target, "new");
        FAIL() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "ファイル " + target.string() + " を作成できません (書き込みの権限がありません)");
    }
    // Write permission is given back before the checks so the folder can be cleaned later.
    fs::permissions(dir, fs::perms(0700));
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Every refusal read 「ファイル X を作成できません」 alone, whatever the cause.
TEST_F(FolderFixture, ARefusedSaveNamesItsCause) {
    // Sets up, beside the ordinary cases, a dangling link, a plain file used as if it were a
    // folder, and a FIFO.
    fs::create_symlink(dir / "nowhere", dir / "dangling.html");
    std::ofstream(dir / "plain") << "x";
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        fs::path target;
        const char* cause;
    };
    const Case cases[] = {
        {"Folder", dir, "フォルダーです"},
        {"MissingFolder", dir / "missing" / "out.html", "ファイルまたはフォルダーがありません"},
        {"DanglingLink", dir / "dangling.html", "リンク先がありません"},
        {"Fifo", dir / "fifo", "通常のファイルではありません"},
        {"ThroughAFile", dir / "plain" / "out.html", "途中にフォルダーではないものがあります"},
        {"NameTooLong", dir / std::string(300, 'x'), "名前が長すぎます"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            SaveFileAtomically(c.target.string(), "new");
            ADD_FAILURE() << "saved";
        } catch (const EFCreateError& e) {
            // Each cause goes in parentheses after the create message.
            EXPECT_EQ(std::string(e.what()), "ファイル " + c.target.string() + " を作成できません (" +
                                                 c.cause + ")");
        }
    }
}

TEST_F(FolderFixture, ReadFailsWithTheOpenMessageAndItsCause) {
    const std::string missing = (dir / "missing.csv").string();
    // The open message differs in wording from the create message, and the cause is appended the
    // same way.
    const std::pair<std::string, std::string> cases[] = {
        {missing, "ファイル " + missing + " は開けません (ファイルまたはフォルダーがありません)"},
        {dir.string(), "ファイル " + dir.string() + " は開けません (フォルダーです)"},
    };
    for (const auto& [path, message] : cases) {
        try {
            (void)ReadFileBytes(path);
            ADD_FAILURE() << "read " << path;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(TempFiles, PlantedNamesNeverBlockTheOutput) {
    // Every name of the next 1.5 s taken: stepping through milliseconds would give up.
    const std::string dir = GetTempDir();
    const auto now = std::chrono::system_clock::now();
    // Each name is a dangling link. The created file's name cannot be a planted one, so only its
    // prefix and suffix are checked.
    for (int ms = 0; ms < 1500; ++ms) {
        fs::create_symlink(
            "/nonexistent",
            TempFileNameAt(dir, ProgramBaseName(), now + std::chrono::milliseconds(ms), ".tmp"));
    }
    {
        TTempFile file(".tmp");
        file.Write("new");
        EXPECT_THAT(file.Path(), ::testing::StartsWith(dir + ProgramBaseName()));
        EXPECT_THAT(file.Path(), ::testing::EndsWith(".tmp"));
        EXPECT_EQ(Slurp(file.Path()), "new");
    }
    // Removes the planted links so later tests see an empty temporary folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
}

TEST_F(FolderFixture, SaveThroughALinkReplacesItsTargetAndKeepsTheLink) {
    fs::create_directories(dir / "real");
    const fs::path target = dir / "real" / "out.html";
    std::ofstream(target) << "old";
    const fs::path link = dir / "link.html";
    // A relative link, resolved from the link's own folder; chain then points at link, so the save
    // has to pass through two links.
    fs::create_symlink("real/out.html", link);
    const fs::path chain = dir / "chain.html";
    fs::create_symlink(link, chain);
    SaveFileAtomically(chain.string(), "new");
    EXPECT_TRUE(fs::is_symlink(chain));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Slurp(target), "new");
    // One entry in real means no copy is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);

    const fs::path dangling = dir / "dangling.html";
    fs::create_symlink(dir / "nowhere" / "x.html", dangling);
    fs::create_symlink(dir / "elsewhere.html", dir / "to-be-created.html");
    // A link whose folder is missing and a link to a file that does not exist are both refused; no
    // file is created at a dangling link's target.
    for (const fs::path& refused : {dangling, dir / "to-be-created.html"}) {
        EXPECT_THROW(SaveFileAtomically(refused.string(), "x"), EFCreateError);
    }
    EXPECT_FALSE(fs::exists(dir / "elsewhere.html"));
}

TEST_F(FolderFixture, SaveReachesEveryHardLink) {
    const fs::path target = dir / "out.html";
    std::ofstream(target) << "old";
    fs::create_hard_link(target, dir / "other-name.html");
    for (const std::string& bytes : {std::string(100000, 'x'), std::string("short")}) {
        SaveFileAtomically(target.string(), bytes);
        EXPECT_EQ(Slurp(dir / "other-name.html"), bytes);
        // The other name sees the new bytes and the count stays 2. So the file is rewritten in
        // place, since a renamed copy would leave the other name with the old content. Saving the
        // long text and then the short one checks that the tail is cut.
        EXPECT_EQ(fs::hard_link_count(target), 2u);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(FolderFixture, SaveKeepsOwnerAndGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    const fs::path target = dir / "out.html";
    std::ofstream(target) << "old";
    // kNobody is used as both user and group id.
    ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
    SaveFileAtomically(target.string(), "new");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNobody);
    EXPECT_EQ(Slurp(target), "new");
}

// The targets an ordinary user may not write stay as they were, refused with the create
// message; one the user may write but not own is written in place and keeps its owner.
TEST(SaveAsOrdinaryUser, RefusesWhatTheUserMayNotWrite) {
    // As root, all three cases run, with files owned by nobody or by root. Otherwise only ReadOnly
    // runs, which is why the final count is 3 or 1.
    const fs::path folder = SharedFolder(TestRoot(), "shared-save");
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        fs::perms mode;
        bool othersFile;  // owned by root while the save runs as nobody
        bool refused;
    };
    const Case cases[] = {
        {"ReadOnly", fs::perms(0444), false, true},
        {"OthersReadable", fs::perms(0644), true, true},
        {"OthersWritable", fs::perms(0666), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.othersFile && !root) {
            continue;  // only root can make a file of another user
        }
        const fs::path target = folder / (std::string(c.name) + ".html");
        std::ofstream(target) << "old";
        // The file becomes nobody's, so the unprivileged child owns it and only the mode refuses
        // the write.
        if (root && !c.othersFile) {
            ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
        }
        fs::permissions(target, c.mode);
        // The lambda returns true only when the save did what the case expects, with the create
        // message prefix when refused.
        const TChildOutcome outcome = RunUnprivileged(folder, [&] {
            try {
                SaveFileAtomically(target.string(), "new");
                return !c.refused;
            } catch (const EFCreateError& e) {
                return c.refused && std::string(e.what()).starts_with(
                                        "ファイル " + target.string() + " を作成できません (");
            }
        });
        if (outcome == TChildOutcome::coSkipped) {
            GTEST_SKIP() << "an ordinary user cannot reach " << folder;
        }
        EXPECT_EQ(outcome, TChildOutcome::coPassed);
        EXPECT_EQ(Slurp(target), c.refused ? "old" : "new");
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        // A save never changes the owner: nobody for the file given to it, otherwise the test's
        // user.
        EXPECT_EQ(info.st_uid, root && !c.othersFile ? kNobody : ::geteuid());
        // The mode stays exactly as set in every case, including an in-place write.
        EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(c.mode));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
              root ? 3 : 1);
}

TEST_F(FolderFixture, KilledSaveLeavesNoReadableTemporaryFile) {
    for (const TTempKind kind : {TTempKind::tkUnnamedFirst, TTempKind::tkNamedOnly}) {
        const fs::path target = dir / "out.html";
        std::ofstream(target) << "old";
        fs::permissions(target, fs::perms(0644));
        // The size limit kills the child (SIGXFSZ) in the middle of writing the copy.
        const TChildOutcome outcome = RunInChild([&] {
            // No core file, and a 4096-byte file size limit, so the write of 1 MiB is cut off by
            // the signal.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            SaveFileAtomically(target.string(), std::string(1 << 20, 'x'), kind);
            return true;
        });
        // The child died from the signal, so the target must still hold "old".
        EXPECT_EQ(outcome, TChildOutcome::coFailed);
        EXPECT_EQ(Slurp(target), "old");
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path() != target) {
                // Only a named copy can stay behind, and nobody else may read it.
                EXPECT_EQ(kind, TTempKind::tkNamedOnly);
                EXPECT_EQ(entry.status().permissions(), fs::perms(0600));
                // Removed so the next kind starts with only the target.
                fs::remove(entry.path());
            }
        }
    }
}

TEST_F(FolderFixture, LongTargetNamesSave) {
    for (const TTempKind kind : {TTempKind::tkUnnamedFirst, TTempKind::tkNamedOnly}) {
        // 235 bytes, 20 under the usual 255-byte limit on one name. Saving twice also replaces a
        // file of that name, and the final count of one entry shows no copy remains.
        const fs::path target = dir / (std::string(230, 'n') + ".html");
        SaveFileAtomically(target.string(), "new", kind);
        EXPECT_EQ(Slurp(target), "new");
        SaveFileAtomically(target.string(), "again", kind);
        EXPECT_EQ(Slurp(target), "again");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(FolderFixture, NewFileTakesTheUmaskWithoutSettingIt) {
    // Set through the raw call so the counter is not touched, and the old mask is kept to restore
    // it.
    const mode_t old = static_cast<mode_t>(::syscall(SYS_umask, 027));
    gUmaskCalls = 0;
    EXPECT_EQ(ProcessUmask(), 027);
    SaveFileAtomically((dir / "new.html").string(), "x");
    // Zero calls: the save learned the mask without setting it.
    EXPECT_EQ(gUmaskCalls, 0);
    ::syscall(SYS_umask, old);
    // 0640 is what a 0666 request leaves under a mask of 027.
    EXPECT_EQ(fs::status(dir / "new.html").permissions(), fs::perms(0640));
}

TEST_F(FolderFixture, ReadingRefusesWhatIsNotARegularFile) {
    const fs::path fifo = dir / "x.csv";
    // Opening a FIFO for reading waits for a writer, and /dev/zero never ends, so a wrong read
    // would hang or fill memory; the child and its timeout turn that into a failure.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.csv");
    std::ofstream(dir / "plain.csv") << "a,b";
    fs::create_symlink(dir / "plain.csv", dir / "link.csv");
    const TChildOutcome outcome = RunInChild(
        [&] {
            // The FIFO, a link to a device and a folder must each raise ENotRegularFile with this
            // exact message.
            for (const fs::path& path : {fifo, dir / "zero.csv", dir}) {
                try {
                    (void)ReadRegularFileBytes(path.string());
                    return false;
                } catch (const ENotRegularFile& e) {
                    if (std::string(e.what()) !=
                        "ファイル " + path.string() + " は通常のファイルではないため開けません") {
                        return false;
                    }
                }
            }
            // A link to a regular file is still read.
            return ReadRegularFileBytes((dir / "link.csv").string()) == "a,b";
        },
        std::chrono::seconds(3));  // short: a regression reads /dev/zero into memory
    EXPECT_EQ(outcome, TChildOutcome::coPassed);
}

// In a sticky folder that everyone may write to, a link another user planted is not followed:
// the kernel's protected_symlinks rule, which resolving the link ourselves would bypass.
TEST_F(FolderFixture, ALinkPlantedInAStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "planting a link of another user needs root";
    }
    const fs::path shared = SharedStickyFolder();
    const fs::path victim = dir / "victim.html";
    std::ofstream(victim) << "keep";
    const fs::path planted = shared / "out.html";
    fs::create_symlink(victim, planted);
    // Owned by nobody inside a world-writable sticky folder, so the link must not be followed.
    ASSERT_EQ(::lchown(planted.c_str(), kNobody, kNobody), 0);
    EXPECT_THROW(SaveFileAtomically(planted.string(), "new"), EFCreateError);
    // The constructor alone must refuse, before anything is written.
    EXPECT_THROW(TAtomicFile{planted.string()}, EFCreateError);
    EXPECT_EQ(Slurp(victim), "keep");

    // The user's own link, or one in a folder that is not shared, is followed as before.
    ASSERT_EQ(::lchown(planted.c_str(), ::geteuid(), ::getegid()), 0);
    SaveFileAtomically(planted.string(), "mine");
    EXPECT_EQ(Slurp(victim), "mine");
    // 0755 makes the folder no longer shared or sticky, so even nobody's link is followed there.
    fs::permissions(shared, fs::perms(0755));
    ASSERT_EQ(::lchown(planted.c_str(), kNobody, kNobody), 0);
    TAtomicFile file(planted.string());
    ASSERT_TRUE(file.Write("again"));
    file.Commit();
    EXPECT_EQ(Slurp(victim), "again");
}

// The same rule holds for every name on the way, not only the last: a folder planted as a link
// in a shared sticky folder leads nowhere, also when the user's own link leads to it.
TEST_F(FolderFixture, AFolderLinkPlantedInAStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "planting a link of another user needs root";
    }
    const fs::path shared = SharedStickyFolder();
    const fs::path victim = dir / "victim";
    fs::create_directories(victim);
    fs::create_symlink(victim, shared / "dirlink");
    ASSERT_EQ(::lchown((shared / "dirlink").c_str(), kNobody, kNobody), 0);
    // mine is the user's own link, but it leads to the planted dirlink, so it must be refused as
    // well.
    fs::create_symlink("dirlink", shared / "mine");  // the user's own, leading to the planted one
    fs::create_symlink(victim, shared / "ownlink");
    const struct {
        const char* name;
        fs::path path;
        bool followed;
    } kCases[] = {
        {"planted folder", shared / "dirlink" / "out.html", false},
        {"planted folder, then more", shared / "dirlink" / "." / "out.html", false},
        {"own link to a planted one", shared / "mine" / "out.html", false},
        {"relative through the planted one", (shared / "dirlink" / "out.html").lexically_relative(fs::current_path()), false},
        {"own folder link", shared / "ownlink" / "out.html", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case so the existence check reflects only this case.
        fs::remove(victim / "out.html");
        if (!c.followed) {
            try {
                SaveFileAtomically(c.path.string(), "new");
                ADD_FAILURE() << "followed";
            } catch (const EFCreateError& e) {
                // The cause names a symbolic link placed by another user.
                EXPECT_THAT(e.what(), ::testing::HasSubstr("ほかのユーザーが置いたシンボリックリンク"));
            }
            EXPECT_THROW(TAtomicFile{c.path.string()}, EFCreateError);
            EXPECT_FALSE(fs::exists(victim / "out.html"));
            continue;
        }
        SaveFileAtomically(c.path.string(), "mine");
        EXPECT_EQ(Slurp(victim / "out.html"), "mine");
    }
}

// Interrupted by SIGINT, SIGTERM or SIGHUP in the middle of a large output, a program that asked
// for it leaves no temporary copy behind, named or unnamed: neither a save's nor the one that
// 表示 and クリップボードへ pass their output through. One kept for the user to look at stays.
TEST_F(FolderFixture, AnInterruptedOutputLeavesNoTemporaryFile) {
    const fs::path target = dir / "out.html";
    const struct {
        const char* name;
        std::function<void(int signal)> write;
        long left;
    } kCases[] = {
        {"save, unnamed first",
         [&](int signal) {
             TAtomicFile file(target.string(), TTempKind::tkUnnamedFirst);
             file.Write(std::string(1 << 20, 'x'));
             ::raise(signal);
         },
         0},
        {"save, named",
         [&](int signal) {
             TAtomicFile file(target.string(), TTempKind::tkNamedOnly);
             file.Write(std::string(1 << 20, 'x'));
             ::raise(signal);
         },
         0},
        {"output's temporary file",
         [](int signal) {
             TTempFile file(".tmp");
             file.Write("<body>\n</body>\n");
             ::raise(signal);
         },
         0},
        {"output's temporary file kept",
         [](int signal) {
             TTempFile file(".tmp");
             file.Keep();
             ::raise(signal);
         },
         1},
    };
    for (const auto& c : kCases) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(signal));
            const TChildOutcome outcome = RunInChild([&] {
                ::setenv("TMPDIR", dir.c_str(), 1);
                // Installed before anything is written, so the handler knows every temporary copy
                // made after it.
                RemoveTemporaryFilesOnSignals();
                c.write(signal);
                return true;
            });
            // The signal ends the child, which counts as a failure. A count of 0 also shows that
            // an interrupted save never created the target.
            EXPECT_EQ(outcome, TChildOutcome::coFailed);
            EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
                      c.left);
            // Emptied again so each signal and case starts from an empty folder.
            fs::remove_all(dir);
            fs::create_directories(dir);
        }
    }
}
