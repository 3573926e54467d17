/*
 * Tests the export writers end to end by comparing their output with literal expected text. Most
 * cases load hand rows into a fresh TTableDocument through LoadHandRows and pass it with a
 * TOutputPreferences to ExportBytes, then compare the returned Bytes or Notes. One shared table of
 * cases fixes the Markdown, LaTeX, CSV and JSON output together. Other tests change one option, or
 * cover caption escaping, several tables, the JSON number grammar, column keys, a failing stream,
 * and reading ahead over slot buffers. Writers built directly with MakeExportWriter are called in
 * the order BeginTable, Row, EndTable, Finish.
 */
#include "ExportSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "JsonWriter.h"
#include "MarkupTableSupport.h"
#include "Stream.h"
#include "TableDocument.h"

namespace {

using enum TRowKind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Small tables, each with what every format writes of it.
struct TFormatCase {
    // Passed to SCOPED_TRACE, so a failing comparison names its case.
    const char* Name;
    // Each cell string is the cell's tag with attributes followed by its text. The strings "→" and
    // "↓" stand in the slots covered from the left or from above by a colspan or rowspan anchor.
    std::vector<THandRow> Rows;
    // Each expected text is the whole output of one format, compared byte for byte. CSV rows end
    // in CRLF, and a CSV cell with nothing in it is written as "" only where it is the row's
    // single cell.
    const char* Markdown;
    const char* Latex;
    const char* Csv;
    const char* Json;
};

// Built once as a function-local static and returned by reference. Other tests take element 0 (two
// head rows with spans) as their span table, so that case must stay first. In it, JSON keys join
// head texts downward: column 2 is "B / b1" because B spans b1 and b2. A blank head is keyed by
// its column number, 1 in the last case, and a repeated head "n" becomes "n (2)". Without a head
// row, JSON writes arrays.
const std::vector<TFormatCase>& FormatCases() {
    static const std::vector<TFormatCase> cases = {
        {"SpansAndHeadOfTwoRows",
         {{rkThead, {"<th rowspan=2>a", "<th colspan=2>B", "→"}},
          {rkThead, {"↓", "<th>b1", "<th>b2"}},
          {rkTbody, {"<td>1", "<td>2", "<td>3"}}},
         "<table>\n<thead>\n"
         "<tr><th rowspan=\"2\">a</th><th colspan=\"2\">B</th></tr>\n"
         "<tr><th>b1</th><th>b2</th></tr>\n"
         "</thead>\n<tbody>\n<tr><td>1</td><td>2</td><td>3</td></tr>\n</tbody>\n</table>\n",
         "\\begin{table}[htbp]\n\\centering\n\\begin{tabular}{lll}\n\\toprule\n"
         "\\multirow{2}{*}{a} & \\multicolumn{2}{l}{B} \\\\\n"
         " & b1 & b2 \\\\\n\\midrule\n1 & 2 & 3 \\\\\n"
         "\\bottomrule\n\\end{tabular}\n\\end{table}\n",
         "a,B,\r\n,b1,b2\r\n1,2,3\r\n",
         "[\n  {\"a\": \"1\", \"B / b1\": \"2\", \"B / b2\": \"3\"}\n]\n"},
        {"SpanOverColumnsAndRows",
         {{rkTbody, {"<td colspan=2 rowspan=2>x", "→", "<td>y"}}, {rkTbody, {"↓", "↓", "<td>z"}}},
         "<table>\n<tbody>\n<tr><td colspan=\"2\" rowspan=\"2\">x</td><td>y</td></tr>\n"
         "<tr><td>z</td></tr>\n</tbody>\n</table>\n",
         "\\begin{table}[htbp]\n\\centering\n\\begin{tabular}{lll}\n\\toprule\n"
         "\\multicolumn{2}{l}{\\multirow{2}{*}{x}} & y \\\\\n"
         "\\multicolumn{2}{l}{} & z \\\\\n"
         "\\bottomrule\n\\end{tabular}\n\\end{table}\n",
         "x,,y\r\n,,z\r\n",
         "[\n  [\"x\", \"\", \"y\"],\n  [\"\", \"\", \"z\"]\n]\n"},
        {"LineBreaks",
         {{rkTbody, {"<td>x\ny", "<td>z"}}},
         "|  |  |\n| --- | --- |\n| x<br>y | z |\n",
         "\\begin{table}[htbp]\n\\centering\n\\begin{tabular}{ll}\n\\toprule\n"
         "\\makecell[l]{x\\\\y} & z \\\\\n"
         "\\bottomrule\n\\end{tabular}\n\\end{table}\n",
         "\"x\ny\",z\r\n",
         "[\n  [\"x\\ny\", \"z\"]\n]\n"},
        {"SpecialCharacters",
         {{rkThead, {"<th>k\"", "<th>v"}}, {rkTbody, {"<td>a|b*c<d>&e", "<td>#$%&_{}~^\\"}}},
         "| k\" | v |\n| --- | --- |\n| a\\|b\\*c\\<d\\>\\&e | #$%\\&\\_{}\\~^\\\\ |\n",
         "\\begin{table}[htbp]\n\\centering\n\\begin{tabular}{ll}\n\\toprule\n"
         "k\" & v \\\\\n\\midrule\n"
         "a|b*c<d>\\&e & \\#\\$\\%\\&\\_\\{\\}\\textasciitilde{}\\textasciicircum{}"
         "\\textbackslash{} \\\\\n"
         "\\bottomrule\n\\end{tabular}\n\\end{table}\n",
         "\"k\"\"\",v\r\na|b*c<d>&e,#$%&_{}~^\\\r\n",
         "[\n  {\"k\\\"\": \"a|b*c<d>&e\", \"v\": \"#$%&_{}~^\\\\\"}\n]\n"},
        {"EmptyTable",
         {{rkTbody, {"<td>"}}},
         "|  |\n| --- |\n|  |\n",
         "\\begin{table}[htbp]\n\\centering\n\\begin{tabular}{l}\n\\toprule\n"
         " \\\\\n\\bottomrule\n\\end{tabular}\n\\end{table}\n",
         "\"\"\r\n",
         "[\n  [\"\"]\n]\n"},
        {"OneColumn",
         {{rkThead, {"<th>h"}}, {rkTbody, {"<td>1"}}, {rkTbody, {"<td>"}}},
         "| h |\n| --- |\n| 1 |\n|  |\n",
         "\\begin{table}[htbp]\n\\centering\n\\begin{tabular}{l}\n\\toprule\n"
         "h \\\\\n\\midrule\n1 \\\\\n \\\\\n\\bottomrule\n\\end{tabular}\n\\end{table}\n",
         "h\r\n1\r\n\"\"\r\n",
         "[\n  {\"h\": \"1\"},\n  {\"h\": \"\"}\n]\n"},
        {"CaptionFootAndAlign",
         {{rkCaption, {"<td>売上_2024"}},
          {rkThead, {"<th>品", "<th>数"}},
          {rkTbody, {"<td>A", "<td align=right>3"}},
          {rkTfoot, {"<td>計", "<td align=right>3"}}},
         "売上\\_2024\n\n| 品 | 数 |\n| --- | ---: |\n| A | 3 |\n| 計 | 3 |\n",
         "\\begin{table}[htbp]\n\\centering\n\\caption{売上\\_2024}\n\\label{tab:quillet-1}\n"
         "\\begin{tabular}{lr}\n\\toprule\n品 & 数 \\\\\n\\midrule\nA & 3 \\\\\n\\midrule\n"
         "計 & 3 \\\\\n\\bottomrule\n\\end{tabular}\n\\end{table}\n",
         "品,数\r\nA,3\r\n計,3\r\n",
         "[\n  {\"品\": \"A\", \"数\": \"3\"},\n  {\"品\": \"計\", \"数\": \"3\"}\n]\n"},
        {"RowHeadersAndSameHeads",
         {{rkThead, {"<th>", "<th>n", "<th>n"}}, {rkTbody, {"<th>r", "<td>1", "<td>2"}}},
         "|  | n | n |\n| --- | --- | --- |\n| r | 1 | 2 |\n",
         "\\begin{table}[htbp]\n\\centering\n\\begin{tabular}{lll}\n\\toprule\n"
         " & n & n \\\\\n\\midrule\nr & 1 & 2 \\\\\n\\bottomrule\n\\end{tabular}\n\\end{table}\n",
         ",n,n\r\nr,1,2\r\n",
         "[\n  {\"1\": \"r\", \"n\": \"1\", \"n (2)\": \"2\"}\n]\n"},
    };
    return cases;
}

// Builds a new document on every call, so no case or format sees the state left by another.
// Options default to a value-initialised TExportOptions.
TExportBytes Exported(const std::vector<THandRow>& rows, TExportFormat format,
                      const TExportOptions& options = {}) {
    TTableDocument doc;
    LoadHandRows(doc, rows);
    TOutputPreferences preferences;
    preferences.Format = format;
    preferences.Export = options;
    return ExportBytes(doc, preferences);
}

// Each format is exported from its own fresh document rather than from one shared document.
TEST(ExportWriters, WriteEachFormatExactly) {
    for (const TFormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Exported(c.Rows, TExportFormat::efMarkdown).Bytes, c.Markdown);
        EXPECT_EQ(Exported(c.Rows, TExportFormat::efLatex).Bytes, c.Latex);
        EXPECT_EQ(Exported(c.Rows, TExportFormat::efCsv).Bytes, c.Csv);
        EXPECT_EQ(Exported(c.Rows, TExportFormat::efJson).Bytes, c.Json);
    }
}

// TSV leaves the comma alone and quotes only the cells holding a tab or a line break. Rows still
// end in CRLF.
TEST(ExportWriters, TsvQuotesTabsAndLineBreaksOnly) {
    EXPECT_EQ(
        Exported({{rkTbody, {"<td>a,b", "<td>c\td", "<td>e\nf"}}}, TExportFormat::efTsv).Bytes,
        "a,b\t\"c\td\"\t\"e\nf\"\r\n");
}

// With msFill, the spans are not written as an HTML table. Span texts are repeated into the
// covered cells, so a fills both head rows and B fills both columns. The upper head row then
// becomes the first body row. JsonNumbers writes -1.5e3 and 0 bare but keeps "007" and "1." as
// strings. LatexBold wraps each line of a multi-line head in its own \textbf.
TEST(ExportWriters, ChoicesChangeWhatTheyName) {
    const std::vector<THandRow> spans = FormatCases()[0].Rows;
    struct TChoiceCase {
        const char* Name;
        std::vector<THandRow> Rows;
        TExportFormat Format;
        TExportOptions Options;
        const char* Bytes;
    };
    const TChoiceCase cases[] = {
        {"MarkdownFill",
         spans,
         TExportFormat::efMarkdown,
         {.MarkdownSpans = TMarkdownSpans::msFill},
         "| a | b1 | b2 |\n| --- | --- | --- |\n| a | B | B |\n| 1 | 2 | 3 |\n"},
        {"CsvBom",
         {{rkTbody, {"<td>x"}}},
         TExportFormat::efCsv,
         {.CsvBom = true},
         "\xEF\xBB\xBFx\r\n"},
        {"JsonNumbers",
         {{rkThead, {"<th>a", "<th>b", "<th>c", "<th>d"}},
          {rkTbody, {"<td>-1.5e3", "<td>007", "<td>1.", "<td>0"}}},
         TExportFormat::efJson,
         {.JsonNumbers = true},
         "[\n  {\"a\": -1.5e3, \"b\": \"007\", \"c\": \"1.\", \"d\": 0}\n]\n"},
        {"LatexBold",
         {{rkThead, {"<th>h\ni"}}, {rkTbody, {"<td>x"}}},
         TExportFormat::efLatex,
         {.LatexBoldHeaders = true},
         "\\begin{table}[htbp]\n\\centering\n\\begin{tabular}{l}\n\\toprule\n"
         "\\makecell[l]{\\textbf{h}\\\\\\textbf{i}} \\\\\n\\midrule\nx \\\\\n"
         "\\bottomrule\n\\end{tabular}\n\\end{table}\n"},
        {"LatexDocument",
         {{rkTbody, {"<td rowspan=2>x"}}, {rkTbody, {"↓"}}},
         TExportFormat::efLatex,
         {.LatexDocument = true},
         "\\documentclass{article}\n\\usepackage[T1]{fontenc}\n\\usepackage[utf8]{inputenc}\n"
         "\\usepackage{booktabs}\n\\usepackage{multirow}\n\\begin{document}\n"
         "\\begin{table}[htbp]\n\\centering\n\\begin{tabular}{l}\n\\toprule\n"
         "\\multirow{2}{*}{x} \\\\\n \\\\\n\\bottomrule\n\\end{tabular}\n\\end{table}\n"
         "\\end{document}\n"},
    };
    for (const TChoiceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Exported(c.Rows, c.Format, c.Options).Bytes, c.Bytes);
    }
}

// ElementsAre checks the number of notes and their order as well as their text. Default Markdown
// gives one note and msFill gives two. LaTeX gives one note that names the multirow package, and
// CSV gives none.
TEST(ExportWriters, NotesSayWhatASpanOrHeadBecame) {
    const std::vector<THandRow> spans = FormatCases()[0].Rows;
    EXPECT_THAT(Exported(spans, TExportFormat::efMarkdown).Notes,
                ElementsAre(HasSubstr("HTML の表")));
    EXPECT_THAT(
        Exported(spans, TExportFormat::efMarkdown, {.MarkdownSpans = TMarkdownSpans::msFill}).Notes,
        ElementsAre(HasSubstr("繰り返しました"), HasSubstr("本体の先頭")));
    EXPECT_THAT(Exported(spans, TExportFormat::efLatex).Notes,
                ElementsAre(HasSubstr("\\usepackage{multirow}")));
    EXPECT_TRUE(Exported(spans, TExportFormat::efCsv).Notes.empty());
}

// A caption that Markdown would read as a heading, a list item or a numbered item (digits then .
// or )) gets a backslash before that marker. "2024年" has no such marker and is written as it is.
// The substr up to the first blank line keeps only the caption's line.
TEST(ExportWriters, MarkdownCaptionsNeverStartABlock) {
    const std::pair<const char*, const char*> cases[] = {
        {"# 売上", "\\# 売上"},         {"- 注", "\\- 注"},   {"+1", "\\+1"},
        {"2024. 売上", "2024\\. 売上"}, {"3) 表", "3\\) 表"}, {"2024年", "2024年"},
    };
    for (const auto& [caption, written] : cases) {
        SCOPED_TRACE(caption);
        const std::string bytes =
            Exported({{rkCaption, {std::string("<td>") + caption}}, {rkTbody, {"<td>x"}}},
                     TExportFormat::efMarkdown)
                .Bytes;
        EXPECT_EQ(bytes.substr(0, bytes.find("\n\n")), written);
    }
}

// A caption row between two body rows starts a second table. CSV separates the tables with an
// empty line and JSON puts them in an outer array. Neither of those formats writes the caption T,
// while Markdown writes it between the tables.
TEST(ExportWriters, SeveralTablesStayApart) {
    const std::vector<THandRow> rows = {
        {rkTbody, {"<td>1"}}, {rkCaption, {"<td>T"}}, {rkTbody, {"<td>2"}}};
    EXPECT_EQ(Exported(rows, TExportFormat::efCsv).Bytes, "1\r\n\r\n2\r\n");
    EXPECT_EQ(Exported(rows, TExportFormat::efJson).Bytes,
              "[\n[\n  [\"1\"]\n],\n[\n  [\"2\"]\n]\n]\n");
    EXPECT_EQ(Exported(rows, TExportFormat::efMarkdown).Bytes,
              "|  |\n| --- |\n| 1 |\n\nT\n\n|  |\n| --- |\n| 2 |\n");
}

// The checker follows the JSON number grammar. Numbers have an optional minus, no leading zero
// before more digits, and at least one digit after a point or an exponent. A plus sign, spaces,
// group separators, an empty text and NaN are all rejected.
TEST(ExportWriters, JsonNumbersFollowTheGrammar) {
    struct TNumberCase {
        const char* Text;
        bool Number;
    };
    const TNumberCase cases[] = {{"0", true},   {"-0.5", true},   {"12e-3", true}, {"", false},
                                 {"-", false},  {"01", false},    {"1e", false},   {".5", false},
                                 {"+1", false}, {"1,000", false}, {" 1", false},   {"NaN", false}};
    for (const TNumberCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TJsonWriter::IsJsonNumber(c.Text), c.Number);
    }
}

// Worked case: column 1 joins "A" and "a" into "A / a". Column 2's upper text " " counts as blank,
// so only "b" is left. Column 3 has only "C" because the lower row is shorter. Column 4 has no
// head text and gives "".
TEST(ExportWriters, PlainColumnKeysJoinTheHeadDownwards) {
    EXPECT_EQ(PlainColumnKeys({{"A", " ", "C"}, {"a", "b"}}, 4),
              (std::vector<std::string>{"A / a", "b", "C", ""}));
}

// A stream that takes nothing: the writer says so at the end.
class TRefusingStream final : public TStream {
public:
    // Every write is refused, so even the first row's bytes fail to reach the stream.
    bool Write(std::string_view) override { return false; }
};

// None of the earlier calls' results are checked. The test only requires that the failed writes
// are reported by Finish.
TEST(ExportWriters, ARefusingStreamFailsTheRun) {
    TRefusingStream stream;
    const auto writer = MakeExportWriter(TExportFormat::efCsv, {}, stream);
    writer->BeginTable({});
    const TExportSlot slot{.Text = "x"};
    writer->Row({TExportRowPart::epBody, std::span(&slot, 1)});
    writer->EndTable();
    EXPECT_FALSE(writer->Finish());
}

}  // namespace

namespace {

// The bytes a writer of format gives for one body row of texts, the texts lying in a buffer
// with room after each, read ahead or not.
std::string RowBytes(TExportFormat format, const std::vector<std::string>& texts, bool readAhead) {
    // held owns the texts and slots only views them, so held must outlive every writer call below.
    std::vector<std::string> held;
    std::vector<TExportSlot> slots;
    held.reserve(texts.size());
    for (const std::string& text : texts) {
        // Each text is followed by kExportReadAhead quote characters. A writer that reads a whole
        // block past the text's end then stays inside the buffer. It also meets quotes, which CSV
        // would have to escape if it counted them as part of the text.
        held.push_back(text + std::string(kExportReadAhead, '"'));
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Views are taken only after every push_back into held is done, so no later insertion can
        // move the strings under them. Each view covers just the text's own length.
        slots.push_back({.Text = std::string_view(held[i]).substr(0, texts[i].size())});
    }
    TMemoryStream stream;
    const auto writer = MakeExportWriter(format, {}, stream);
    TExportTableInfo info;
    // The column count given in BeginTable matches the number of slots in the row.
    info.Columns = static_cast<int>(texts.size());
    writer->BeginTable(info);
    // The third member chooses whether the writer may read each slot's text in blocks past its
    // end.
    writer->Row({TExportRowPart::epBody, slots, readAhead});
    writer->EndTable();
    EXPECT_TRUE(writer->Finish());
    return stream.TakeData();
}

}  // namespace

// Texts read in blocks give the bytes of texts read byte by byte, whichever byte of a block the
// character to quote or escape falls on, and with the bytes after the text (quotes here)
// never taken for its own.
TEST(ExportWriters, TextsReadAheadGiveTheSameBytes) {
    // The characters cover what CSV and TSV quote and what Markdown escapes, with 'x' as a plain
    // control. Lengths sit just below, at and just above 16 and 32.
    for (const char special : std::string_view(",\"\n\r\t|*\\<&x(^`~")) {
        for (std::size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 40}) {
            // For length 0 the loop still runs once. Since at is not below length, the empty text
            // stays empty.
            for (std::size_t at = 0; at < std::max<std::size_t>(length, 1); ++at) {
                std::string text(length, 'a');
                if (at < length) {
                    text[at] = special;
                }
                SCOPED_TRACE(testing::PrintToString(text));
                // The same text appears twice, so it is checked both before another slot and at
                // the end of the row.
                const std::vector<std::string> texts = {text, "b", text};
                for (const TExportFormat format :
                     {TExportFormat::efCsv, TExportFormat::efTsv, TExportFormat::efMarkdown}) {
                    EXPECT_EQ(RowBytes(format, texts, true), RowBytes(format, texts, false));
                }
            }
        }
    }
}
