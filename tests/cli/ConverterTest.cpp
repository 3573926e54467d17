#include "Converter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>

#include "AccessibilityCheck.h"
#include "CheckReport.h"
#include "EscapedText.h"
#include "FileErrors.h"
#include "Files.h"
#include "MarkupFiles.h"
#include "MarkupOutput.h"
#include "RowRoles.h"
#include "Stream.h"
#include "TableDocument.h"
#include "TableFiles.h"
#include "TableInput.h"
#include "TestEnv.h"
#include "Version.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct TRun {
    int code;
    std::string out;
    std::string err;
};

// Runs the converter with its output in a file and input from a pipe holding input, or from
// inFd when one is given.
TRun Convert(std::vector<std::string> args, const std::string& input = {},
             const TOutputPreferences& stored = {}, int inFd = -2,
             TConverterMode mode = TConverterMode::cmConvert) {
    int pipeFds[2] = {-1, -1};
    if (inFd == -2) {
        EXPECT_EQ(::pipe(pipeFds), 0);
        EXPECT_LT(input.size(), 60000u) << "the pipe would block";
        EXPECT_TRUE(WriteAllBytes(pipeFds[1], input));
        ::close(pipeFds[1]);
        inFd = pipeFds[0];
    }
    const fs::path outPath = TestRoot() / "converter-stdout";
    const int outFd = ::open(outPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::ostringstream err;
    const int code = RunConverter(args, inFd, outFd, err, stored, mode);
    ::close(outFd);
    if (pipeFds[0] >= 0) {
        ::close(pipeFds[0]);
    }
    return {code, Slurp(outPath), err.str()};
}

}  // namespace

TEST(Converter, WritesTheBytesTheProgramSaves) {
    const std::string csv = WriteTestFile("prices.csv", "Item,Yen\nPen,100\nInk,\n");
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
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--delimiter", "pipe"}, "--delimiter には comma, tab, space のどれかを指定してください: pipe"},
        {{"--from", "xml"}, "--from には csv, html, xlsx, ods のどれかを指定してください: xml"},
        {{"--csv-quotes", "rfc"}, "--csv-quotes には standard か classic を指定してください: rfc"},
        {{"--indent", "x"}, "--indent には tab か space を指定してください: x"},
        {{"--document", "pdf"},
         "--document には fragment, xhtml, html のどれかを指定してください: pdf"},
        {{"--indent-width", "wide"}, "--indent-width: "},
        {{"--thead", "-1"}, "--thead には 0 以上の行数を指定してください"},
        {{"--output"}, "--output には値が必要です"},
        {{"--frobnicate"}, "知らないオプションです: --frobnicate"},
        {{"a.csv", "b.csv"}, "入力は一つだけ指定できます: b.csv"}};
    for (const auto& [args, message] : cases) {
        const TRun run = Convert(args);
        EXPECT_EQ(run.code, 2) << args.front();
        EXPECT_THAT(run.err, HasSubstr("quillet: " + message)) << args.front();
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

// The usage lists --version among the options of --convert and --check; it answers there as
// --help does, wherever it stands, and --help wins over it.
TEST(Converter, VersionAmongTheOptionsPrintsTheVersion) {
    struct Case {
        std::vector<std::string> args;
        TConverterMode mode;
        std::string out;  // what the output starts with
    };
    const std::string version = QuilletVersionText();
    const Case cases[] = {
        {{"--version"}, TConverterMode::cmConvert, version},
        {{"--version"}, TConverterMode::cmCheck, version},
        {{"--thead", "1", "--version", "missing.csv"}, TConverterMode::cmConvert, version},
        {{"--frobnicate", "--version"}, TConverterMode::cmCheck, version},
        {{"--version", "--help"}, TConverterMode::cmConvert, ConverterUsage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const TRun run = Convert(c.args, {}, {}, -2, c.mode);
        EXPECT_EQ(run.code, 0);
        EXPECT_THAT(run.out, StartsWith(c.out));
        EXPECT_EQ(run.err, "");
    }
    const TRun value = Convert({"--empty-cells", "--version"}, "a,,b\n");
    EXPECT_EQ(value.code, 0) << value.err;
    EXPECT_THAT(value.out, HasSubstr("<td>--version</td>"));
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
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> args;
        std::string message;
        int inFd = -2;
    };
    const std::string missing = (TestRoot() / "missing.csv").string();
    const int directory = ::open(TestRoot().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int closed = 987;  // a descriptor nothing has open
    ASSERT_EQ(::fcntl(closed, F_GETFD), -1);
    const Case cases[] = {
        {"MissingFile", {}, {missing},
         "ファイル " + missing + " は開けません (ファイルまたはフォルダーがありません)"},
        {"DirectoryAsFile", {}, {TestRoot().string()}, "は開けません (フォルダーです)"},
        {"NotText", "\x81\xFF\xFE", {}, "UTF-8 でも Shift_JIS でもない"},
        {"NotTextAfterManyLines", std::string(20000, '\n') + "a\n\x81\xFF", {}, "Shift_JIS"},
        {"DirectoryAsStdin", {}, {}, "(標準入力) を読み込めません", directory},
        {"ClosedStdin", {}, {"-"}, "(標準入力) を読み込めません", closed},
    };
    const fs::path output = TestRoot() / "never.html";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--output", output.string()});
        const TRun run = Convert(args, c.input, {}, c.inFd);
        EXPECT_EQ(run.code, 1);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(output));
    }
    ::close(directory);
    // No temporary file of the output is left beside it.
    for (const auto& entry : fs::directory_iterator(TestRoot())) {
        EXPECT_EQ(entry.path().string().find(".quillet-"), std::string::npos) << entry.path();
    }
}

TEST(Converter, TablesLargerThanTheWindowConvert) {
    // A stock-price file of the kind converted in batch: more rows than the window holds.
    std::string csv = "Date,Open,Close\n";
    for (int i = 0; i < 525; ++i) {
        csv += "2024-01-" + std::to_string(i) + ",100,101\n";
    }
    const std::string path = WriteTestFile("prices.csv", csv);
    const TRun run = Convert({"--thead", "1", "--indent-width", "0", path});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, StartsWith("<body>\n<table>\n<thead>\n<tr><th scope=\"col\">Date</th>"));
    std::size_t rows = 0;
    for (std::size_t at = 0; (at = run.out.find("<tr>", at)) != std::string::npos; ++at) {
        ++rows;
    }
    EXPECT_EQ(rows, 526u);
}

TEST(Converter, AZeroByteEndsTheInput) {
    const TRun fromPipe = Convert({"--indent-width", "0"}, std::string("a,b\nc\0d,e,f\n", 12));
    EXPECT_EQ(fromPipe.code, 0) << fromPipe.err;
    EXPECT_EQ(fromPipe.out,
              "<body>\n<table>\n<tbody>\n<tr><td>a</td><td>b</td></tr>\n"
              "<tr><td>c</td><td> </td></tr>\n</tbody>\n</table>\n</body>\n");
    // An input that never ends, like /dev/zero: the reading stops at the zero byte instead of
    // waiting for the end (the writing end of the pipe stays open).
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Zero bytes on both sides of a unit: this cannot be UTF-16 without a mark, whatever follows.
    ASSERT_TRUE(WriteAllBytes(fds[1], "x\n" + std::string(256, '\0')));
    const TRun endless = Convert({"--indent-width", "0"}, {}, {}, fds[0]);
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(endless.code, 0) << endless.err;
    EXPECT_EQ(endless.out,
              "<body>\n<table>\n<tbody>\n<tr><td>x</td></tr>\n</tbody>\n</table>\n</body>\n");
}

TEST(Converter, ReplacedCharactersAreCountedOnStandardError) {
    const TRun run = Convert({"--indent-width", "0"},
                             "a\x0B"
                             "b,\x01x\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_THAT(run.out, HasSubstr("<td>a\xEF\xBF\xBD"
                                   "b</td><td>\xEF\xBF\xBDx</td>"));
    EXPECT_THAT(run.err, HasSubstr("2 個を U+FFFD に置き換えました"));
}

TEST(Converter, AReaderThatGoesAwayEndsTheRunQuietly) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const std::string path = WriteTestFile("long.csv", std::string(1 << 20, 'x') + "\n");
    std::ostringstream err;
    const int code = RunConverter({path}, -1, fds[1], err, {});
    std::signal(SIGPIPE, previous);
    ::close(fds[1]);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err.str(), "");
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
    const std::string page = WriteTestFile("page.XHTML", saved);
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
    // Presentation is listed once by name.
    EXPECT_THAT(foreign.err, HasSubstr("border: 1 個"));

    const TRun csv = Convert({"--from", "csv"}, "<b>,x\n");
    EXPECT_THAT(csv.out, HasSubstr("<td>&lt;b&gt;</td>"));
    const TRun wrong = Convert({"--from", "xml"});
    EXPECT_EQ(wrong.code, 2);
}

// Last month's marked-up table takes this month's figures: only the texts of its table rows
// change; the caption keeps its place and text.
TEST(Converter, LayoutTakesOnlyTheTextsOfTheInput) {
    const std::string march =
        WriteTestFile("march.xhtml",
                      "<body>\n <table>\n  <caption>3 月</caption>\n  <thead>\n"
                      "   <tr><th scope=\"col\">品目</th><th scope=\"col\">数</th></tr>\n"
                      "  </thead>\n  <tbody>\n"
                      "   <tr><td><a href=\"pen.html\">ペン</a></td><td class=\"n\">10</td></tr>\n"
                      "   <tr><td colspan=\"2\">合計</td></tr>\n  </tbody>\n </table>\n</body>\n");
    const TRun same = Convert({march});
    ASSERT_EQ(same.code, 0) << same.err;
    const auto edited = [&](const std::vector<std::pair<std::string, std::string>>& edits) {
        std::string text = same.out;
        for (const auto& [from, to] : edits) {
            const std::size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        return text;
    };
    const std::string april = edited({{">10<", ">12<"}});
    const std::string noTotal =
        edited({{">10<", ">12<"}, {"   <tr><td colspan=\"2\">合計</td></tr>\n", ""}});
    const std::string missing = (TestRoot() / "none.xhtml").string();
    struct LayoutCase {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int code;
        std::string out;
        std::string err;  // what standard error holds, when it is not empty
    };
    const LayoutCase cases[] = {
        {"SameSize", {"--layout", march, "-"}, "品目,数\nペン,12\n合計\n", 0, april, ""},
        {"TextOnACoveredCellIsToldAndNotWritten",
         {"--layout", march},
         "品目,数\nペン,12\n合計,99\n",
         0,
         april,
         "(標準入力): 次のセルは結合で隠れているため"},
        {"FewerRowsAreRemoved", {"--layout", march}, "品目,数\nペン,12\n", 0, noTotal, ""},
        {"TabSeparatedData",
         {"--delimiter", "tab", "--layout", march},
         "品目\t数\nペン\t12\n合計\n",
         0,
         april,
         ""},
        {"HtmlData",
         {"--layout", march, "--from", "html"},
         "<table><caption>4 月</caption><tr><th>品目<th>数<tr><td>ペン<td>12<tr><td>合計</table>",
         0,
         april,
         ""},
        {"MissingLayout", {"--layout", missing}, "a\n", 1, "", "は開けません"},
        {"LayoutWithoutItsFile", {"--layout"}, "", 2, "", "--layout には値が必要です"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = Convert(c.args, c.input);
        EXPECT_EQ(run.code, c.code) << run.err;
        if (c.code != 2) {
            EXPECT_EQ(run.out, c.out);
        }
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_THAT(run.err, HasSubstr(c.err));
        }
    }
    EXPECT_THAT(Convert({"--layout", march}, "品目,数\nペン,12\n合計,99\n").err,
                HasSubstr("4 行、2 列: 「99」"));
}

// A CSV or a web page without a table, read as markup, fails: no table of one empty cell, no
// plain data with the layout ignored, and never exit 0.
TEST(Converter, MarkupWithoutATableFailsAndWritesNothing) {
    const std::string csv = WriteTestFile("pref.csv", "県,人口\n東京,1400\n");
    const std::string page = WriteTestFile(
        "notes.html", "<html><body><h1>メモ</h1><p>表はまだありません</p></body></html>");
    const std::string table = WriteTestFile("one.xhtml", "<table><tr><td>a</td></tr></table>");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string source;  // what the message names
        TConverterMode mode = TConverterMode::cmConvert;
    };
    const Case cases[] = {
        {"CsvFileFromHtml", {"--from", "html", csv}, {}, "ファイル " + csv},
        {"PageByExtension", {page}, {}, "ファイル " + page},
        {"TextOnStandardInput", {"--from", "html"}, "a,b\n1,2\n", kStdinName},
        {"NothingOnStandardInput", {"--from", "html", "-"}, {}, kStdinName},
        {"CsvAsLayout", {"--layout", csv}, "東京,1400\n", "ファイル " + csv},
        {"PageAsLayout", {"--layout", page, csv}, {}, "ファイル " + page},
        {"MarkupDataWithoutATable", {"--layout", table, "--from", "html"}, "<p>x</p>", kStdinName},
        {"CheckOfAPage", {page}, {}, "ファイル " + page, TConverterMode::cmCheck},
        {"HeadersIdsOfAPage", {"--headers-ids", page}, {}, "ファイル " + page},
    };
    const fs::path output = TestRoot() / "never.html";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--output", output.string()});
        const TRun run = Convert(args, c.input, {}, -2, c.mode);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, "quillet: " + c.source + " には表がありません\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(output));
    }
}

// Any table element is a table, an empty one or one inside other elements too; what lies
// around it is still only left out.
TEST(Converter, MarkupWithAnyTableReadsAsBefore) {
    struct Case {
        const char* name;
        std::string input;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"EmptyTable", "<table></table>", "<body>\n<table></table>\n</body>\n", ""},
        {"EmptyTableAfterABlock", "<p>x</p><table> </table>",
         "<body>\n<p>x</p>\n<table></table>\n</body>\n", ""},
        {"TableInsideADiv", "<div>intro<table><tr><td>a</td></tr></table></div>",
         "<body>\n<table>\n<tbody>\n<tr><td>a</td></tr>\n</tbody>\n</table>\n</body>\n",
         "(標準入力): 表に入れられないため"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = Convert({"--from", "html", "--indent-width", "0"}, c.input);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_THAT(run.err, HasSubstr(c.err));
        }
    }
}

namespace {

TRun Check(std::vector<std::string> args, const std::string& input = {}) {
    return Convert(std::move(args), input, {}, -2, TConverterMode::cmCheck);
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
    const std::string csv = WriteTestFile("checked.csv", "Item,Yen\nPen,100\n");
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

// The ids come from the top down, the order a screen reader says the headers in.
TEST(ConverterCheck, HeadersIdsOption) {
    const std::string input = "A,B\nC,D\n1,2\n";
    EXPECT_THAT(Convert({"--thead", "2", "--headers-ids"}, input).out,
                HasSubstr("<td headers=\"t1r1c1 t1r2c1\">1</td>"));
    EXPECT_THAT(Convert({"--thead", "2"}, input).out, HasSubstr("<td>1</td>"));
}

namespace {

// The table the window makes of a CSV text with the converter's head rows.
void LoadAsTheWindow(TTableDocument& table, const std::string& csv, int thead,
                     TDelimiterKind kind = TDelimiterKind::dkComma,
                     TCsvQuotes quotes = TCsvQuotes::cqClassic) {
    table.LoadTableText(DecodeTableFile(csv, "-"), kind, quotes);
    const int rows = std::min(thead, table.Grid().RowCount() - 1);
    if (rows > 0) {
        table.ApplyTheadRule(1, rows, true);
        table.ApplyRowKind(1, rows, TRowKind::rkThead);
    }
}

// The lines --check writes for the window's check of the table.
std::string WindowFindings(const TTableDocument& table, const TOutputPreferences& preferences,
                           const std::string& name) {
    std::ostringstream lines;
    WriteFindings(CheckAccessibility(table.Grid(), table.Model(), preferences), name, lines);
    return EscapeControls(lines.str());
}

}  // namespace

TEST(ConverterCheck, StreamedTablesAreCheckedAndWrittenAsTheWindowDoes) {
    // --check, --convert --check and --headers-ids read a CSV text as it streams. Their findings
    // and markup must be the window's for the same table: heads of every height (none, one row,
    // two, every row), blank head and body cells, first rows and columns that read as headers
    // or not, ragged rows, one column, and no text at all, each with every variant of the
    // preferences that the check or headers/id look at.
    const char* const inputs[] = {
        "Item,Yen\nPen,100\nInk,250\n",
        "Name,Score,Rank\nAki,90,1\nBen,85,2\nCai,70,3\n",
        "Name,Score\n1,90\n2,85\n",
        "Name,Score\nAki,90\n,85\n",
        "Name,Score\nAki,x\nBen,y\n",
        "Year,2020,2021\nSales,10,20\nCosts,5,6\n",
        "A,,C\n, ,\n1,2,3\n,,\n4,5\n",
        " ,\u3000\nx,y\n1,2\n",
        "Only\none\ncolumn\n",
        "a,b,c,d\n1\n2,3\n",
        "",
        "\"x\ny\",2\n3,4\n",
        "\x01,\x02\n5,6\n",
    };
    int checked = 0;
    for (const char* input : inputs) {
        const std::string csv = input;
        for (int thead = 0; thead <= 4; ++thead) {
            for (int variant = 0; variant < 8; ++variant) {
                // headers/id, the HTML profile, and a filler that makes empty cells solid.
                TOutputPreferences preferences;
                preferences.HeadersIds = (variant & 1) != 0;
                preferences.Profile =
                    (variant & 2) != 0 ? TOutputProfile::opHtml : TOutputProfile::opXhtml1;
                preferences.EmptyCells = (variant & 4) != 0 ? "-" : "";
                SCOPED_TRACE(::testing::PrintToString(csv) + " thead " + std::to_string(thead) +
                             " variant " + std::to_string(variant));
                TTableDocument table;
                LoadAsTheWindow(table, csv, thead, TDelimiterKind::dkComma, preferences.CsvQuotes);
                const std::string expected = WindowFindings(table, preferences, "-");
                const std::vector<std::string> args = {"--thead", std::to_string(thead)};
                const TRun check = Convert(args, csv, preferences, -2, TConverterMode::cmCheck);
                EXPECT_EQ(check.out, expected);
                EXPECT_EQ(check.code, expected.find(": エラー: ") != std::string::npos);

                std::vector<std::string> convertArgs = args;
                convertArgs.push_back("--check");
                const TRun converted = Convert(convertArgs, csv, preferences);
                TMemoryStream saved;
                TMarkupWriter().WriteMarkupTree(table, preferences, saved);
                EXPECT_EQ(converted.code, 0) << converted.err;
                EXPECT_EQ(converted.out, saved.Data());
                EXPECT_THAT(converted.err, HasSubstr(expected));
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 520);
}

TEST(Converter, RandomInputsGiveWhatTheWindowSaves) {
    // Random texts in every delimiter kind and layout: the streaming converter writes exactly
    // what loading the text into the window and saving it writes (through the tree chain).
    static const char* const kPieces[] = {
        "a",  ",",  ",",    "\t",  " ",    "  ",           "\"",       "\"x,y\"", "\r\n",
        "\n", "\r", "東京", "&<>", "\x0B", "\xEF\xBB\xBF", "\x93\x8C", "z"};
    // What the converter's blocks of 16 bytes meet in well-formed text: runs longer than a
    // block, characters that begin with EF (U+FFFD, U+FFFE, full-width forms), other lengths
    // of character, and the bytes that become entities, at every place of a block.
    static const char* const kBlockPieces[] = {
        "0123456789abcdefghij", "\xEF\xBF\xBD", "\xEF\xBF\xBE", "\xEF\xBF\xBF", "ＡＢ",
        "é", "𝄞", "札幌市北区", "&", "<b>", "\"\"", "\x01", "\"a,\"\"b\"\"\"", "\t"};
    const std::string kLongRun = std::string(300, 'y') + "名古屋" + std::string(90, 'q');
    std::mt19937 random(7);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    int converted = 0;
    for (int round = 0; round < 480; ++round) {
        // The first 400 rounds: short texts of the pieces; then texts with the block pieces
        // too, and every tenth one longer than a read of the input (lines and cells cut by the
        // end of a read), from a named file.
        const bool blocks = round >= 400;
        const bool large = blocks && round % 10 == 0;
        std::string input;
        for (int n = large ? 20000 + pick(20000) : pick(40); n > 0; --n) {
            const int piece = pick(static_cast<int>(std::size(kPieces)));
            if (large && (kPieces[piece][0] == '\r' || kPieces[piece][0] == '\n') &&
                pick(40) != 0) {
                continue;  // few line ends: long lines, and a table the window holds
            }
            if (large && kPieces[piece][0] == '\x93') {
                continue;  // Shift_JIS would make nearly every large text fail to decode
            }
            input += blocks && pick(2) == 0
                         ? kBlockPieces[pick(static_cast<int>(std::size(kBlockPieces)))]
                     : large && pick(30) == 0 ? kLongRun.c_str()
                                              : kPieces[piece];
        }
        const auto kind = static_cast<TDelimiterKind>(pick(3));
        const int thead = pick(3);
        TOutputPreferences preferences;
        preferences.IndentChar = pick(2) ? 9 : 13;
        preferences.IndentWidth = pick(4) - 1;
        preferences.EmptyCells = pick(2) ? "" : "-";
        preferences.BasicTable = pick(2) == 0;
        preferences.CsvQuotes = pick(2) ? TCsvQuotes::cqStandard : TCsvQuotes::cqClassic;
        preferences.HeadersIds = pick(2) == 0;
        const char* const kinds[] = {"comma", "tab", "space"};
        std::vector<std::string> args = {"--delimiter", kinds[static_cast<int>(kind)], "--thead",
                                         std::to_string(thead)};
        const std::string name = large ? WriteTestFile("large.csv", input) : "(標準入力)";
        if (large) {
            args.push_back(name);
        }
        const TRun run = Convert(args, large ? std::string() : input, preferences);
        SCOPED_TRACE(large ? "large round " + std::to_string(round)
                           : ::testing::PrintToString(input));
        TTableDocument table;
        std::vector<std::string> lines;
        try {
            lines = DecodeTableFile(input, name);
        } catch (const EUnknownEncoding& e) {
            EXPECT_EQ(run.code, 1);
            EXPECT_EQ(run.err, std::string("quillet: ") + e.what() + "\n");
            continue;
        }
        table.LoadTableText(lines, kind, preferences.CsvQuotes);
        const int rows = std::min(thead, table.Grid().RowCount() - 1);
        if (rows > 0) {
            table.ApplyTheadRule(1, rows, true);
            table.ApplyRowKind(1, rows, TRowKind::rkThead);
        }
        TMemoryStream saved;
        TMarkupWriter().WriteMarkupTree(table, preferences, saved);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.out, saved.Data());
        // The check reads the same rows as they stream.
        const TRun check =
            Convert(args, large ? std::string() : input, preferences, -2, TConverterMode::cmCheck);
        ASSERT_EQ(check.out, WindowFindings(table, preferences, large ? name : "-"));
        ++converted;
    }
    EXPECT_GT(converted, 100);
}

TEST(Converter, CsvQuotesAreReadAsAskedAndADifferenceIsToldOnce) {
    const std::string csv = "名前,住所\n伊藤,\"東京都\n中央区\"\n\"say \"\"hi\"\"\",x\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        TCsvQuotes stored;
        const char* cell;  // a cell the output must hold
        bool told;         // the one line on standard error naming the option
    };
    const Case cases[] = {
        {"StoredClassic", {}, TCsvQuotes::cqClassic, "<td>say \"hi\"\"\"</td>", true},
        {"OptionStandard", {"--csv-quotes", "standard"}, TCsvQuotes::cqClassic,
         "<td>東京都<br />中央区</td>", false},
        {"StoredStandard", {}, TCsvQuotes::cqStandard, "<td>say \"hi\"</td>", false},
        {"OptionClassic", {"--csv-quotes", "classic"}, TCsvQuotes::cqStandard, "<td>東京都</td>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOutputPreferences stored;
        stored.CsvQuotes = c.stored;
        for (const bool whole : {false, true}) {
            std::vector<std::string> args = c.args;
            if (whole) {
                args.push_back("--headers-ids");  // an option that needs the whole head
            }
            const TRun run = Convert(args, csv, stored);
            EXPECT_EQ(run.code, 0) << run.err;
            EXPECT_THAT(run.out, HasSubstr(c.cell));
            EXPECT_EQ(run.err.find("--csv-quotes standard") != std::string::npos, c.told)
                << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.told ? 1 : 0);
        }
    }
    const TRun bad = Convert({"--csv-quotes", "rfc"}, csv);
    EXPECT_EQ(bad.code, 2);
    EXPECT_THAT(bad.err, HasSubstr("--csv-quotes"));
    EXPECT_THAT(ConverterUsage(), HasSubstr("--csv-quotes standard|classic"));
    EXPECT_THAT(ConverterUsage(), HasSubstr("--keep-presentation"));
}

TEST(Converter, ForeignMarkupIsCleanedUnlessPresentationIsKept) {
    const std::string html =
        "<table><tr><td style=\"color:red\" class=\"xl65 total\" onclick=\"x()\">a</td></tr>"
        "</table>";
    const TRun cleaned = Convert({"--from", "html"}, html);
    EXPECT_EQ(cleaned.code, 0) << cleaned.err;
    EXPECT_THAT(cleaned.out, HasSubstr("<td class=\"total\">a</td>"));
    EXPECT_THAT(cleaned.err, HasSubstr("style: 1 個"));
    EXPECT_THAT(cleaned.err, HasSubstr("onclick: 1 個"));
    const TRun kept = Convert({"--from", "html", "--keep-presentation"}, html);
    EXPECT_THAT(kept.out, HasSubstr("<td style=\"color:red\" class=\"xl65 total\">a</td>"));
    EXPECT_THAT(kept.err, HasSubstr("onclick: 1 個"));
}

TEST(Converter, ReadsUtf16WithAByteOrderMarkAsTheWindowDoes) {
    // "名,b\n" as spreadsheets save "Unicode text": UTF-16 LE with its mark.
    const std::string utf16("\xFF\xFE\x0D\x54,\0b\0\n\0", 10);
    const std::string path = WriteTestFile("unicode.csv", utf16);
    const TRun run = Convert({path});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("<td>名</td><td>b</td>"));
}

namespace {

// text as UTF-16 of the byte order, after its mark when mark is set.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian, bool mark = true) {
    std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const char16_t unit : text) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

}  // namespace

// Text from spreadsheets' "Unicode text" on standard input (a pipe, read once and kept) and in
// a named file (read twice) converts as its UTF-8 does, or is refused as the window refuses it.
TEST(Converter, ReadsUtf16FromStandardInputAndFilesAsItsUtf8) {
    struct Case {
        const char* name;
        std::string input;
        std::optional<std::string> utf8;  // nullopt: refused
        std::vector<std::string> args = {};
    };
    const std::u16string table = u"名,b\r\nc,\U0001F600\r\n";
    const std::string tableUtf8 = "名,b\r\nc,\U0001F600\r\n";
    const Case cases[] = {
        {"LittleEndian", Utf16Bytes(table, false), tableUtf8},
        {"BigEndian", Utf16Bytes(table, true), tableUtf8},
        {"TabSeparated",
         Utf16Bytes(u"品名\t価格\n本\t1,000\n", false),
         "品名\t価格\n本\t1,000\n",
         {"--delimiter", "tab"}},
        {"LoneSurrogates",
         Utf16Bytes(u"a\xD800,\xDC00"
                    u"b\n\xD83D",
                    true),
         "a\uFFFD,\uFFFDb\n\uFFFD"},
        {"OnlyTheMark", "\xFF\xFE", ""},
        {"SecondMarkIsText", Utf16Bytes(u"\uFEFFa", false),
         "\xEF\xBB\xBF"
         "a"},
        {"ZeroUnitEndsText", Utf16Bytes(std::u16string(u"a\nb\0c,d,e,f", 11), false), "a\nb"},
        {"OddByteCount", Utf16Bytes(u"a,b\n", false) + "c", std::nullopt},
        {"OddByteCountAfterZeroUnit", Utf16Bytes(std::u16string(u"a\0b", 3), false) + "c",
         std::nullopt},
        {"WithoutMarkLittleEndian", Utf16Bytes(u"a,b\nc,d\n", false, false), std::nullopt},
        {"WithoutMarkBigEndian", Utf16Bytes(u"a,b\nc,d\n", true, false), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--indent-width", "0"});
        std::vector<std::string> named = args;
        named.push_back(WriteTestFile("unicode.txt", c.input));
        for (const TRun& run : {Convert(args, c.input), Convert(named)}) {
            if (!c.utf8) {
                EXPECT_EQ(run.code, 1);
                EXPECT_THAT(run.err,
                            HasSubstr("は UTF-8 でも Shift_JIS でもないため読み込めません"));
                EXPECT_TRUE(run.out.empty());
                continue;
            }
            // The converter drops one UTF-8 mark; a second one is text, as after a UTF-16 mark.
            const TRun expected = Convert(args, "\xEF\xBB\xBF" + *c.utf8);
            ASSERT_EQ(expected.code, 0) << expected.err;
            EXPECT_EQ(run.code, 0) << run.err;
            EXPECT_EQ(run.out, expected.out);
        }
    }
}

// "--" ends the options, as in every command-line program: a file may start with a dash.
TEST(Converter, TwoDashesEndTheOptions) {
    WriteTestFile("-dashed.csv", "a,b\n");
    ASSERT_EQ(::chdir(TestRoot().c_str()), 0);
    EXPECT_EQ(Convert({"-dashed.csv"}).code, 2);  // an option it does not know
    const TRun run = Convert({"--indent-width", "0", "--", "-dashed.csv"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("<tr><td>a</td><td>b</td></tr>"));
    // After it, a word like an option is a file's name: --version asks for nothing.
    const TRun version = Convert({"--", "--version", "x"});
    EXPECT_EQ(version.code, 2);
    EXPECT_THAT(version.out, Not(HasSubstr("quillet")));
    const TRun missing = Convert({"--", "--nowhere.csv"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_THAT(missing.err, HasSubstr("--nowhere.csv"));
    EXPECT_EQ(Convert({"--", "-dashed.csv", "-dashed.csv"}).code, 2);
}

// A file's text never reaches the terminal raw: its control characters are escaped in the
// messages and in the check's lines.
TEST(Converter, ControlCharactersFromAFileAreEscaped) {
    const std::string name = "ti\x1b]0;owned\x07tle.csv";
    const TRun missing = Convert({(TestRoot() / name).string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_THAT(missing.err, HasSubstr("ti\\x1B]0;owned\\x07tle.csv"));
    EXPECT_EQ(missing.err.find('\x1b'), std::string::npos);

    // The check's lines start with the file's name.
    const std::string page =
        WriteTestFile("evil\x1b[2J\xc2\x9b" "31m.html", "<table><tr><td>x</td></tr></table>");
    const TRun check = Convert({page}, {}, {}, -2, TConverterMode::cmCheck);
    EXPECT_THAT(check.out, HasSubstr("evil\\x1B[2J\\u009B31m.html:"));
    EXPECT_EQ(check.out.find('\x1b'), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("\xc2\x9b"), std::string::npos) << check.out;
    const TRun converted = Convert({"--check", page});
    EXPECT_EQ(converted.err.find('\x1b'), std::string::npos) << converted.err;
    EXPECT_EQ(EscapeControls("a\tb\nc\x1b\x7f\xc2\x85\xc2\xa0"), "a\tb\nc\\x1B\\x7F\\u0085\xc2\xa0");
}

// What a terminal would act on is escaped; everything else, Japanese and the characters beside
// the escaped ranges included, stays as it is.
TEST(Converter, EscapedTextKeepsOnlyHarmlessCharacters) {
    const struct {
        const char* name;
        std::string text;
        std::string escaped;
    } kCases[] = {
        {"C0, DEL and C1", "a\tb\nc\x1b\x7f\xc2\x85\xc2\xa0", "a\tb\nc\\x1B\\x7F\\u0085\xc2\xa0"},
        {"right-to-left override", "ab\u202Ecod.exe", "ab\\u202Ecod.exe"},
        {"every embedding and override",
         "\u202A\u202B\u202C\u202D\u202E", "\\u202A\\u202B\\u202C\\u202D\\u202E"},
        {"every isolate", "\u2066x\u2067y\u2068z\u2069", "\\u2066x\\u2067y\\u2068z\\u2069"},
        {"neighbours stay", "\u2029\u202F\u2065\u206A\u2014表", "\u2029\u202F\u2065\u206A\u2014表"},
        {"cut short at the end", "a\xe2\x80", "a\xe2\x80"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscapeControls(c.text), c.escaped);
    }
    // Through the converter's messages too: a file named with an override.
    const TRun missing = Convert({(TestRoot() / "txt.\u202Ecsv").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_THAT(missing.err, HasSubstr("txt.\\u202Ecsv"));
    EXPECT_EQ(missing.err.find("\u202E"), std::string::npos);
}

// A zero byte ends a text, as it always has; the converter and the window's load say on which
// line, for a file, standard input and a pour into a layout alike.
TEST(Converter, AZeroByteThatEndsTheTextIsTold) {
    const std::string kZero(1, '\0');
    const struct {
        const char* name;
        std::string text;
        long long line;
    } kCases[] = {
        {"after two lines", "a,b\nc,d\n" + kZero + "e,f\n", 3},
        {"CR LF", "a\r\nb\r\n" + kZero, 3},
        {"inside a line", "abc,def\nghi" + kZero + "jkl\nmno", 2},
        {"first byte", kZero + "a", 1},
        {"late, past the first piece", std::string(70'000, 'x') + "\n\r\n" + kZero + "z", 3},
        {"none", "a\nb\n", 0},
    };
    const std::string layout =
        WriteTestFile("layout.html", "<table><tr><td>x</td></tr></table>");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string file = WriteTestFile("zero.csv", c.text);
        const std::string told = "zero.csv: " + std::to_string(c.line) + " 行目に値 0 のバイト (NUL)";
        const TRun runs[] = {
            Convert({file}),
            Convert({"--layout", layout, file}),
        };
        for (const TRun& run : runs) {
            EXPECT_EQ(run.code, 0);
            if (c.line > 0) {
                EXPECT_THAT(run.err, HasSubstr(told));
            } else {
                EXPECT_THAT(run.err, Not(HasSubstr("NUL")));
            }
        }
        if (c.text.size() < 60'000) {
            const TRun piped = Convert({"-"}, c.text);
            EXPECT_EQ(piped.code, 0);
            EXPECT_EQ(piped.err.find("(NUL)") != std::string::npos, c.line > 0) << piped.err;
        }
        TTableDocument table;
        EXPECT_EQ(LoadCsvFile(table, file).ZeroByteLine, c.line);
        EXPECT_EQ(ZeroByteMessage(LoadCsvFile(table, file)).empty(), c.line == 0);
    }
}

// Markup files are read whole, so they have the ceiling standard input has: a larger one is
// refused before a byte of it is read (the files here are sparse), as input, as a layout and
// in the window, and the table stays as it was.
TEST(Converter, MarkupFilesPastTheCeilingAreRefused) {
    const fs::path large = TestRoot() / "large.html";
    {
        std::ofstream(large) << "<table><tr><td>a</td></tr></table>";
    }
    fs::resize_file(large, kMaxWholeInput + 1);
    const std::string csv = WriteTestFile("data.csv", "a\n");
    const std::string message = "ファイル " + large.string() + " は 256 MiB を超えるため読み込みません";
    const std::vector<std::string> kRuns[] = {
        {large.string()},
        {"--from", "html", large.string()},
        {"--layout", large.string(), csv},
    };
    for (const auto& args : kRuns) {
        SCOPED_TRACE(args.front());
        const TRun run = Convert(args);
        EXPECT_EQ(run.code, 1);
        EXPECT_THAT(run.err, HasSubstr(message));
        EXPECT_EQ(run.out, "");
    }
    TTableDocument table;
    table.LoadTableText({"keep"}, TDelimiterKind::dkComma);
    try {
        LoadMarkupFile(table, large.string(), {" "});
        ADD_FAILURE() << "read";
    } catch (const EFileTooLarge& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_EQ(table.Grid().Cells(1, 1), "keep");
    fs::remove(large);
}

// A standard output that takes no bytes says why, as a file that cannot be written does; for
// the streamed table and for the table read whole alike.
TEST(Converter, AnUnwritableStandardOutputSaysWhy) {
    const std::string csv = WriteTestFile("small.csv", "a,b\n");
    const std::string page = WriteTestFile("small.html", "<table><tr><td>a</td></tr></table>");
    const struct {
        const char* name;
        const char* device;
        int flags;
        const char* cause;
    } kCases[] = {
        {"full", "/dev/full", O_WRONLY, "(ディスクに空きがありません)"},
        {"opened for reading", "/dev/null", O_RDONLY, "(エラー 9: "},
    };
    for (const auto& c : kCases) {
        for (const std::string& input : {csv, page}) {
            SCOPED_TRACE(std::string(c.name) + " " + input);
            const int fd = ::open(c.device, c.flags | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            std::ostringstream err;
            EXPECT_EQ(RunConverter({input}, -1, fd, err, {}), 1);
            ::close(fd);
            EXPECT_THAT(err.str(), HasSubstr("標準出力に書き込めません " + std::string(c.cause)));
        }
    }
}

// Tables past the old pools of 300 rows and 1,000,000 cells: what the converter writes, the
// converter and the window read back and write again to the same bytes (a converted 301-row
// table opens).
TEST(Converter, TablesPastTheOldPoolsComeBackFromTheirMarkup) {
    struct TCase {
        const char* name;
        int rows;
        const char* line;
    };
    const TCase cases[] = {
        {"301 rows", 301, "東京,&<b>,42"},
        {"a million rows", 1'000'000, "x"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (int r = 0; r < c.rows; ++r) {
            text += c.line;
            text += '\n';
        }
        const std::string csv = WriteTestFile("long.csv", text);
        const fs::path first = TestRoot() / "long.html";
        ASSERT_EQ(Convert({"--thead", "1", "--output", first.string(), csv}).code, 0);
        const std::string written = Slurp(first);

        const TRun again = Convert({first.string()});
        EXPECT_EQ(again.code, 0) << again.err;
        EXPECT_TRUE(again.out == written);

        TTableDocument table;
        EXPECT_EQ(LoadMarkupFile(table, first.string(), {" "}), "");
        EXPECT_EQ(table.Grid().RowCount(), c.rows + 1);
        EXPECT_EQ(table.Model().Row(0).Kind, TRowKind::rkThead);
        const fs::path saved = TestRoot() / "saved.html";
        TMarkupWriter().SaveMarkup(table, TOutputPreferences(), saved.string());
        EXPECT_TRUE(Slurp(saved) == written);
    }
}

// A cell far longer than any buffer of the converter's is read and written in pieces: with the
// converter's address space held to 256 MiB, 64 MiB cells convert, unquoted and quoted, read
// the classic and the standard way, as head and as body cells, with texts that need escaping
// and lines inside quotes. The converter runs as its own program in a child that limits
// itself; the sanitizer's address space alone passes the limit.
TEST(Converter, A64MiBCellConvertsIn256MiBOfAddressSpace) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#else
    constexpr std::size_t kCell = 64 * 1024 * 1024;
    constexpr rlim_t kLimit = 256 * 1024 * 1024;
    // piece as often as a 64 MiB cell of read holds it.
    const auto repeat = [&](const std::string& piece, const std::string& read) {
        std::string text;
        for (std::size_t n = kCell / read.size(); n > 0; --n) {
            text += piece;
        }
        return text;
    };
    const struct {
        const char* name;
        std::string input;
        std::vector<std::string> args;
        std::string cell;  // as written
        const char* tag;
    } kCases[] = {
        {"Unquoted", repeat("x", "x") + "\n", {}, repeat("x", "x"), "td"},
        {"QuotedHeadCell",
         "\"" + repeat("a,b&c ", "a,b&c ") + "\"\n",
         {"--thead", "1"},
         repeat("a,b&amp;c ", "a,b&c "),
         "th scope=\"col\""},
        {"StandardWithLineBreaks",
         "\"" + repeat("\"\"q\nr", "\"\"q\nr") + "\"\r\n",
         {"--csv-quotes", "standard"},
         repeat("\"q<br />r", "\"\"q\nr"),
         "td"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string in = WriteTestFile("long-cell.csv", c.input);
        const std::string out = (TestRoot() / "long-cell.html").string();
        std::vector<std::string> words = {QUILLET_PROGRAM,  "--convert", "--output", out,
                                          "--indent-width", "1"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        words.push_back(in);
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit limit{kLimit, kLimit};
            if (::setrlimit(RLIMIT_AS, &limit) == 0) {
                ::execv(argv[0], argv.data());
            }
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        const std::string tag = c.tag;
        const std::string group = tag == "td" ? "tbody" : "thead";
        const std::string end = tag.substr(0, 2);
        EXPECT_TRUE(Slurp(out) == "<body>\n <table>\n  <" + group + ">\n   <tr><" + tag + ">" +
                                      c.cell + "</" + end + "></tr>\n  </" + group +
                                      ">\n </table>\n</body>\n");
        fs::remove(out);
    }
#endif
}

TEST(ConverterExport, StreamedInputInEachFormat) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string out;
    };
    const Case cases[] = {
        {"Markdown", {"--to", "markdown", "--thead", "1", "--csv-quotes", "standard"},
         "k,v\na|b,\"x\ny\"\n",
         "| k | v |\n| --- | --- |\n| a\\|b | x<br>y |\n"},
        {"MarkdownWithoutHead", {"--to", "markdown"}, "a,b\nc\n",
         "|  |  |\n| --- | --- |\n| a | b |\n| c |  |\n"},
        {"Csv", {"--to", "csv", "--csv-bom"}, "a,\"b,c\"\n", "\xEF\xBB\xBF" "a,\"b,c\"\r\n"},
        {"Tsv", {"--to", "tsv", "--delimiter", "tab"}, "a\tb\n", "a\tb\r\n"},
        {"EmptyInput", {"--to", "csv"}, "", "\"\"\r\n"},
        {"JsonKeysFromTwoHeadRows", {"--to", "json", "--thead", "2", "--json-numbers"},
         "A,A\nx,x\n1,2\n", "[\n  {\"A / x\": 1, \"A / x (2)\": 2}\n]\n"},
        {"JsonWithoutHead", {"--to", "json"}, "1,2\n", "[\n  [\"1\", \"2\"]\n]\n"},
        {"LatexHeadOnly", {"--to", "latex", "--thead", "3"}, "h\n",
         "\\begin{table}[htbp]\n\\centering\n\\begin{tabular}{l}\n\\toprule\nh \\\\\n"
         "\\bottomrule\n\\end{tabular}\n\\end{table}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = Convert(c.args, c.input);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST(ConverterExport, SpansInMarkupInputAreToldOnStandardError) {
    const std::string page =
        "<table><tr><td rowspan=\"2\">a</td><td>b</td></tr><tr><td>c</td></tr></table>";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;
        std::string note;
    };
    const Case cases[] = {
        {"MarkdownAsHtml", {"--to", "markdown"},
         "<table>\n<tbody>\n<tr><td rowspan=\"2\">a</td><td>b</td></tr>\n<tr><td>c</td></tr>\n"
         "</tbody>\n</table>\n",
         "quillet: 表 1 には結合したセルがあるため、Markdown に HTML の表として書きました\n"},
        {"MarkdownFilled", {"--to", "markdown", "--markdown-spans", "fill"},
         "|  |  |\n| --- | --- |\n| a | b |\n| a | c |\n",
         "quillet: 表 1 の結合したセルは、そのテキストを覆うセルすべてに繰り返しました\n"},
        {"LatexNamesItsPackage", {"--to", "latex"},
         "\\begin{table}[htbp]\n\\centering\n\\begin{tabular}{ll}\n\\toprule\n"
         "\\multirow{2}{*}{a} & b \\\\\n & c \\\\\n\\bottomrule\n\\end{tabular}\n\\end{table}\n",
         "quillet: LaTeX の文書に \\usepackage{multirow} が要ります\n"},
        {"CsvSaysNothing", {"--to", "csv"}, "a,b\r\n,c\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--from", "html"});
        const TRun run = Convert(args, page);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.note);
    }
}

TEST(ConverterExport, FormatComesFromTheStoredPreferencesUnlessGiven) {
    TOutputPreferences stored;
    stored.Format = TExportFormat::efCsv;
    stored.Export.CsvBom = true;
    EXPECT_EQ(Convert({}, "a\n", stored).out, "\xEF\xBB\xBF" "a\r\n");
    EXPECT_THAT(Convert({"--to", "html"}, "a\n", stored).out, StartsWith("<body>"));
}

TEST(ConverterExport, UsageErrorsAndFailures) {
    const TRun unknown = Convert({"--to", "xml"}, "a\n");
    EXPECT_EQ(unknown.code, 2);
    EXPECT_THAT(unknown.err, HasSubstr("--to には html, markdown, latex, csv, tsv, json のどれか"));
    const TRun check = Convert({"--to", "json", "--check"}, "a\n");
    EXPECT_EQ(check.code, 2);
    EXPECT_THAT(check.err, HasSubstr("--check は --to html のときだけ使えます"));

    const fs::path output = TestRoot() / "never.md";
    const std::string missing = (TestRoot() / "missing.csv").string();
    const TRun failed = Convert({"--to", "markdown", "--output", output.string(), missing});
    EXPECT_EQ(failed.code, 1);
    EXPECT_THAT(failed.err, HasSubstr("は開けません"));
    EXPECT_FALSE(fs::exists(output));
}
