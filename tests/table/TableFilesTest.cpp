/*
 * Tests the table file loader through its free functions. It covers the .csv extension rule, line
 * splitting, whole-file loading into a TTableDocument with OpenTableFile, and the comma-or-tab
 * choice of LoadCsvFile. It also covers the refusals for missing, undecodable, oversized and
 * non-regular files, and for over-long lines. Inputs are written with WriteTestFile under the test
 * root, and results are read back through Grid(). Grid() takes the column before the row and keeps
 * data from index 1. Failed loads are checked to leave the document's earlier content in place.
 */
#include "TableFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "ChildProcess.h"
#include "Errors.h"
#include "FileErrors.h"
#include "Files.h"
#include "TableDocument.h"
#include "TestEnv.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

namespace {

// A literal's bytes, zero bytes included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N counts the literal's terminating zero, so N - 1 keeps every byte written, including
    // embedded zero bytes, which a plain const char* constructor would stop at.
    return std::string(literal, N - 1);
}

}  // namespace

TEST(TableFiles, CsvExtensionRule) {
    struct Case {
        const char* path;
        bool csv;
    };
    // Only the last extension counts, and its ASCII case is ignored. A bare ".csv" qualifies, but
    // a ".csv" on a folder or before another extension does not, and full-width letters are not
    // taken as the ASCII ones.
    const Case cases[] = {
        {"data.csv", true}, {"/a/b/DATA.CSV", true}, {"x.Csv", true},
        {".csv", true},     {"data.csv.bak", false}, {"data.txt", false},
        {"data", false},    {"dir.csv/data", false}, {"data.csvx", false},
        {"data.cs", false}, {"/a.b/c", false},       {"data.ｃｓｖ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasCsvExtension(c.path), c.csv) << c.path;
    }
}

TEST(TableFiles, SplitsLinesAtEveryKindOfLineEnd) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    // CR, LF and each CR LF pair end one line. A final line end adds no empty line, yet LF
    // followed by CR is two ends, giving "a", "", "b". In the 7-byte text the zero byte ends
    // everything, so only "a" and "b" come back.
    const Case cases[] = {
        {"Lf", "a\nb\n", {"a", "b"}},
        {"CrLf", "a\r\nb\r\n", {"a", "b"}},
        {"Cr", "a\rb", {"a", "b"}},
        {"Mixed", "a\r\rb\n\r\nc", {"a", "", "b", "", "c"}},
        {"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
        {"ZeroByteEndsText", std::string("a\nb\0c\nd", 7), {"a", "b"}},
        {"Empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitTextLines(c.text), c.lines);
    }
}

TEST(TableFiles, LoadsTheSameTableWhateverTheLineEndsAndEncoding) {
    // Each file holds the same two-by-two table, named for the line ends or encoding its bytes
    // carry, and each must load to identical cells.
    const std::string files[] = {
        WriteTestFile("lf.csv", "名前,値\n東京,1\n"),
        WriteTestFile("crlf.csv", "名前,値\r\n東京,1\r\n"),
        WriteTestFile("cr.csv", "名前,値\r東京,1"),
        WriteTestFile("bom.csv", "\xEF\xBB\xBF名前,値\n東京,1"),
        WriteTestFile("sjis.csv", "\x96\xBC\x91\x4F,\x92\x6C\r\n\x93\x8C\x8B\x9E,1\r\n"),
        WriteTestFile("zero.csv", std::string("名前,値\n東京,1\n\0garbage,\xFF\n", 27)),
        // "Unicode text" of spreadsheets: UTF-16 with a byte-order mark, either byte order.
        WriteTestFile("utf16le.csv", Bytes("\xFF\xFE\x0D\x54\x4D\x52,\0\x24\x50\n\0"
                                           "\x71\x67\xAC\x4E,\0"
                                           "1\0\r\0\n\0")),
        WriteTestFile("utf16be.csv", Bytes("\xFE\xFF\x54\x0D\x52\x4D\0,\x50\x24\0\n"
                                           "\x67\x71\x4E\xAC\0,\0"
                                           "1")),
        // UTF-32 with a mark, either byte order; a U+0000 ends it as it ends UTF-16.
        WriteTestFile("utf32le.csv", Bytes("\xFF\xFE\0\0\x0D\x54\0\0\x4D\x52\0\0,\0\0\0"
                                           "\x24\x50\0\0\n\0\0\0\x71\x67\0\0\xAC\x4E\0\0"
                                           ",\0\0\0" "1\0\0\0\0\0\0\0x\0\0\0")),
        WriteTestFile("utf32be.csv", Bytes("\0\0\xFE\xFF\0\0\x54\x0D\0\0\x52\x4D\0\0\0,"
                                           "\0\0\x50\x24\0\0\0\r\0\0\0\n\0\0\x67\x71"
                                           "\0\0\x4E\xAC\0\0\0,\0\0\0" "1")),
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        TTableDocument doc;
        ASSERT_TRUE(OpenTableFile(doc, file));
        // Three rows and three columns for a two-by-two table: the grid keeps an extra row and
        // column at index 0 ahead of the data.
        EXPECT_EQ(doc.Grid().RowCount(), 3);
        EXPECT_EQ(doc.Grid().ColCount(), 3);
        EXPECT_EQ(doc.Grid().Cells(1, 1), "名前");
        EXPECT_EQ(doc.Grid().Cells(2, 1), "値");
        EXPECT_EQ(doc.Grid().Cells(1, 2), "東京");
        EXPECT_EQ(doc.Grid().Cells(2, 2), "1");
    }
}

// A .csv file is split on commas, unless its first lines hold no commas to split them alike but
// the same number of tabs: a tab-separated file under a .csv name is read by tabs, and said so.
TEST(TableFiles, CsvFileIsSplitOnCommasOrOnTheTabsItPlainlyUses) {
    struct Case {
        const char* Name;
        std::string Text;
        TDelimiterKind Expected;
        std::string FirstCell;
    };
    // "tabs unlike" has one tab in its first line and none in the second, so commas stay. When
    // both separators appear alike, commas win. A quoted tab is not counted, and an empty line
    // between rows is skipped when lines are compared.
    const std::vector<Case> cases = {
        {"tabs only", "a\tb\nc\td\n", TDelimiterKind::dkTab, "a"},
        {"tabs, a comma inside a cell", "名前\t金額\n東京\t1,234\n", TDelimiterKind::dkTab,
         "名前"},
        {"commas", "a,b\nc,d\n", TDelimiterKind::dkComma, "a"},
        {"commas with a tab inside", "a\tx,b\nc,d\n", TDelimiterKind::dkComma, "a\tx"},
        {"both alike: commas win", "a\tb,c\nd\te,f\n", TDelimiterKind::dkComma, "a\tb"},
        {"tabs unlike", "a\tb\nc\n", TDelimiterKind::dkComma, "a\tb"},
        {"one column", "a\nb\n", TDelimiterKind::dkComma, "a"},
        {"a quoted tab is no separator", "\"a\tb\"\n\"c\td\"\n", TDelimiterKind::dkComma,
         "a\tb"},
        {"blank lines are not counted", "a\tb\n\nc\td\n", TDelimiterKind::dkTab, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTableDocument doc;
        // dkSpace is expected by no case, so a passing case shows that LoadCsvFile wrote the kind
        // it chose.
        TDelimiterKind kind = TDelimiterKind::dkSpace;
        LoadCsvFile(doc, WriteTestFile("sep.CSV", c.Text), TCsvQuotes::cqClassic, &kind);
        EXPECT_EQ(kind, c.Expected);
        EXPECT_EQ(doc.Grid().Cells(1, 1), c.FirstCell);
        // DelimiterMessage returns text exactly when the chosen separator is not a comma, which is
        // how a tab reading gets reported.
        EXPECT_EQ(DelimiterMessage(kind).empty(), kind == TDelimiterKind::dkComma);
    }
}

TEST(TableFiles, OtherExtensionsAreIgnoredSilently) {
    TTableDocument doc;
    // Known content before each attempt shows that a declined file replaced nothing.
    doc.LoadTableText({"keep"}, TDelimiterKind::dkComma);
    for (const char* name : {"a.txt", "a.csv.bak", "noext"}) {
        // Names without the .csv extension return false rather than throwing. Even the missing
        // .txt file at the end does so, while a missing .csv file throws, so the extension is
        // judged before the file is opened.
        EXPECT_FALSE(OpenTableFile(doc, WriteTestFile(name, "x,y")));
    }
    EXPECT_FALSE(OpenTableFile(doc, "/no/such/file.txt"));
    EXPECT_EQ(doc.Grid().Cells(1, 1), "keep");
}

TEST(TableFiles, FailedLoadsLeaveTheTableAsItWas) {
    struct Case {
        const char* name;
        std::string path;
        std::string message;
    };
    const std::string missing = (TestRoot() / "missing.csv").string();
    const std::string binary = WriteTestFile("binary.csv", "\x81\xFF\xFE\x80\x01\x02");
    // 4,001 rows under a first row of 5,000 cells: one row past the ceiling.
    std::string tooManyRows = std::string(4'999, ',') + "row\n";
    for (int i = 0; i < 4'000; ++i) {
        tooManyRows += "row\n";
    }
    // The first row holds 4,999 commas, so 5,000 cells, over 4,001 rows: 4,001 × 5,000 =
    // 20,005,000 cells, past the 20,000,000 in the message. A file of zero-separated bytes without
    // a byte-order mark is not taken as UTF-16 and fails as undecodable.
    const Case cases[] = {
        {"Missing", missing,
         "ファイル " + missing + " は開けません (ファイルまたはフォルダーがありません)"},
        {"NotText", binary, "ファイル " + binary + " は UTF-8 でも Shift_JIS でもないため"},
        {"TooLarge", WriteTestFile("large.csv", tooManyRows), "20,000,000 個まで"},
        {"Utf16WithoutBom", WriteTestFile("utf16.csv", std::string("a\0,\0b\0\n\0c\0", 10)),
         "は UTF-8 でも Shift_JIS でもないため"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTableDocument doc;
        doc.LoadTableText({"keep,me"}, TDelimiterKind::dkComma);
        try {
            OpenTableFile(doc, c.path);
            // FAIL() returns from the test body, so a load that does not throw ends the test
            // there.
            FAIL() << "no exception";
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        // "keep,me" puts "me" at column 2 of row 1; finding it after the throw shows the failed
        // load left the table as it was.
        EXPECT_EQ(doc.Grid().Cells(2, 1), "me");
    }
}

TEST(TableFiles, EmptyFileLoadsTheEmptyTable) {
    TTableDocument doc;
    doc.LoadTableText({"a,b"}, TDelimiterKind::dkComma);
    // An empty file still replaces the table, leaving the extra row and column around one empty
    // data cell, two by two in all.
    ASSERT_TRUE(OpenTableFile(doc, WriteTestFile("empty.csv", "")));
    EXPECT_EQ(doc.Grid().ColCount(), 2);
    EXPECT_EQ(doc.Grid().RowCount(), 2);
    EXPECT_EQ(doc.Grid().Cells(1, 1), "");
}

TEST(TableFiles, LineOfMegabytesLoadsWhole) {
    // 4 << 20 is 4 MiB of "x" on a single line; the cell must hold all of it, with the second cell
    // after the comma intact.
    const std::string big(4 << 20, 'x');
    TTableDocument doc;
    ASSERT_TRUE(OpenTableFile(doc, WriteTestFile("big.csv", big + ",y\n")));
    EXPECT_EQ(doc.Grid().Cells(1, 1), big);
    EXPECT_EQ(doc.Grid().Cells(2, 1), "y");
}

// A line past what is read whole is refused before a cell of it is made; many shorter lines
// of the same size are not, nor one that a zero byte ends before it begins.
TEST(TableFiles, ALinePastTheCeilingIsRefusedBeforeItsCellsAreMade) {
    std::string bytes = "a,b\r\nc,d\n" + std::string(kMaxWholeInput + 1, 'x') + "\n";
    try {
        RefuseLongLines(bytes, "big.csv");
        ADD_FAILURE() << "a line of more than 256 MiB was taken";
    } catch (const ETableTooLarge& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("ファイル big.csv の 3 行目は 256 MiB を超える"));
    }
    // A line end every 4096 bytes keeps the total size past the ceiling but cuts it into lines of
    // a few kilobytes each, which must pass because the check is per line, not per file.
    for (std::size_t at = 4096; at < bytes.size(); at += 4096) {
        bytes[at] = '\n';
    }
    EXPECT_NO_THROW(RefuseLongLines(bytes, "big.csv"));
    // Here the over-long run follows a zero byte, which ends the text, so it never forms a line.
    bytes = "a\n" + std::string(1, '\0') + std::string(kMaxWholeInput + 1, 'x');
    EXPECT_NO_THROW(RefuseLongLines(bytes, "big.csv"));
}

// A FIFO named x.csv froze the window for good and /dev/zero behind zero.csv grew without end:
// only regular files are read, and nothing waits for a writer.
TEST(TableFiles, ReadsRegularFilesOnly) {
    const fs::path fifo = TestRoot() / "fifo.csv";
    // A FIFO, a symbolic link to /dev/zero and a folder, each under a .csv name; each must raise
    // ENotRegularFile naming its own path and leave "me" in place.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path zero = TestRoot() / "zero-link.csv";
    fs::create_symlink("/dev/zero", zero);
    const fs::path folder = TestRoot() / "folder.csv";
    fs::create_directories(folder);
    // The checks run in a child process under a three-second bound, and the lambda must return
    // true for the outcome to be coPassed; any other exception, wrong message or changed cell
    // returns false.
    const TChildOutcome outcome = RunInChild(
        [&] {
            for (const fs::path& path : {fifo, zero, folder}) {
                TTableDocument doc;
                doc.LoadTableText({"keep,me"}, TDelimiterKind::dkComma);
                try {
                    OpenTableFile(doc, path.string());
                    return false;
                } catch (const ENotRegularFile& e) {
                    if (std::string(e.what()) != "ファイル " + path.string() +
                                                     " は通常のファイルではないため開けません" ||
                        doc.Grid().Cells(2, 1) != "me") {
                        return false;
                    }
                }
            }
            return true;
        },
        std::chrono::seconds(3));  // short: a read past its bound takes /dev/zero into memory
    EXPECT_EQ(outcome, TChildOutcome::coPassed);
}
