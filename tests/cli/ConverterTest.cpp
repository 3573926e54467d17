#include "Converter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "MarkupOutput.h"
#include "RowRoles.h"
#include "TableDocument.h"
#include "TableFiles.h"
#include "TestEnv.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path path = TestRoot() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

struct TRun {
    int code;
    std::string out;
    std::string err;
};

TRun Convert(std::vector<std::string> args, const std::string& input = {},
             const TOutputPreferences& stored = {}) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunConverter(args, in, out, err, stored);
    return {code, out.str(), err.str()};
}

}  // namespace

TEST(Converter, WritesTheBytesTheProgramSaves) {
    const std::string csv = WriteFile("prices.csv", "Item,Yen\nPen,100\nInk,\n");
    TTableDocument table;
    ASSERT_TRUE(OpenTableFile(table, csv));
    table.ApplyTheadRule(1, 1, true);
    table.ApplyRowKind(1, 1, TRowKind::rkThead);
    TOutputPreferences preferences;
    preferences.IndentChar = 9;
    const fs::path saved = TestRoot() / "saved.html";
    TMarkupWriter().SaveMarkup(table, preferences, saved.string());

    const TRun run = Convert({"--thead", "1", "--indent", "tab", csv});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, Slurp(saved));
    EXPECT_THAT(run.out, HasSubstr("<thead>\n\t\t\t<tr><th scope=\"col\">Item</th>"));

    const fs::path output = TestRoot() / "out.html";
    EXPECT_EQ(Convert({"--thead", "1", "--indent", "tab", "--output", output.string(), csv}).code,
              0);
    EXPECT_EQ(Slurp(output), Slurp(saved));
}

TEST(Converter, OptionsOverrideTheStoredPreferences) {
    TOutputPreferences stored;
    stored.IndentChar = 9;
    stored.IndentWidth = 2;
    stored.EmptyCells = "-";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string expected;
    };
    const Case cases[] = {
        {"Stored",
         {},
         "<body>\n\t\t<table>\n\t\t\t\t<tbody>\n\t\t\t\t\t\t<tr><td>a</td><td>-</td><td>b</td></"
         "tr>\n"
         "\t\t\t\t</tbody>\n\t\t</table>\n</body>\n"},
        {"SpaceWidthOneNoFiller",
         {"--indent", "space", "--indent-width", "1", "--no-empty-cells"},
         "<body>\n <table>\n  <tbody>\n   <tr><td>a</td><td></td><td>b</td></tr>\n  </tbody>\n "
         "</table>\n"
         "</body>\n"},
        {"BasicTableFiller",
         {"--basic-table", "--indent-width", "0", "--empty-cells", "x"},
         "<body>\n<table>\n<tr><td>a</td><td>x</td><td>b</td></tr>\n</table>\n</body>\n"},
        {"TabDelimiterFromStdin",
         {"--delimiter", "tab", "--indent-width", "0", "-"},
         "<body>\n<table>\n<tbody>\n<tr><td>a,,b</td></tr>\n</tbody>\n</table>\n</body>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = Convert(c.args, "a,,b\n", stored);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, c.expected);
    }
}

TEST(Converter, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--delimiter", "pipe"}, {"--indent-width", "wide"}, {"--thead", "-1"}, {"--output"},
        {"--frobnicate"},        {"a.csv", "b.csv"}};
    for (const auto& args : cases) {
        const TRun run = Convert(args);
        EXPECT_EQ(run.code, 2) << args.front();
        EXPECT_THAT(run.err, HasSubstr("使い方"));
        EXPECT_TRUE(run.out.empty());
    }
    const TRun help = Convert({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_THAT(help.out, HasSubstr("--convert"));
    const TRun helpAfterAnError = Convert({"--frobnicate", "--help"});
    EXPECT_EQ(helpAfterAnError.code, 0);
    EXPECT_THAT(helpAfterAnError.out, HasSubstr("--convert"));
}

// An indent width of 2,147,483,647 made the output gigabytes long.
TEST(Converter, IndentWidthAboveOneHundredIsAUsageError) {
    for (const char* width : {"101", "5000"}) {
        const TRun run = Convert({"--indent-width", width}, "a\n");
        EXPECT_EQ(run.code, 2) << width;
        EXPECT_THAT(run.err, HasSubstr(std::string("--indent-width: インデントの字数 ") + width +
                                       " は大きすぎます (100 以下にしてください)"));
        EXPECT_TRUE(run.out.empty());
    }
    const TRun widest = Convert({"--indent-width", "100", "--indent", "space"}, "a\n");
    EXPECT_EQ(widest.code, 0) << widest.err;
    EXPECT_THAT(widest.out, HasSubstr("\n" + std::string(100, ' ') + "<table>"));
}

// "--help" as the value of an option is that value, not a request for the usage text.
TEST(Converter, HelpAsTheValueOfAnOptionIsTheValue) {
    const TRun run = Convert({"--empty-cells", "--help"}, "a,,b\n");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("<td>--help</td>"));
    const std::string output = (TestRoot() / "--help").string();
    const TRun named = Convert({"--output", output}, "a\n");
    EXPECT_EQ(named.code, 0) << named.err;
    EXPECT_THAT(Slurp(output), HasSubstr("<td>a</td>"));
}

TEST(Converter, FailuresExitWithOneAndWriteNothing) {
    std::string tooManyRows;
    for (int i = 0; i < 301; ++i) {
        tooManyRows += "r\n";
    }
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> args;
        std::string message;
    };
    const std::string missing = (TestRoot() / "missing.csv").string();
    const Case cases[] = {
        {"MissingFile", {}, {missing}, "ファイル " + missing + " は開けません"},
        {"NotText", "\x81\xFF\xFE", {}, "UTF-8 でも Shift_JIS でもない"},
        {"TooManyRows", tooManyRows, {}, "300 行まで"},
    };
    const fs::path output = TestRoot() / "never.html";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--output", output.string()});
        const TRun run = Convert(args, c.input);
        EXPECT_EQ(run.code, 1);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(output));
    }
}

TEST(Converter, EmptyAndJapaneseInputs) {
    const TRun empty = Convert({"--indent-width", "0"}, "");
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.out,
              "<body>\n<table>\n<tbody>\n<tr><td> </td></tr>\n</tbody>\n</table>\n</body>\n");
    const TRun sjis = Convert({"--indent-width", "0"}, "\x93\x8C\x8B\x9E");
    EXPECT_EQ(sjis.code, 0);
    EXPECT_THAT(sjis.out, HasSubstr("<td>東京</td>"));
}

TEST(Converter, ReadsMarkupByExtensionOrFrom) {
    const std::string saved =
        "<body>\n <table summary=\"s\">\n  <thead>\n   <tr><th colspan=\"2\">H</th></tr>\n"
        "  </thead>\n  <tbody>\n   <tr><td><em>a</em></td><td title=\"x&#x9;y\"> </td></tr>\n"
        "  </tbody>\n </table>\n <p class=\"n\">note</p>\n</body>\n";
    const std::string page = WriteFile("page.XHTML", saved);
    const TRun same = Convert({page});
    EXPECT_EQ(same.code, 0) << same.err;
    EXPECT_EQ(same.out, saved);
    EXPECT_EQ(same.err, "");

    std::string tabs = saved;
    for (std::size_t at; (at = tabs.find("\n ")) != std::string::npos;) {
        tabs.replace(at, 2, "\n\t");
    }
    for (std::size_t at; (at = tabs.find("\t ")) != std::string::npos;) {
        tabs.replace(at, 2, "\t\t");
    }
    const TRun reindented = Convert({"--from", "html", "--indent", "tab", "-"}, saved);
    EXPECT_EQ(reindented.out, tabs);

    const TRun foreign = Convert({"--from", "html"}, "<table border=1><tr><td><b>x</b></table>");
    EXPECT_EQ(foreign.code, 0);
    EXPECT_THAT(foreign.out, HasSubstr("<tr><td>x</td></tr>"));
    EXPECT_THAT(foreign.err, HasSubstr("(標準入力): 表に入れられないため"));
    EXPECT_THAT(foreign.err, HasSubstr("表 1、1 行: <table> の属性 border"));

    const TRun csv = Convert({"--from", "csv"}, "<b>,x\n");
    EXPECT_THAT(csv.out, HasSubstr("<td>&lt;b&gt;</td>"));
    const TRun wrong = Convert({"--from", "xml"});
    EXPECT_EQ(wrong.code, 2);
}

namespace {

TRun Check(std::vector<std::string> args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunConverter(args, in, out, err, {}, TConverterMode::cmCheck);
    return {code, out.str(), err.str()};
}

}  // namespace

TEST(ConverterCheck, ExitCodesAndLineFormat) {
    // No header cell at all: an error, with the place of the table's first row.
    const TRun bare = Check({"-"}, "a,b\n1,2\n");
    EXPECT_EQ(bare.code, 1);
    EXPECT_THAT(bare.out, HasSubstr("-:1:0: エラー: 表に見出しセル (th) がありません。"));
    EXPECT_THAT(bare.out, HasSubstr(" [no-header]\n"));
    EXPECT_EQ(bare.err, "");

    // One header row: only the missing caption, which is no error.
    const std::string csv = WriteFile("checked.csv", "Item,Yen\nPen,100\n");
    const TRun headed = Check({"--thead", "1", csv});
    EXPECT_EQ(headed.code, 0);
    EXPECT_EQ(headed.out, csv +
                              ":1:0: 情報: 表にキャプションがありません。表の題の行を選び、"
                              "「選択行」で役割を caption にしてください。 [caption-missing]\n");

    EXPECT_EQ(Check({"--bogus"}).code, 2);
}

TEST(ConverterCheck, ConvertWithCheckPutsFindingsOnStandardError) {
    const TRun plain = Convert({"--thead", "1"}, "Item,Yen\nPen,100\n");
    const TRun checked = Convert({"--thead", "1", "--check"}, "Item,Yen\nPen,100\n");
    EXPECT_EQ(checked.code, 0);
    EXPECT_EQ(checked.out, plain.out);
    EXPECT_THAT(checked.err, StartsWith("-:1:0: 情報: "));
}

TEST(ConverterCheck, HeadersIdsOption) {
    const std::string input = "A,B\nC,D\n1,2\n";
    EXPECT_THAT(Convert({"--thead", "2", "--headers-ids"}, input).out,
                HasSubstr("<td headers=\"t1r2c1 t1r1c1\">1</td>"));
    EXPECT_THAT(Convert({"--thead", "2"}, input).out, HasSubstr("<td>1</td>"));
}
