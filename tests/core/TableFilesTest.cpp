/*
 * Tests the CSV loading layer: the extension rule that decides whether a path is loaded at all,
 * the line splitter, and what OpenTableFile does to a TTableDocument. Each test writes its input
 * under TestRoot through WriteFile, opens it and inspects doc.Grid(), whose Cells take (column,
 * row) with data starting at 1. The failure tests first load known text into the document, so they
 * can check that a throw or a false return leaves the old cells in place.
 */
#include "TableFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include "Errors.h"
#include "FileErrors.h"
#include "TableDocument.h"
#include "TestEnv.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

namespace {

// The binary flag keeps CR and LF bytes exactly as given. The unnamed ofstream is flushed and
// closed at the end of its statement, so the file is complete before the path is returned.
std::string WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path path = TestRoot() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

}  // namespace

// The match is case-insensitive and only looks at the suffix after the last dot of the last path
// component. So ".csv" alone counts, while "dir.csv/data" and "data.csv.bak" do not, and the
// full-width letters in the last case are not accepted.
TEST(TableFiles, CsvExtensionRule) {
    struct Case {
        const char* path;
        bool csv;
    };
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

// LF, CRLF and CR each end a line, but LF followed by CR counts as two ends, with an empty line
// between them. A final line end adds no empty line. A zero byte ends the whole text: "a\nb\0c\nd"
// gives only "a" and "b". Empty text gives no lines.
TEST(TableFiles, SplitsLinesAtEveryKindOfLineEnd) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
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

// Every file must give the same grid, whatever its line ends, leading bytes, encoding or bytes
// after a zero byte. Two lines of two fields count as 3 rows by 3 columns here. The explicit
// length 27 keeps the zero byte and the bytes after it in the written file.
TEST(TableFiles, LoadsTheSameTableWhateverTheLineEndsAndEncoding) {
    const std::string files[] = {
        WriteFile("lf.csv", "名前,値\n東京,1\n"),
        WriteFile("crlf.csv", "名前,値\r\n東京,1\r\n"),
        WriteFile("cr.csv", "名前,値\r東京,1"),
        WriteFile("bom.csv", "\xEF\xBB\xBF名前,値\n東京,1"),
        WriteFile("sjis.csv", "\x96\xBC\x91\x4F,\x92\x6C\r\n\x93\x8C\x8B\x9E,1\r\n"),
        WriteFile("zero.csv", std::string("名前,値\n東京,1\n\0garbage,\xFF\n", 27)),
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        TTableDocument doc;
        ASSERT_TRUE(OpenTableFile(doc, file));
        EXPECT_EQ(doc.Grid().RowCount(), 3);
        EXPECT_EQ(doc.Grid().ColCount(), 3);
        EXPECT_EQ(doc.Grid().Cells(1, 1), "名前");
        EXPECT_EQ(doc.Grid().Cells(2, 1), "値");
        EXPECT_EQ(doc.Grid().Cells(1, 2), "東京");
        EXPECT_EQ(doc.Grid().Cells(2, 2), "1");
    }
}

// Any .csv path, in any letter case, is split on commas only. The tab stays inside the single
// field, and ColCount is 2: one field plus the extra column.
TEST(TableFiles, CsvFileIsAlwaysSplitOnCommas) {
    TTableDocument doc;
    ASSERT_TRUE(OpenTableFile(doc, WriteFile("tabs.CSV", "a\tb\nc\td\n")));
    EXPECT_EQ(doc.Grid().ColCount(), 2);
    EXPECT_EQ(doc.Grid().Cells(1, 1), "a\tb");
}

// For a path that does not end in .csv, OpenTableFile returns false instead of throwing. This
// holds even for a .txt file that does not exist, so the extension is checked before any open. The
// "keep" cell loaded earlier is untouched.
TEST(TableFiles, OtherExtensionsAreIgnoredSilently) {
    TTableDocument doc;
    doc.LoadTableText({"keep"}, TDelimiterKind::dkComma);
    for (const char* name : {"a.txt", "a.csv.bak", "noext"}) {
        EXPECT_FALSE(OpenTableFile(doc, WriteFile(name, "x,y")));
    }
    EXPECT_FALSE(OpenTableFile(doc, "/no/such/file.txt"));
    EXPECT_EQ(doc.Grid().Cells(1, 1), "keep");
}

// For a .csv path a failure throws instead of returning false: a missing file, bytes in neither
// accepted encoding, or 301 lines, one over the 300 the message names. The "keep,me" row loaded
// before survives each failure, so every check must pass before the grid is replaced.
TEST(TableFiles, FailedLoadsLeaveTheTableAsItWas) {
    struct Case {
        const char* name;
        std::string path;
        std::string message;
    };
    const std::string missing = (TestRoot() / "missing.csv").string();
    const std::string binary = WriteFile("binary.csv", "\x81\xFF\xFE\x80\x01\x02");
    std::string tooManyRows;
    for (int i = 0; i < 301; ++i) {
        tooManyRows += "row\n";
    }
    const Case cases[] = {
        {"Missing", missing, "ファイル " + missing + " は開けません"},
        {"NotText", binary, "ファイル " + binary + " は UTF-8 でも Shift_JIS でもないため"},
        {"TooLarge", WriteFile("large.csv", tooManyRows), "300 行まで"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTableDocument doc;
        doc.LoadTableText({"keep,me"}, TDelimiterKind::dkComma);
        try {
            OpenTableFile(doc, c.path);
            FAIL() << "no exception";
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        EXPECT_EQ(doc.Grid().Cells(2, 1), "me");
    }
}

// An empty .csv file is a success and replaces the old table with an empty one. The one-line,
// two-field table shrinks to 2 by 2, and its first cell is blank.
TEST(TableFiles, EmptyFileLoadsTheEmptyTable) {
    TTableDocument doc;
    doc.LoadTableText({"a,b"}, TDelimiterKind::dkComma);
    ASSERT_TRUE(OpenTableFile(doc, WriteFile("empty.csv", "")));
    EXPECT_EQ(doc.Grid().ColCount(), 2);
    EXPECT_EQ(doc.Grid().RowCount(), 2);
    EXPECT_EQ(doc.Grid().Cells(1, 1), "");
}

// 4 << 20 is 4,194,304 bytes. That field must come through whole, without splitting or truncation,
// followed by the second field "y".
TEST(TableFiles, LineOfMegabytesLoadsWhole) {
    const std::string big(4 << 20, 'x');
    TTableDocument doc;
    ASSERT_TRUE(OpenTableFile(doc, WriteFile("big.csv", big + ",y\n")));
    EXPECT_EQ(doc.Grid().Cells(1, 1), big);
    EXPECT_EQ(doc.Grid().Cells(2, 1), "y");
}
