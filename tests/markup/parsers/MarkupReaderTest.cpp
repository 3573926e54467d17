/*
 * Reads tables from markup and checks the result through two plain-text views. Dump writes each
 * row as its role caption followed by its cells with their marks, and Places writes each left-out
 * item as table,row,col and what it was. Fixture pages go through ParseMarkup and then
 * ReadMarkupTree, while inline snippets go through ReadMarkup with the text that marks an empty
 * cell. Further tests check that oversized tables throw ETableTooLarge, that control characters
 * round-trip through TMarkupWriter, and how LeftOutMessage formats its list.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Errors.h"
#include "MarkupOutput.h"
#include "MarkupParser.h"
#include "TableDocument.h"

namespace {

// One line per row: the role caption, then each cell's text with its markup in braces
// (th, em, the link, the attribute lines) and its cover ('>' from the left, 'v' from above).
std::vector<std::string> Dump(const TTableContent& content) {
    std::vector<std::string> lines;
    for (const TTableRowContent& row : content.Rows) {
        // Body rows have an empty caption, so their lines begin directly with "|" (for example
        // "|1").
        std::string line(TTableModel::RowKindCaption(row.Kind, row.ElementName));
        for (std::size_t c = 0; c < row.Cells.size(); ++c) {
            const TTableCell& cell = row.Cells[c];
            line += "|";
            for (char ch : row.Texts[c]) {
                // A line break is written as a backslash and an n, so each row stays on one line.
                line += ch == '\n' ? std::string("\\n") : std::string(1, ch);
            }
            std::string marks;
            // Each mark is added with a leading space, in the fixed order th, em, link, cover,
            // then attributes.
            marks += cell.Th ? " th" : "";
            marks += cell.Em ? " em" : "";
            marks += cell.Href.empty() ? "" : " a=" + cell.Href;
            marks += cell.Cover == TCellCover::ccLeft    ? " >"
                     : cell.Cover == TCellCover::ccAbove ? " v"
                                                         : "";
            for (const std::string& attribute : cell.Attributes) {
                marks += " " + attribute;
            }
            if (!marks.empty()) {
                // substr(1) drops the first mark's leading space. A cell with no marks gets no
                // braces at all, as in "|a|b".
                line += "{" + marks.substr(1) + "}";
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// Table 0 is used for items found outside any table, for example "0,5,0" for stray text.
std::vector<std::string> Places(const std::vector<TMarkupLeftOut>& leftOut) {
    std::vector<std::string> places;
    for (const TMarkupLeftOut& item : leftOut) {
        places.push_back(std::to_string(item.Table) + "," + std::to_string(item.Row) + "," +
                         std::to_string(item.Col) + " " + item.What);
    }
    return places;
}

// Binary mode passes line ends and non-UTF-8 bytes, such as Shift_JIS pages, to the parser
// unchanged. A missing file reads as an empty string.
std::string FixtureBytes(const std::string& name) {
    std::ifstream file(std::string(QUILLET_TEST_DATA) + "/markup/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

struct ForeignCase {
    const char* file;
    TMarkupSyntax syntax;
    std::vector<std::string> rows;
    std::vector<std::string> leftOut;
};

// The expected syntax shows that a well-formed page is read as XML and anything else as HTML.
TEST(MarkupReaderTest, ReadsTablesFromOtherPrograms) {
    const ForeignCase cases[] = {
        // LibreOffice Calc: unquoted spans, no tbody, bold headings, column widths.
        {"calc.html",
         TMarkupSyntax::msHtml,
         {"|品名{height=17 align=left}|数量{align=left}|単価{align=left}",
          "|ペン{height=17 align=left}|3{align=right sdval=3 sdnum=1041;}|"
          "100{align=right sdval=100 sdnum=1041;}",
          "|合計{colspan=2 height=17 align=left}|→{>}|300{align=right sdval=300 sdnum=1041;}"},
         {"1,1,0 <table> の属性 cellspacing", "1,1,0 <table> の属性 border",
          "1,1,0 <colgroup>（表の中）", "1,1,0 <colgroup>（表の中）",
          "1,1,1 <b>（文字だけ読み込みました）", "1,1,2 <b>（文字だけ読み込みました）",
          "1,1,3 <b>（文字だけ読み込みました）"}},
        // pandoc: well-formed, so read as XML; classes on the rows, code in a cell.
        {"pandoc.html",
         TMarkupSyntax::msXml,
         {"caption|Demonstration of simple table syntax.|",
          "thead|Right{th style=text-align: right;}|Left{th style=text-align: left;}",
          "|12{style=text-align: right;}|12{style=text-align: left;}",
          "|123{style=text-align: right;}|x & y{style=text-align: left;}"},
         {"1,2,0 <tr> の属性 class", "1,3,0 <tr> の属性 class", "1,4,0 <tr> の属性 class",
          "1,4,2 <code>（文字だけ読み込みました）"}},
        // A browser's clipboard: header lines, fragment comments, <br>, &nbsp;, strong.
        {"fragment.html",
         TMarkupSyntax::msHtml,
         {"|東京\\n本社|リンク{a=https://example.com/a?x=1&y=2}", "|強調{em}|\u00A0"},
         {"1,1,0 <table> の属性 style", "1,2,1 <strong>（文字だけ読み込みました）"}},
        // Shift_JIS named by a meta charset; unclosed cells and rows.
        {"sjis.html", TMarkupSyntax::msHtml, {"p|売上表|", "|月{th}|金額", "|４月|１２０"}, {}},
        {"utf8-meta.html", TMarkupSyntax::msHtml, {"|売上 & 利益"}, {}},
        // Overlapping spans, a table in a cell, a wrapping div, text outside any table.
        {"malformed.html",
         TMarkupSyntax::msHtml,
         {"|a|b\\n{rowspan=3}|", "|c|↓{v}|d\\n", "|e\\n|↓{v}|", "thead|x||"},
         {"1,1,0 <table> の属性 border", "1,3,1 重なった結合（1 列 × 1 行に縮めました）",
          "0,4,0 <div> の囲み（中の表は読み込みました）",
          "2,4,0 前の表との区切り（1 行目を thead にして分けました）", "2,4,1 入れ子の表",
          "0,5,0 表の外の文字「stray」"}},
    };
    for (const ForeignCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = FixtureBytes(c.file);
        // ASSERT_FALSE returns from the whole test function, so one missing fixture also skips
        // every case after it.
        ASSERT_FALSE(bytes.empty());
        const TParsedMarkup parsed = ParseMarkup(bytes);
        EXPECT_EQ(parsed.Syntax, c.syntax);
        // " " is passed as the empty-cell text. In the snippets, a "-" filler reads back as an
        // empty cell, while a cell holding only a blank keeps it.
        const TMarkupReadResult read = ReadMarkupTree(parsed.DocumentElement, " ");
        EXPECT_EQ(Dump(read.Content), c.rows);
        EXPECT_EQ(Places(read.LeftOut), c.leftOut);
    }
}

struct SnippetCase {
    const char* name;
    const char* markup;
    const char* emptyCells;
    std::vector<std::string> rows;
    std::vector<std::string> leftOut;
};

// Worked case: rowspan 3 on the first of only two body rows is cut to 2 and reported at row 2,
// column 1. The foot written before the body is read back first.
TEST(MarkupReaderTest, InvertsEachPartOfTheBuilderOutput) {
    const SnippetCase cases[] = {
        {"FillerReadsAsEmptyButOtherBlanksStay",
         "<body><table><tbody><tr><td>-</td><td> </td><td></td></tr></tbody></table></body>",
         "-",
         {"|| |"},
         {}},
        {"AttributeValuesKeepTabsAndLineEnds",
         "<body><table><tr><td title=\"a&#x9;b&#xA;c&#xD;\" class=\"x\">t</td></tr></table></body>",
         " ",
         {"|t{title=a\tb\nc\r class=x}"},
         {}},
        {"SummaryCaptionAndGroupsInOneTable",
         "<body><table summary=\"s t\"><caption id=\"c\">Cap</caption><thead><tr><th>h</th></tr>"
         "</thead><tfoot><tr><td>f</td></tr></tfoot><tbody><tr><td>b</td></tr></tbody></table>"
         "</body>",
         " ",
         {"@summary|s t", "caption|Cap{id=c}", "thead|h{th}", "tfoot|f", "|b"},
         {}},
        // A foot placed before two bodies came from rows body, foot, body.
        {"FootBeforeTwoBodies",
         "<body><table><tfoot><tr><td>f</td></tr></tfoot><tbody><tr><td>1</td></tr></tbody>"
         "<tbody><tr><td>2</td></tr></tbody></table></body>",
         " ",
         {"|1", "tfoot|f", "|2"},
         {}},
        {"TwoBodiesWithoutFootJoin",
         "<body><table><tbody><tr><td>1</td></tr></tbody><tbody><tr><td>2</td></tr></tbody>"
         "</table></body>",
         " ",
         {"|1", "|2"},
         {"1,2,0 行グループの区切り（前のグループに続けました）"}},
        {"SpansBecomeAnchorAndCoveredCells",
         "<body><table><tr><td colspan=\"2\" rowspan=\"2\" class=\"k\">A</td><td>b</td></tr>"
         "<tr><td>c</td></tr></table></body>",
         " ",
         {"|A{colspan=2 rowspan=2 class=k}|→{>}|b", "|↓{v}|→{>}|c"},
         {}},
        {"RowSpanEndsWithItsGroup",
         "<body><table><tbody><tr><td rowspan=\"3\">a</td></tr><tr></tr></tbody>"
         "<tfoot><tr><td>f</td></tr></tfoot></table></body>",
         " ",
         {"tfoot|f", "|a{rowspan=2}", "|↓{v}"},
         {"1,2,1 rowspan=\"3\"（2 として読み込みました）"}},
        {"BadSpanValuesAreDropped",
         "<body><table><tr><td colspan=\"x\">a</td><td colspan=\"0\">b</td></tr></table></body>",
         " ",
         {"|a|b"},
         {"1,1,1 colspan=\"x\"（1 として読み込みました）",
          "1,1,2 colspan=\"0\"（1 として読み込みました）"}},
        {"OneEmAndOneLinkPerCell",
         "<body><table><tr><td><em><a href=\"u\" target=\"_top\">x</a></em><em>y</em><a>z</a>"
         "</td></tr></table></body>",
         " ",
         {"|xyz{em a=u}"},
         {"1,1,1 <a> の属性 target", "1,1,1 <em>（文字だけ読み込みました）",
          "1,1,1 <a>（文字だけ読み込みました）"}},
        {"BlockElementsKeepNameCaseAndAttributes",
         "<body><myNote class=\"n\" Class=\"m\">one<br/>two</myNote><table><tr><td>t</td></tr>"
         "</table></body>",
         " ",
         {"myNote|one\\ntwo{class=n}|{Class=m}", "|t|"},
         {}},
        {"RowAndGroupAttributesAreNamed",
         "<body><table><tbody id=\"g\"><tr class=\"r\"><td>a</td>x</tr></tbody></table></body>",
         " ",
         {"|a"},
         {"1,1,0 <tbody> の属性 id", "1,1,0 <tr> の属性 class", "1,1,0 行の中の 文字"}},
        {"EmptyTableIsABlockOfThatName",
         "<body><p>a</p><table></table></body>",
         " ",
         {"p|a", "table|"},
         {}},
        // Rows standing in the table (a basic table) after a table of them: the first row
        // becomes a head row so that the tables stay apart.
        {"BasicTablesStayApart",
         "<body><table><tr><td>1</td></tr></table><table><tr><td>2</td></tr><tr><td>3</td></tr>"
         "</table></body>",
         " ",
         {"|1", "thead|2", "|3"},
         {}},
        {"SecondCaptionWithoutSummary",
         "<body><table><caption>a</caption><caption>b</caption></table></body>",
         " ",
         {"caption|a"},
         {"1,1,0 2 つ目の <caption>「b」"}},
        {"TwoCaptionsAroundASummary",
         "<body><table summary=\"s\"><caption>a</caption><caption>b</caption></table></body>",
         " ",
         {"caption|a", "@summary|s", "caption|b"},
         {}},
        {"HtmlDocumentBodyOnly",
         "<html><head><title>t</title></head><body><table><tr><td>x</td></tr></table></body></"
         "html>",
         " ",
         {"|x"},
         {}},
    };
    for (const SnippetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TMarkupReadResult read = ReadMarkup(c.markup, c.emptyCells);
        EXPECT_EQ(Dump(read.Content), c.rows);
        EXPECT_EQ(Places(read.LeftOut), c.leftOut);
        // Every row has exactly ColCount cells and texts. Short rows and rows shortened by spans
        // are therefore padded to the full width.
        for (const TTableRowContent& row : read.Content.Rows) {
            EXPECT_EQ(static_cast<int>(row.Cells.size()), read.Content.ColCount);
            EXPECT_EQ(static_cast<int>(row.Texts.size()), read.Content.ColCount);
        }
    }
}

TEST(MarkupReaderTest, RefusesTablesTheModelCannotHold) {
    std::string rows;
    // The loop runs from 0 to kRowCapacity inclusive, which makes one row more than the model can
    // hold.
    for (int r = 0; r <= TTableModel::kRowCapacity; ++r) {
        rows += "<tr><td>x</td></tr>";
    }
    EXPECT_THROW(ReadMarkup("<table>" + rows + "</table>", " "), ETableTooLarge);
    std::string wide = "<table><tr>";
    for (int c = 0; c < 40; ++c) {
        wide += "<td colspan=\"1000\">x</td>";
    }
    // 40 cells with colspan 1000 make the row 40000 columns wide. rows.substr(0, 30 * 19) takes
    // exactly 30 whole rows, since each row string is 19 characters long. The throw therefore
    // comes from the width, not from the row count.
    EXPECT_THROW(ReadMarkup(wide + "</tr>" + rows.substr(0, 30 * 19) + "</table>", " "),
                 ETableTooLarge);
}

// Control characters XML does not allow, in a cell's text, still come back as they were.
// XML allows no control characters: the writers put U+FFFD in their place, and what is read
// back writes the same bytes again.
TEST(MarkupReaderTest, ControlCharactersComeBackAsReplacementCharacters) {
    TTableContent content;
    content.ColCount = 2;
    // The literal is split after "a\x01" because a hex escape would otherwise also consume the b,
    // giving \x01b.
    content.Rows.push_back({TRowKind::rkTbody,
                            "",
                            {"a\x01"
                             "b",
                             "\x1F<c>"},
                            {{}, {}}});
    // A control character is also placed in an attribute value, so attributes are checked as well
    // as texts.
    content.Rows[0].Cells[1].Attributes = {"Title=\x02"};
    TTableDocument doc;
    doc.LoadContent(content);
    TMarkupWriter writer;
    const std::string markup = writer.MarkupBytes(doc, {});
    const TParsedMarkup parsed = ParseMarkup(markup);
    // The writer's own output must be well formed enough to be read as XML.
    EXPECT_EQ(parsed.Syntax, TMarkupSyntax::msXml);
    const TMarkupReadResult read = ReadMarkupTree(parsed.DocumentElement, " ");
    // Each control character comes back as EF BF BD, the UTF-8 encoding of U+FFFD, both in the
    // text and in the attribute.
    EXPECT_EQ(Dump(read.Content),
              (std::vector<std::string>{"|a\xEF\xBF\xBD"
                                        "b|\xEF\xBF\xBD<c>{Title=\xEF\xBF\xBD}"}));
    TTableDocument reopened;
    reopened.LoadContent(read.Content);
    // Writing the content that was read back must give the same bytes as the first write.
    EXPECT_EQ(writer.MarkupBytes(reopened, {}), markup);
}

TEST(MarkupReaderTest, OneMessageListsThePlacesAndCountsTheRest) {
    const std::vector<TMarkupLeftOut> leftOut = {
        {1, 2, 3, "<b>"}, {0, 4, 0, "表の外の文字「x」"}, {2, 5, 0, "<tr> の属性 class"}};
    // An empty list gives an empty message.
    EXPECT_EQ(LeftOutMessage({}), "");
    // With a limit of 2, only the first two places are listed and the rest are counted on a last
    // line. Table 0 is shown as outside the table and is given a row but no column.
    EXPECT_EQ(LeftOutMessage(leftOut, 2),
              "表に入れられないため、次のものは読み込みませんでした。\n"
              "表 1、2 行、3 列: <b>\n"
              "表の外、4 行: 表の外の文字「x」\n"
              "ほか 1 件\n");
}

}  // namespace
