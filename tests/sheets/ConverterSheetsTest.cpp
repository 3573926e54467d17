/*
 * Runs the converter end to end through RunConverter, on real file descriptors, and checks its
 * exit code, standard output and error text. TwoSheetBook writes a two-sheet xlsx with a formatted
 * number, a merged row and a chosen active sheet. Convert runs one command line against such a
 * book and collects what came out. The tests cover converting the active sheet whatever the file
 * name says, listing sheets and choosing one by name or number, reading a book from standard
 * input, pouring a book into a layout, check mode, and refusing files that are not tables with
 * exit 1 and no output file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BookFiles.h"
#include "Converter.h"
#include "FileDescriptor.h"
#include "Files.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The result of one run: the exit code, everything written to standard output, and the error
// stream's text.
struct TRun {
    int code;
    std::string out;
    std::string err;
};

// Runs the converter with its standard output in a file and standard input from stdinPath
// (empty when none is given).
TRun Convert(const std::vector<std::string>& args, TConverterMode mode = TConverterMode::cmConvert,
             const std::string& stdinPath = {}) {
    // Output goes to one fixed file, truncated by O_TRUNC on every call, so a run never sees an
    // earlier run's output. It is read back only after the descriptor is closed. With no
    // stdinPath, standard input is /dev/null.
    const fs::path outPath = TestRoot() / "sheets-stdout";
    const int outFd = ::open(outPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int inFd =
        ::open(stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY | O_CLOEXEC);
    std::ostringstream err;
    TOutputPreferences preferences;
    // No indentation and no filler for empty cells keep the markup compact, so tests can match
    // exact fragments such as <td>1,234.5</td>.
    preferences.IndentWidth = 0;
    preferences.EmptyCells.clear();
    const int code = RunConverter(args, inFd, outFd, err, preferences, mode);
    ::close(outFd);
    ::close(inFd);
    std::ifstream in(outPath, std::ios::binary);
    return {code, {std::istreambuf_iterator<char>(in), {}}, err.str()};
}

// The data sheet is 3 rows by 2 columns: a header row, a row whose number 1234.5 has format
// #,##0.0 and shows as 1,234.5, and row 3 merged across A:B. That sheet is activated, so both the
// listing's active mark and the default conversion point to it rather than to the one-cell first
// sheet.
std::string TwoSheetBook(const std::string& name) {
    TTestXlsx book(name);
    lxw_worksheet* first = book.Sheet("表紙");
    lxw_worksheet* data = book.Sheet("データ");
    worksheet_write_string(first, 0, 0, "表紙の文字", nullptr);
    worksheet_write_string(data, 0, 0, "名前", nullptr);
    worksheet_write_string(data, 0, 1, "値", nullptr);
    worksheet_write_string(data, 1, 0, "一", nullptr);
    worksheet_write_number(data, 1, 1, 1234.5, book.NumberFormat("#,##0.0"));
    worksheet_merge_range(data, 2, 0, 2, 1, "結合", nullptr);
    worksheet_freeze_panes(data, 1, 0);
    worksheet_activate(data);
    return book.Save();
}

}  // namespace

// A book converts to the markup of its active sheet, named by content even when the name
// says otherwise.
TEST(ConverterSheets, ConvertsTheActiveSheet) {
    // The copy has the same bytes under a .csv name. Both inputs must give the same markup,
    // because the kind is judged from content. The PK check shows the archive was not echoed as
    // text.
    const std::string book = TwoSheetBook("convert.xlsx");
    fs::copy_file(book, TestRoot() / "named.csv", fs::copy_options::overwrite_existing);
    for (const std::string& input : {book, (TestRoot() / "named.csv").string()}) {
        SCOPED_TRACE(input);
        const TRun run = Convert({input});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_THAT(run.out, HasSubstr("<th scope=\"col\">名前</th>"));
        EXPECT_THAT(run.out, HasSubstr("<td>1,234.5</td>"));
        EXPECT_THAT(run.out, HasSubstr("<td colspan=\"2\">結合</td>"));
        EXPECT_THAT(run.out, Not(HasSubstr("PK")));
    }
}

TEST(ConverterSheets, ListsAndChoosesSheets) {
    const std::string book = TwoSheetBook("list.xlsx");
    // Each listed line holds the 1-based number, a tab, the name, a tab, the size in rows ×
    // columns and, for the active sheet only, a trailing mark.
    const TRun list = Convert({"--list-sheets", book});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out, "1\t表紙\t1 行 × 1 列\n2\tデータ\t3 行 × 2 列\t(作業中のシート)\n");
    // Both the name and the number 1 select the first sheet, whose only text is 表紙の文字.
    for (const char* sheet : {"表紙", "1"}) {
        const TRun run = Convert({"--sheet", sheet, book});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_THAT(run.out, HasSubstr("表紙の文字"));
    }
    // The book has two sheets, so number 3 matches none and the run ends with code 1.
    const TRun missing = Convert({"--sheet", "3", book});
    EXPECT_EQ(missing.code, 1);
    EXPECT_THAT(missing.err, HasSubstr("シート「3」がありません"));
    // Standard input is read as a book when --from says it is one.
    const TRun piped =
        Convert({"--from", "xlsx", "--sheet", "データ", "-"}, TConverterMode::cmConvert, book);
    EXPECT_EQ(piped.code, 0) << piped.err;
    EXPECT_THAT(piped.out, HasSubstr("1,234.5"));
    // A CSV file has no sheets, so both listing and choosing a sheet fail with code 1.
    const std::string csv = WriteTestFile("plain.csv", "a,b\n");
    EXPECT_EQ(Convert({"--list-sheets", csv}).code, 1);
    EXPECT_EQ(Convert({"--sheet", "1", csv}).code, 1);
}

// A book's texts go into a layout like any data; the check reads a book as it converts one.
TEST(ConverterSheets, PoursIntoLayoutsAndChecks) {
    const std::string book = TwoSheetBook("pour.xlsx");
    // The layout's th and em cells receive the book's first two texts in order, 名前 then 値.
    const std::string layout =
        WriteTestFile("sheet-layout.html", "<table><tr><th>x</th><td><em>y</em></td></tr></table>");
    const TRun poured = Convert({"--layout", layout, book});
    EXPECT_EQ(poured.code, 0) << poured.err;
    EXPECT_THAT(poured.out, HasSubstr("<th>名前</th>"));
    EXPECT_THAT(poured.out, HasSubstr("<em>値</em>"));
    // Check mode reads the book as conversion does; success is judged only by no quillet: message
    // in the error text.
    const TRun checked = Convert({book}, TConverterMode::cmCheck);
    EXPECT_THAT(checked.err, Not(HasSubstr("quillet:")));
}

// Files that are no table end the run with exit 1 and a message, and nothing is written.
TEST(ConverterSheets, RefusesWhatIsNoTable) {
    const std::string ole = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(8, '\0');
    const struct {
        const char* name;
        std::string bytes;
        const char* told;
    } kCases[] = {
        {"picture.csv", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "画像 (PNG)"},
        {"old.xls", ole + std::string("W\0o\0r\0k\0b\0o\0o\0k\0", 16), ".xls"},
        {"cut.xlsx", ZipBytes(XlsxParts("<sheetData/>")).substr(0, 200), "途中で切れた"},
        {"archive.zip", ZipBytes({{"readme.txt", "hello"}}), "表計算のファイル"},
    };
    // Each input is written under its own name, and the output file is removed first. So the final
    // check proves a refused run creates nothing, even when --output is given.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string input = WriteTestFile(c.name, c.bytes);
        const fs::path output = TestRoot() / "never.html";
        fs::remove(output);
        const TRun run = Convert({"--output", output.string(), input});
        EXPECT_EQ(run.code, 1);
        EXPECT_THAT(run.err, HasSubstr(c.told));
        EXPECT_FALSE(fs::exists(output));
    }
}
