/*
 * Tests the markup reader by turning each read result into plain lines and comparing them with
 * expected vectors. Bytes come from fixture files or literal strings and pass through ParseMarkup,
 * where the tests check the detected syntax and origin. They then go through ReadParsedMarkup or
 * ReadMarkup, and Dump, Places and Counts flatten the rows, left-out notes and dropped-attribute
 * tallies into strings. Other tests check LeftOutMessage's wording, the size ceiling's exception,
 * and a write–read–write round trip through TMarkupWriter that must reproduce the same bytes.
 */
#include <gmock/gmock.h>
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
    // Builds one string per row so a whole table compares as a vector, e.g. a head row with one
    // header cell "h" dumps as "thead|h{th}".
    std::vector<std::string> lines;
    for (const TTableRowContent& row : content.Rows) {
        // The caption prefix comes from the model: in the expectations a plain body row shows
        // nothing before the first bar, a new body group "+tbody" and a summary "@summary".
        std::string line = TTableModel::RowCaption(row.Kind, row.ElementName, row.NewGroup);
        // Texts is indexed with the cell index, so this relies on each row holding as many texts
        // as cells; the snippet test asserts both equal ColCount.
        for (std::size_t c = 0; c < row.Cells.size(); ++c) {
            const TTableCell& cell = row.Cells[c];
            line += "|";
            // Only line feeds are escaped, as the two characters backslash and n, so expectations
            // can write "\\n"; tabs and other bytes stay raw, as in the "|\t" cell of the
            // own-markup test.
            for (char ch : row.Texts[c]) {
                line += ch == '\n' ? std::string("\\n") : std::string(1, ch);
            }
            // Each mark starts with a blank, so the first blank can be cut off later and the marks
            // joined, e.g. " th em" becomes "{th em}".
            std::string marks;
            marks += cell.Th ? " th" : "";
            marks += cell.Em ? " em" : "";
            marks += cell.Href().empty() ? "" : " a=" + cell.Href();
            // Covered cells get '>' when covered from the left and 'v' when covered from above; an
            // uncovered cell adds no mark.
            marks += cell.Cover == TCellCover::ccLeft    ? " >"
                     : cell.Cover == TCellCover::ccAbove ? " v"
                                                         : "";
            // Attribute lines are appended as the cell stores them, e.g. "colspan=2" or
            // "style=color:red", in the cell's own order.
            for (const std::string& attribute : cell.Attributes()) {
                marks += " " + attribute;
            }
            // A cell with no marks gets no braces at all, so a bare cell reads just "|a".
            if (!marks.empty()) {
                line += "{" + marks.substr(1) + "}";
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// Formats each note as "table,row,column what". In the expectations, table 0 marks text outside
// any table and column 0 a note about the whole row.
std::vector<std::string> Places(const std::vector<TMarkupLeftOut>& leftOut) {
    std::vector<std::string> places;
    for (const TMarkupLeftOut& item : leftOut) {
        places.push_back(std::to_string(item.Table) + "," + std::to_string(item.Row) + "," +
                         std::to_string(item.Col) + " " + item.What);
    }
    return places;
}

// Reads the fixture in binary mode so Shift_JIS bytes and the source's line ends reach the parser
// untouched; an unreadable file leaves the string empty, which the caller asserts against.
std::string FixtureBytes(const std::string& name) {
    std::ifstream file(std::string(QUILLET_TEST_DATA) + "/markup/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// One "name count" line per dropped kind, in the reader's order, e.g. "style 6" or "<style> 1".
std::vector<std::string> Counts(const std::vector<TDroppedCount>& counts) {
    std::vector<std::string> lines;
    for (const TDroppedCount& count : counts) {
        lines.push_back(count.Name + " " + std::to_string(count.Count));
    }
    return lines;
}

// A style element is told apart from script: it is listed under the style sheets.
void ExpectScriptAndStyles(const TMarkupReadResult& read, const std::vector<std::string>& dropped) {
    // Expected entries beginning with "<style>" are compared with the style-sheet list and all
    // others with the script list, so each case writes both in one vector and keeps their order.
    std::vector<std::string> script;
    std::vector<std::string> styles;
    for (const std::string& entry : dropped) {
        (entry.starts_with("<style>") ? styles : script).push_back(entry);
    }
    EXPECT_EQ(Counts(read.Script), script);
    EXPECT_EQ(Counts(read.Styles), styles);
}

// One fixture read: the file, the syntax ParseMarkup must detect, whether presentation attributes
// are kept, and the expected dumped rows, left-out places, presentation tallies and script or
// style entries.
struct ForeignCase {
    const char* file;
    TMarkupSyntax syntax;
    bool keepPresentation;
    std::vector<std::string> rows;
    std::vector<std::string> leftOut;
    std::vector<std::string> presentation;
    std::vector<std::string> script;
};

// Calc's page appears twice, cleaned and kept. When kept, align, height, sdval and sdnum move into
// the cells' braces and the tallies empty, while cellspacing, border and the colgroups become
// left-out notes instead.
TEST(MarkupReaderTest, ReadsTablesFromOtherPrograms) {
    const ForeignCase cases[] = {
        // LibreOffice Calc: unquoted spans, no tbody, bold headings, column widths, numbers in
        // sdval and sdnum, a style sheet in the head.
        {"calc.html",
         TMarkupSyntax::msHtml,
         false,
         {"|品名|数量|単価", "|ペン|3|100", "|合計{colspan=2}|→{>}|300"},
         {"1,1,1 <b>（文字だけ読み込みました）", "1,1,2 <b>（文字だけ読み込みました）",
          "1,1,3 <b>（文字だけ読み込みました）"},
         {"cellspacing 1", "border 1", "<colgroup> 2", "height 3", "align 8", "sdval 3",
          "sdnum 3"},
         {"<style> 1"}},
        {"calc.html",
         TMarkupSyntax::msHtml,
         true,
         {"|品名{height=17 align=left}|数量{align=left}|単価{align=left}",
          "|ペン{height=17 align=left}|3{align=right sdval=3 sdnum=1041;}|"
          "100{align=right sdval=100 sdnum=1041;}",
          "|合計{colspan=2 height=17 align=left}|→{>}|300{align=right sdval=300 sdnum=1041;}"},
         {"1,1,0 <table> の属性 cellspacing", "1,1,0 <table> の属性 border",
          "1,1,0 <colgroup>（表の中）", "1,1,0 <colgroup>（表の中）",
          "1,1,1 <b>（文字だけ読み込みました）", "1,1,2 <b>（文字だけ読み込みました）",
          "1,1,3 <b>（文字だけ読み込みました）"},
         {},
         {"<style> 1"}},
        // pandoc: well-formed, so read as XML, yet not Quillet's: classes on the rows (the
        // user's own, kept and noted), alignment in styles, code in a cell.
        {"pandoc.html",
         TMarkupSyntax::msXml,
         false,
         {"caption|Demonstration of simple table syntax.|", "thead|Right{th}|Left{th}",
          "|12|12", "|123|x & y"},
         {"1,2,0 <tr> の属性 class", "1,3,0 <tr> の属性 class", "1,4,0 <tr> の属性 class",
          "1,4,2 <code>（文字だけ読み込みました）"},
         {"style 6"},
         {}},
        {"pandoc.html",
         TMarkupSyntax::msXml,
         true,
         {"caption|Demonstration of simple table syntax.|",
          "thead|Right{th style=text-align: right;}|Left{th style=text-align: left;}",
          "|12{style=text-align: right;}|12{style=text-align: left;}",
          "|123{style=text-align: right;}|x & y{style=text-align: left;}"},
         {"1,2,0 <tr> の属性 class", "1,3,0 <tr> の属性 class", "1,4,0 <tr> の属性 class",
          "1,4,2 <code>（文字だけ読み込みました）"},
         {},
         {}},
        // A browser's clipboard: header lines, fragment comments, <br>, &nbsp;, strong.
        {"fragment.html",
         TMarkupSyntax::msHtml,
         false,
         {"|東京\\n本社|リンク{a=https://example.com/a?x=1&y=2}", "|強調{em}|\u00A0"},
         {"1,2,1 <strong>（文字だけ読み込みました）"},
         {"style 1"},
         {}},
        // Shift_JIS named by a meta charset; unclosed cells and rows.
        {"sjis.html", TMarkupSyntax::msHtml, false, {"p|売上表|", "|月{th}|金額", "|４月|１２０"},
         {}, {}, {}},
        {"utf8-meta.html", TMarkupSyntax::msHtml, false, {"|売上 & 利益"}, {}, {}, {}},
        // Overlapping spans, a table in a cell (its text read row by row), a wrapping div, text
        // outside any table; the line ends of the source are white space.
        {"malformed.html",
         TMarkupSyntax::msHtml,
         false,
         {"|a|b{rowspan=3}|", "|c|↓{v}|d", "|e|↓{v}|", "thead|x\\ninner||"},
         {"1,3,1 重なった結合（1 列 × 1 行に縮めました）",
          "0,4,0 <div> の囲み（中の表は読み込みました）",
          "2,4,0 前の表との区切り（1 行目を thead にして分けました）",
          "2,4,1 入れ子の表（文字だけ読み込みました）", "0,5,0 表の外の文字「stray」"},
         {"border 1"},
         {}},
    };
    // Each case reads the file's bytes afresh; the trace names the file and the mode, so a failure
    // says which of the paired reads broke.
    for (const ForeignCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.keepPresentation ? " kept" : " cleaned"));
        const std::string bytes = FixtureBytes(c.file);
        ASSERT_FALSE(bytes.empty());
        const TParsedMarkup parsed = ParseMarkup(bytes);
        // The syntax check is what tells the pandoc fixture, well-formed enough for XML, apart
        // from the HTML ones.
        EXPECT_EQ(parsed.Syntax, c.syntax);
        // Each fixture here must count as foreign; own markup would skip the cleaning this test
        // measures.
        EXPECT_EQ(OriginOf(parsed), TMarkupOrigin::moForeign);
        // The options give the empty-cell text first, as ReadMarkup's second argument does, then
        // whether presentation attributes are kept.
        const TMarkupReadResult read = ReadParsedMarkup(parsed, {" ", c.keepPresentation});
        EXPECT_EQ(Dump(read.Content), c.rows);
        EXPECT_EQ(Places(read.LeftOut), c.leftOut);
        EXPECT_EQ(Counts(read.Presentation), c.presentation);
        ExpectScriptAndStyles(read, c.script);
    }
}

// emptyCells is the text that stands for an empty cell: with "-", a cell holding just "-" reads as
// "" while " " and "" stay, giving "|| |".
struct SnippetCase {
    const char* name;
    const char* markup;
    const char* emptyCells;
    std::vector<std::string> rows;
    std::vector<std::string> leftOut;
};

// Every snippet is read with its own empty-cell text, then each row is checked for exactly
// ColCount cells and texts. The block row "myNote" and the table row "|t|" therefore both have two
// columns.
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
         {"|1", "tfoot|f", "+tbody|2"},
         {}},
        {"TwoBodiesStayApart",
         "<body><table><tbody><tr><td>1</td></tr></tbody><tbody><tr><td>2</td></tr></tbody>"
         "</table></body>",
         " ",
         {"|1", "+tbody|2"},
         {}},
        {"DetailsInTheCaptionAreTheSummary",
         "<body><table><caption>T<details><summary>表の説明</summary><p>s &amp; t</p></details>"
         "</caption><tbody><tr><td>1</td></tr></tbody></table></body>",
         " ",
         {"@summary|s & t", "caption|T", "|1"},
         {}},
        {"DetailsAloneInTheCaption",
         "<body><table><caption><details><summary>Notes</summary><p>n</p></details></caption>"
         "<tr><td>1</td></tr></table></body>",
         " ",
         {"@summary|n", "|1"},
         {"1,1,0 <details> の <summary>「Notes」"}},
        {"TwoHeadsJoin",
         "<body><table><thead><tr><td>1</td></tr></thead><thead><tr><td>2</td></tr></thead>"
         "</table></body>",
         " ",
         {"thead|1", "thead|2"},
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
         {"1,1,1 <em>（文字だけ読み込みました）",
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
    // The trace carries the case name, since the expected vectors alone do not say which snippet
    // failed.
    for (const SnippetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TMarkupReadResult read = ReadMarkup(c.markup, c.emptyCells);
        EXPECT_EQ(Dump(read.Content), c.rows);
        EXPECT_EQ(Places(read.LeftOut), c.leftOut);
        for (const TTableRowContent& row : read.Content.Rows) {
            // Rows shorter than the widest one must be padded, not left short: Dump would index
            // past Texts otherwise.
            EXPECT_EQ(static_cast<int>(row.Cells.size()), read.Content.ColCount);
            EXPECT_EQ(static_cast<int>(row.Texts.size()), read.Content.ColCount);
        }
    }
}

// A foreign snippet, whether presentation is kept, the expected rows, the presentation tallies and
// the script or style entries.
struct BrowserCase {
    const char* name;
    const char* markup;
    bool keepPresentation;
    std::vector<std::string> rows;
    std::vector<std::string> presentation;
    std::vector<std::string> script;
};

// Other programs' markup, each cell as a browser shows it, with what was cleaned away.
TEST(MarkupReaderTest, ReadsForeignCellsAsABrowserShowsThem) {
    // White space follows a browser's display: runs collapse to one blank, "<br>" and block
    // elements become line breaks, pre keeps its spacing, and inline elements join with nothing
    // between them.
    const BrowserCase cases[] = {
        {"IndentationCollapses",
         "<table>\n  <tr>\n    <td>\n      東京\n      本社\n    </td>\n    <td> a \t b </td>\n"
         "  </tr>\n</table>",
         false, {"|東京 本社|a b"}, {}, {}},
        {"NoBreakSpacesStay", "<table><tr><td>&nbsp;a&nbsp;&nbsp;b&nbsp;</td></tr></table>", false,
         {"|\u00A0a\u00A0\u00A0b\u00A0"}, {}, {}},
        {"LineBreaksAndTheBlanksAroundThem",
         "<table><tr><td>a <br> b<br/>c</td><td>x<br></td><td><br></td><td><br>y</td></tr></table>",
         false, {"|a\\nb\\nc|x||\\ny"}, {}, {}},
        {"ParagraphsNeverRunTogether",
         "<table><tr><td><p>one</p><p>two</p></td><td><div>a</div>b<ul><li>c</li><li>d</li></ul>"
         "</td></tr></table>",
         false, {"|one\\ntwo|a\\nb\\nc\\nd"}, {}, {}},
        {"PreKeepsItsWhiteSpace",
         "<table><tr><td>x <pre>  a  b\n c</pre> y</td></tr></table>", false,
         {"|x\\n  a  b\\n c\\ny"}, {}, {}},
        {"InlineElementsJoinWithoutBlanks",
         "<table><tr><td><span>1</span><span>2</span> <b>3</b></td></tr></table>", false,
         {"|12 3"}, {}, {}},
        // A spreadsheet's clipboard, as its HTML format describes it: classes and styles on
        // every cell, text running over empty neighbours as an ignored span, a line break kept
        // in the cell.
        {"SpreadsheetClipboard",
         "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head><style>.xl65{}</style>"
         "</head><body><table border=0 width=192 style='border-collapse:collapse'>"
         "<col width=64 span=3><tr height=18><td height=18 class=xl65 width=64></td>"
         "<td class=xl65>2023年</td><td class=\"xl65 note\">2024年</td></tr>"
         "<tr height=18><td colspan=2 style='mso-ignore:colspan'>長い見出しが隣へ</td>"
         "<td align=right x:num>140</td></tr><tr><td>一行目<br style='mso-data-placement:"
         "same-cell'>二行目</td><td></td><td></td></tr></table></body></html>",
         false,
         {"||2023年|2024年{class=note}", "|長い見出しが隣へ||140", "|一行目\\n二行目||"},
         {"border 1", "width 2", "style 2", "<colgroup> 1", "height 3", "class=\"xl…\" 3",
          "align 1", "x:num 1"},
         {"<style> 1"}},
        {"BareRowsAreATable",
         "<html><body><!--StartFragment--><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr>"
         "<!--EndFragment--></body></html>",
         false, {"|a|b", "|c|"}, {}, {}},
        {"ASingleCopiedCellIsOneCell",
         "<html><head><meta charset=\"utf-8\"></head><body><span style=\"font-size:10pt\">"
         "  合計 </span></body></html>",
         false, {"|合計"}, {}, {}},
        {"KeepingPresentationKeepsEverything",
         "<table><tr><td class=\"xl65 note\" style=\"color:red\" align=\"left\" id=\"i\">a</td>"
         "</tr></table>",
         true, {"|a{class=xl65 note style=color:red align=left id=i}"}, {}, {}},
        {"MeaningfulAttributesStay",
         "<table><tr><th scope=\"col\" id=\"h\" abbr=\"A\" lang=\"ja\" dir=\"ltr\" "
         "title=\"t\">h</th><td headers=\"h\" bgcolor=\"red\" valign=\"top\">d</td></tr></table>",
         false, {"|h{th scope=col id=h abbr=A lang=ja dir=ltr title=t}|d{headers=h}"},
         {"bgcolor 1", "valign 1"}, {}},
        {"ScriptNeverComesIn",
         "<script>alert(1)</script><table><tr><td onclick=\"x()\" onmouseover=\"y()\">a"
         "<script>z()</script></td><td><a href=\" JavaScript:alert(1)\">b</a></td>"
         "<td><a href=\"u.html\" onclick=\"w()\">c</a></td></tr></table>",
         true, {"|a|b|c{a=u.html}"}, {},
         {"<script> 2", "onclick 2", "onmouseover 1", "href=\"javascript:…\" 1"}},
    };
    // Origin is asserted before reading because own markup is read as it stands and would not
    // collapse the blanks these cases expect.
    for (const BrowserCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TParsedMarkup parsed = ParseMarkup(c.markup);
        ASSERT_EQ(OriginOf(parsed), TMarkupOrigin::moForeign);
        const TMarkupReadResult read = ReadParsedMarkup(parsed, {" ", c.keepPresentation});
        // HasTable must hold even for bare rows with no table element and for a single copied span
        // with no cells at all.
        EXPECT_TRUE(read.HasTable);
        EXPECT_EQ(Dump(read.Content), c.rows);
        EXPECT_EQ(Counts(read.Presentation), c.presentation);
        ExpectScriptAndStyles(read, c.script);
    }
}

TEST(MarkupReaderTest, DroppedAttributesAreListedOncePerName) {
    // style sits on the row and on both cells, so it is tallied as 3 under one name, and onclick
    // once under script.
    const TMarkupReadResult read = ReadMarkup(
        "<table><tr style=\"a\"><td style=\"b\" onclick=\"c\">1</td><td style=\"d\">2</td></tr>"
        "</table>",
        " ");
    EXPECT_EQ(LeftOutMessage(read),
              "見た目の指定は読み込みませんでした（設定の「HTML の見た目の属性も読み込む」で残せます）。\n"
              "  style: 3 個\n"
              "スクリプトは読み込みませんでした。\n"
              "  onclick: 1 個\n");
}

// The same bytes read two ways show the origin decides between exact reading and browser-like
// reading.
TEST(MarkupReaderTest, OwnMarkupIsReadAsItStands) {
    // Blanks, tabs and line breaks written by the program come back exactly, and nothing of
    // its attributes is cleaned; the same text from elsewhere is read as a browser shows it.
    const std::string own =
        "<body>\n <table>\n  <tbody>\n   <tr><td style=\"color:red\" class=\"xl1\">  a  b"
        "<br />c</td><td>\t</td></tr>\n  </tbody>\n </table>\n</body>\n";
    const TParsedMarkup parsed = ParseMarkup(own);
    EXPECT_EQ(OriginOf(parsed), TMarkupOrigin::moOwn);
    EXPECT_EQ(Dump(ReadParsedMarkup(parsed, {" "}).Content),
              (std::vector<std::string>{"|  a  b\\nc{style=color:red class=xl1}|\t"}));
    // Inserting a line feed right after "<tr>" (find plus the tag's 4 characters) is enough for
    // OriginOf to call the markup foreign. The blanks then collapse to "a b", the tab-only cell
    // becomes empty and the presentation attributes are dropped.
    std::string foreign = own;
    foreign.replace(foreign.find("<tr>") + 4, 0, "\n");
    const TParsedMarkup other = ParseMarkup(foreign);
    EXPECT_EQ(OriginOf(other), TMarkupOrigin::moForeign);
    EXPECT_EQ(Dump(ReadParsedMarkup(other, {" "}).Content),
              (std::vector<std::string>{"|a b\\nc|"}));
}

TEST(MarkupReaderTest, RefusesTablesTheModelCannotHold) {
    // 20 cells of the widest colspan make 20,000 columns; 1,001 rows of them pass the ceiling,
    // whether the wide row comes first or last.
    std::string wide = "<tr>";
    // Twenty cells of colspan 1000 make a row 20,000 columns wide; with the 1,000 narrow rows that
    // is 1,001 rows, which the expected message states.
    for (int c = 0; c < 20; ++c) {
        wide += "<td colspan=\"1000\">x</td>";
    }
    wide += "</tr>";
    std::string narrow;
    for (int r = 0; r < 1'000; ++r) {
        narrow += "<tr><td>x</td></tr>";
    }
    for (const std::string& rows : {wide + narrow, narrow + wide}) {
        // ADD_FAILURE fires only if no exception is thrown; any exception other than
        // ETableTooLarge leaves the test uncaught and so fails it too.
        try {
            ReadMarkup("<table>" + rows + "</table>", " ");
            ADD_FAILURE() << "no exception";
        } catch (const ETableTooLarge& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("1001 行 × 20000 列"));
        }
    }
}

// Control characters XML does not allow, in a cell's text, still come back as they were.
// XML allows no control characters: the writers put U+FFFD in their place, and what is read
// back writes the same bytes again.
TEST(MarkupReaderTest, ControlCharactersComeBackAsReplacementCharacters) {
    // A row built directly: body kind, no element name, two texts and two default cells.
    TTableContent content;
    content.ColCount = 2;
    // The literal is split after "\x01" so that 'b' is not read as part of the hex escape; "\x01b"
    // would be the single byte 0x1B.
    content.Rows.push_back({TRowKind::rkTbody,
                            "",
                            {"a\x01"
                             "b",
                             "\x1F<c>"},
                            {{}, {}}});
    // A control character in an attribute value, so the replacement is checked in attributes as
    // well as in text.
    content.Rows[0].Cells[1].SetAttributes({"Title=\x02"});
    TTableDocument doc;
    doc.LoadContent(content);
    TMarkupWriter writer;
    // Default preferences; the writer's own output must parse as XML and be recognised as own
    // markup.
    const std::string markup = writer.MarkupBytes(doc, {});
    const TParsedMarkup parsed = ParseMarkup(markup);
    EXPECT_EQ(parsed.Syntax, TMarkupSyntax::msXml);
    EXPECT_EQ(OriginOf(parsed), TMarkupOrigin::moOwn);
    const TMarkupReadResult read = ReadParsedMarkup(parsed, {" "});
    // Each control character comes back as U+FFFD (bytes EF BF BD), in text and attribute alike;
    // the split again keeps 'b' out of the escape.
    EXPECT_EQ(Dump(read.Content),
              (std::vector<std::string>{"|a\xEF\xBF\xBD"
                                        "b|\xEF\xBF\xBD<c>{Title=\xEF\xBF\xBD}"}));
    TTableDocument reopened;
    reopened.LoadContent(read.Content);
    // Writing the reopened content must give the very same bytes, so the replacement is stable on
    // a second pass.
    EXPECT_EQ(writer.MarkupBytes(reopened, {}), markup);
}

// Span values as a browser reads them: a sign, blanks before the digits, text after them; a
// rowspan of 0 however written reaches the end of its group; values without digits are 1.
TEST(MarkupReaderTest, SpanValuesAreReadAsABrowserReadsThem) {
    // Each case puts one cell in the first row of a three-row table whose other rows hold b, c and
    // d, e.
    const struct {
        const char* name;
        const char* cell;
        std::vector<std::string> rows;
    } kCases[] = {
        {"+2 columns", "<td colspan=\"+2\">a</td>", {"|a{colspan=2}|→{>}", "|b|c", "|d|e"}},
        {"blank and 2 columns", "<td colspan=\" 2\">a</td>", {"|a{colspan=2}|→{>}", "|b|c", "|d|e"}},
        {"+2 rows", "<td rowspan=\"+2\">a</td><td>x</td>", {"|a{rowspan=2}|x|", "|↓{v}|b|c", "|d|e|"}},
        {"+0 rows", "<td rowspan=\"+0\">a</td><td>x</td>",
         {"|a{rowspan=3}|x|", "|↓{v}|b|c", "|↓{v}|d|e"}},
        {"0 rows", "<td rowspan=\"0\">a</td><td>x</td>", {"|a{rowspan=3}|x|", "|↓{v}|b|c", "|↓{v}|d|e"}},
        {"no digits", "<td colspan=\"x2\">a</td><td>x</td>", {"|a|x", "|b|c", "|d|e"}},
    };
    // "+0" and "0" both stretch the rowspan to 3, the end of the only group, and "x2" has no
    // leading digits, so the colspan is 1.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The page frame is the same for every case, so the dumps differ only by how the first
        // cell's span was read.
        const std::string page = std::string("<table><tr>") + c.cell +
                                 "</tr><tr><td>b</td><td>c</td></tr><tr><td>d</td><td>e</td></tr>"
                                 "</table>";
        const TMarkupReadResult read = ReadMarkup(page, " ");
        EXPECT_EQ(Dump(read.Content), c.rows);
    }
}

// An office page puts the same element in every cell: it is one line, at its first place.
TEST(MarkupReaderTest, OneMessageListsEachKindOnceAndCountsItsPlaces) {
    // Notes with the same text merge into one line at their first place. The three "<p>" notes
    // show as table 1, row 1, column 1 with "2 more places", and table 0 prints as outside the
    // table with only its row.
    const std::vector<TMarkupLeftOut> leftOut = {
        {1, 1, 1, "<p>"}, {1, 1, 2, "<p>"}, {0, 3, 0, "表の外の文字「x」"}, {1, 2, 1, "<p>"}};
    EXPECT_EQ(LeftOutMessage(leftOut),
              "表に入れられないため、次のものは読み込みませんでした。\n"
              "表 1、1 行、1 列: <p>（ほか 2 か所）\n"
              "表の外、3 行: 表の外の文字「x」\n");
}

// LibreOffice's page: its style sheet is named as one, and its cell style class goes with the
// other looks.
TEST(MarkupReaderTest, StyleSheetsAndOfficeClassesAreToldAsWhatTheyAre) {
    // Office class names are tallied under one shortened name, "De…", and removed from the cells;
    // a user's own class in the same attribute, "mine", stays on its cell.
    const TMarkupReadResult read = ReadMarkup(
        "<html><head><style>td{}</style></head><body><table><colgroup span=\"2\"></colgroup>"
        "<tr><td class=\"Default\">1</td><td class=\"Default mine\">2</td></tr></table>"
        "</body></html>",
        " ");
    EXPECT_EQ(LeftOutMessage(read),
              "見た目の指定は読み込みませんでした（設定の「HTML の見た目の属性も読み込む」で残せます）。\n"
              "  <colgroup>: 1 個\n"
              "  class=\"De…\": 2 個\n"
              "スタイルシートは読み込みませんでした。\n"
              "  <style>: 1 個\n");
    EXPECT_EQ(Dump(read.Content), (std::vector<std::string>{"|1|2{class=mine}"}));
}

TEST(MarkupReaderTest, OneMessageListsThePlacesAndCountsTheRest) {
    // An empty list gives an empty message. With a limit of 2, only two notes are listed and the
    // rest become one "1 more" line.
    const std::vector<TMarkupLeftOut> leftOut = {
        {1, 2, 3, "<b>"}, {0, 4, 0, "表の外の文字「x」"}, {2, 5, 0, "<tr> の属性 class"}};
    EXPECT_EQ(LeftOutMessage(std::vector<TMarkupLeftOut>()), "");
    EXPECT_EQ(LeftOutMessage(leftOut, 2),
              "表に入れられないため、次のものは読み込みませんでした。\n"
              "表 1、2 行、3 列: <b>\n"
              "表の外、4 行: 表の外の文字「x」\n"
              "ほか 1 件\n");
}

}  // namespace
