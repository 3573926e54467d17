/*
 * Checks that the markup writer turns a comma-loaded table, with its row roles, cell flags and
 * attributes, into the exact flat markup of tables, captions, row groups and block elements.
 * BuilderFixture holds a document and a hand-edited copy of its content. The first Row, Cell or
 * Text call takes that copy, and Markup loads it back before writing with zero indentation and
 * line feeds removed. Table-driven cases cover how roles split tables and groups, and an
 * exhaustive test matches LayoutTables against the builder for every four-row role sequence. A
 * derived fixture adds merged header rows to check generated id and headers attributes.
 */
#include "MarkupBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AccessibilityCheck.h"
#include "CellMerging.h"
#include "DomException.h"
#include "MarkupOutput.h"
#include "RowRoles.h"
#include "TableDocument.h"
#include "TableLayout.h"

using ::testing::HasSubstr;

namespace {

// A loaded table whose markup is compared on one line: no indentation, line feeds removed.
// The records are set by hand in a copy of the table taken at the first hand edit, which goes
// back into the document as a whole before the markup is taken. Commands on the document come
// before the hand edits.
struct BuilderFixture : ::testing::Test {
    TTableDocument table;
    // The copy that hand edits change; it replaces the document's content only when Markup runs,
    // so until then the document lags behind it.
    TTableContent content;
    // True from the first hand edit until Markup or Load; while true, further edits go to the same
    // copy instead of taking a new one.
    bool edited = false;
    TOutputPreferences preferences;
    TMarkupWriter writer;

    void Load(std::vector<std::string> lines) {
        table.LoadTableText(lines, TDelimiterKind::dkComma);
        // Clearing the flag makes the next edit copy the newly loaded content; otherwise an older
        // copy would be loaded back over it.
        edited = false;
    }
    // Gives rows 1, 2, … the listed roles in order and leaves later rows as they are; every listed
    // row gets the element name p, which a block row is written with.
    void Kinds(const std::vector<TRowKind>& kinds) {
        int r = 1;
        for (TRowKind kind : kinds) {
            Row(r).Kind = kind;
            Row(r).ElementName = "p";
            ++r;
        }
    }
    // Rows count from 1; at() throws std::out_of_range for row 0 or a row past the end.
    TTableRowContent& Row(int row) {
        if (!edited) {
            content = table.Content();
            edited = true;
        }
        return content.Rows.at(row - 1);
    }
    // Column comes first, then row, both counted from 1, the same (col, row) order the document
    // commands below use.
    TTableCell& Cell(int col, int row) { return Row(row).Cells.at(col - 1); }
    std::string& Text(int col, int row) { return Row(row).Texts.at(col - 1); }

    std::string Markup() {
        if (edited) {
            table.LoadContent(content);
            edited = false;
        }
        // A copy, so a test that calls the writer directly still sees the fixture's own indent
        // width.
        TOutputPreferences flat = preferences;
        flat.IndentWidth = 0;
        std::string bytes = writer.MarkupBytes(table, flat);
        std::erase(bytes, '\n');
        EXPECT_TRUE(bytes.starts_with("<body>") && bytes.ends_with("</body>")) << bytes;
        // 6 is the length of "<body>" and 13 that of "<body>" plus "</body>"; for
        // "<body><table></table></body>", 28 bytes, this returns the 15 bytes "<table></table>".
        return bytes.substr(6, bytes.size() - 13);
    }
};

}  // namespace

// The caption row joins its two cells with a blank, the tfoot group is written before the tbody,
// and the empty second cell of the Ink row comes out as a single blank under the default
// preferences.
TEST_F(BuilderFixture, WorkedExample) {
    Load({"Prices,2005", "Item,Yen", "Pen,100", "Ink,", "Sum,150"});
    Kinds({TRowKind::rkCaption, TRowKind::rkThead, TRowKind::rkTbody, TRowKind::rkTbody,
           TRowKind::rkTfoot});
    for (int c = 1; c <= 2; ++c) {
        Cell(c, 2).Th = true;
        Cell(c, 2).SetAttributes({"scope=col"});
    }
    // The emphasis element wraps the link, not the other way round.
    Cell(1, 4).Em = true;
    Cell(1, 4).SetHref("ink.html");
    EXPECT_EQ(Markup(),
              "<table><caption>Prices 2005</caption>"
              "<thead><tr><th scope=\"col\">Item</th><th scope=\"col\">Yen</th></tr></thead>"
              "<tfoot><tr><td>Sum</td><td>150</td></tr></tfoot>"
              "<tbody><tr><td>Pen</td><td>100</td></tr>"
              "<tr><td><em><a href=\"ink.html\">Ink</a></em></td><td> </td></tr></tbody>"
              "</table>");
}

TEST_F(BuilderFixture, RowRolesDecideTablesAndGroups) {
    using enum TRowKind;
    struct Case {
        const char* name;
        std::vector<TRowKind> kinds;
        const char* markup;
        std::vector<std::string> lines = {};  // "1", "2", … when empty
        bool basic = false;
    };
    // Rules these cases pin down: a thead after a tbody or tfoot, a second caption, or a summary
    // after a thead starts a new table; a block row closes the table; a tfoot moves before the
    // first tbody. Consecutive summary rows are joined with nothing between them, each row's cells
    // joined by blanks ("a b" then "c" gives "a bc"), and a summary after a caption replaces the
    // earlier value.
    const Case cases[] = {
        {"AllTbody",
         {rkTbody, rkTbody},
         "<table><tbody><tr><td>1</td></tr><tr><td>2</td></tr></tbody></table>"},
        {"TfootMovesBeforeFirstTbody",
         {rkTbody, rkTfoot, rkTbody},
         "<table><tfoot><tr><td>2</td></tr></tfoot><tbody><tr><td>1</td></tr></tbody>"
         "<tbody><tr><td>3</td></tr></tbody></table>"},
        {"TheadAfterTbodyStartsATable",
         {rkThead, rkTbody, rkThead, rkTbody},
         "<table><thead><tr><td>1</td></tr></thead><tbody><tr><td>2</td></tr></tbody></table>"
         "<table><thead><tr><td>3</td></tr></thead><tbody><tr><td>4</td></tr></tbody></table>"},
        {"TfootThenThead",
         {rkTfoot, rkThead},
         "<table><tfoot><tr><td>1</td></tr></tfoot></table>"
         "<table><thead><tr><td>2</td></tr></thead></table>"},
        {"TheadTfootTbody",
         {rkThead, rkTfoot, rkTbody},
         "<table><thead><tr><td>1</td></tr></thead><tfoot><tr><td>2</td></tr></tfoot>"
         "<tbody><tr><td>3</td></tr></tbody></table>"},
        {"TwoCaptionsTwoTables",
         {rkCaption, rkCaption},
         "<table><caption>1</caption></table><table><caption>2</caption></table>"},
        {"SummaryThenCaption",
         {rkSummary, rkCaption},
         "<table summary=\"1\"><caption>2</caption></table>"},
        {"CaptionThenSummary",
         {rkCaption, rkSummary},
         "<table summary=\"2\"><caption>1</caption></table>"},
        {"SummaryTheadSummary",
         {rkSummary, rkThead, rkSummary},
         "<table summary=\"1\"><thead><tr><td>2</td></tr></thead></table>"
         "<table summary=\"3\"></table>"},
        {"BlockBetweenTbodies",
         {rkTbody, rkBlock, rkTbody},
         "<table><tbody><tr><td>1</td></tr></tbody></table><p>2</p>"
         "<table><tbody><tr><td>3</td></tr></tbody></table>"},
        {"ConsecutiveSummariesJoinAfterTrimming",
         {rkSummary, rkSummary},
         "<table summary=\"a bc\"></table>",
         {"a,b", "c"}},
        {"SummaryAfterCaptionReplacesTheValue",
         {rkSummary, rkCaption, rkSummary},
         "<table summary=\"x\"><caption>t</caption></table>",
         {"a", "t", "x"}},
        {"BasicTableHasNoGroups",
         {rkSummary, rkThead, rkTbody, rkTfoot, rkTbody},
         "<table summary=\"s\"><tr><td>h</td></tr><tr><td>b</td></tr><tr><td>f</td></tr>"
         "<tr><td>b2</td></tr></table>",
         {"s", "h", "b", "f", "b2"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = c.lines;
        // With no lines given, each row's text is its position, so three kinds load "1", "2" and
        // "3"; the empty() test in the condition keeps given lines from being extended.
        for (std::size_t i = 1; c.lines.empty() && i <= c.kinds.size(); ++i) {
            lines.push_back(std::to_string(i));
        }
        Load(lines);
        Kinds(c.kinds);
        // Set on every case because the fixture's preferences carry over from one case to the
        // next.
        preferences.BasicTable = c.basic;
        EXPECT_EQ(Markup(), c.markup);
    }
}

// Covered cells write no element, yet their text still joins the caption, which carries the
// colspan; a row whose cells are all covered becomes an empty tr.
TEST_F(BuilderFixture, CoveredCellsProduceNothingButCountInRowTexts) {
    Load({"Title,→,→", "a,→,b", "→,→,→"});
    Kinds({TRowKind::rkCaption});
    Cell(1, 1).SetAttributes({"colspan=3"});
    // Both covered cells of the first row point left to the title cell.
    Cell(2, 1).Cover = Cell(3, 1).Cover = TCellCover::ccLeft;
    Cell(1, 2).SetAttributes({"colspan=2"});
    Cell(2, 2).Cover = TCellCover::ccLeft;
    for (int c = 1; c <= 3; ++c) {
        Cell(c, 3).Cover = TCellCover::ccAbove;
    }
    EXPECT_EQ(Markup(),
              "<table><caption colspan=\"3\">Title → →</caption>"
              "<tbody><tr><td colspan=\"2\">a</td><td>b</td></tr><tr></tr></tbody></table>");
}

TEST_F(BuilderFixture, EmptyCellFillerAndBlanks) {
    Load({"  ,x"});  // a cell of blanks only would be trimmed as a line: load then set
    // Two blanks stay as the cell's text and are written unchanged; only a truly empty text gets
    // the EmptyCells filler.
    Text(1, 1) = "  ";
    Text(2, 1) = "";
    preferences.EmptyCells = "-";
    EXPECT_EQ(Markup(), "<table><tbody><tr><td>  </td><td>-</td></tr></tbody></table>");
    preferences.EmptyCells.clear();
    // With the filler cleared, the empty cell gets an empty element rather than the single blank
    // the default preferences give in WorkedExample.
    EXPECT_EQ(Markup(), "<table><tbody><tr><td>  </td><td></td></tr></tbody></table>");
}

// Each name keeps its place in the list, but a name repeated in another letter case takes the
// value of its first appearance, so CLASS is written with a.
TEST_F(BuilderFixture, AttributesInListOrderWithTheFirstValueOfTheName) {
    Load({"x"});
    Cell(1, 1).SetAttributes({"class=a", "id=i", "CLASS=b", "lang=ja"});
    EXPECT_EQ(Markup(),
              "<table><tbody><tr><td class=\"a\" id=\"i\" CLASS=\"a\" lang=\"ja\">x</td></tr>"
              "</tbody></table>");
}

// The block row's cell texts are joined with blanks, the empty middle cell left out, giving "a b";
// class keeps its first place among the attributes but takes the value from the last cell that
// sets it.
TEST_F(BuilderFixture, BlockRowTakesAttributesOfAllCellsFirstPlaceLastValue) {
    Load({"a,,b"});
    Kinds({TRowKind::rkBlock});
    // Element names are not limited to ASCII letters.
    Row(1).ElementName = "段落";
    Cell(1, 1).SetAttributes({"class=one", "id=x"});
    Cell(3, 1).SetAttributes({"class=two"});
    EXPECT_EQ(Markup(), "<段落 class=\"two\" id=\"x\">a b</段落>");
}

// A blank in the element name, an empty name, an attribute without "=" and an attribute name
// starting with a digit each make the writer throw the DOM invalid-character error.
TEST_F(BuilderFixture, BadNamesStopTheBuild) {
    struct Case {
        const char* name;
        std::string element;
        std::vector<std::string> attributes;
    };
    const Case cases[] = {
        {"BlockNameWithBlank", "my div", {}},
        {"EmptyBlockName", "", {}},
        {"AttributeWithoutEquals", "p", {"novalue"}},
        {"AttributeNameDigitFirst", "p", {"1a=b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load({"x"});
        Row(1).Kind = TRowKind::rkBlock;
        Row(1).ElementName = c.element;
        Cell(1, 1).SetAttributes(c.attributes);
        // Written back by hand because MarkupBytes is called directly instead of through Markup.
        table.LoadContent(content);
        edited = false;
        try {
            (void)writer.MarkupBytes(table, preferences);
            FAIL() << "no exception";
        } catch (const EdomException& e) {
            EXPECT_STREQ(e.what(), "Invalid character error.");
        }
        // The failed build leaves no document behind in the writer's DOM implementation.
        EXPECT_EQ(writer.DomImplementation().documentCount(), 0u);
    }
}

// With untouched preferences each nesting level is indented by one blank, and the single empty
// cell of a document never loaded is written as one blank.
TEST_F(BuilderFixture, BeforeAnyLoadTheOneCellIsATable) {
    const TTableDocument fresh;
    EXPECT_EQ(writer.MarkupBytes(fresh, preferences),
              "<body>\n <table>\n  <tbody>\n   <tr><td> </td></tr>\n  </tbody>\n </table>\n"
              "</body>\n");
    // The document's model holds exactly one row.
    EXPECT_EQ(fresh.Model().RowList().size(), 1u);
}

// The CSV quotes are removed on load; in text &, < and > become entity references, and in the href
// the ampersand becomes &amp; and each double quote &#34;.
TEST_F(BuilderFixture, EscapesAndJapaneseText) {
    Load({"\"<a&b>\",東京"});
    Cell(2, 1).SetHref("x?a=1&b=\"2\"");
    EXPECT_EQ(Markup(),
              "<table><tbody><tr><td>&lt;a&amp;b&gt;</td>"
              "<td><a href=\"x?a=1&amp;b=&#34;2&#34;\">東京</a></td></tr></tbody></table>");
}

namespace {

// The tables of the layout written like the builder's flat markup, block elements left out.
std::string LayoutMarkup(const TTableLayout& layout) {
    std::string out;
    for (const TMarkupTable& table : layout.Tables()) {
        out += table.HasSummary ? "<table summary=\"" + table.Summary + "\">" : "<table>";
        // Each caption is a pair whose second member is its text.
        for (const auto& caption : table.Captions) {
            out += "<caption>" + caption.second + "</caption>";
        }
        for (const TMarkupGroup& group : table.Groups) {
            // Any role other than thead and tfoot is written as tbody.
            const std::string name = group.Kind == TRowKind::rkThead   ? "thead"
                                     : group.Kind == TRowKind::rkTfoot ? "tfoot"
                                                                       : "tbody";
            // A basic table has its rows directly under table, as the builder writes them.
            out += table.Basic ? "" : "<" + name + ">";
            for (const TMarkupRow& row : group.Rows) {
                out += "<tr>";
                // Every cell is written as td with its text only, so th and attributes are not
                // compared.
                for (const TMarkupCell& cell : row.Cells) {
                    out += "<td>" + cell.Text + "</td>";
                }
                out += "</tr>";
            }
            out += table.Basic ? "" : "</" + name + ">";
        }
        out += "</table>";
    }
    return out;
}

// Drops each block element, expecting it to be an attribute-free p, the only block name the layout
// test sets.
std::string WithoutBlocks(std::string markup) {
    for (std::size_t at; (at = markup.find("<p>")) != std::string::npos;) {
        // Erases from the opening tag through the closing one; 4 is the length of "</p>".
        markup.erase(at, markup.find("</p>", at) + 4 - at);
    }
    return markup;
}

}  // namespace

// The check reads tables as the builder makes them: every sequence of four row roles gives
// the same tables, groups and rows, with and without row groups.
TEST_F(BuilderFixture, LayoutGroupsRowsLikeTheBuilder) {
    // Roles are set through ApplyRowKind, a document command, so no hand copy is taken and Markup
    // writes the document as it is.
    Load({"1", "2", "3", "4"});
    for (const bool basic : {false, true}) {
        preferences.BasicTable = basic;
        // Each of the 6^4 = 1296 codes spells one role per row in base 6, row 1 in the lowest
        // digit: code 7 gives roles 1, 1, 0, 0 and the trace name "1100".
        for (int code = 0; code < 6 * 6 * 6 * 6; ++code) {
            std::string name;
            for (int r = 1, rest = code; r <= 4; ++r, rest /= 6) {
                table.ApplyRowKind(r, r, static_cast<TRowKind>(rest % 6), "p");
                name += std::to_string(rest % 6);
            }
            SCOPED_TRACE(name + (basic ? " basic" : ""));
            // ASSERT stops at the first sequence that differs, so one broken rule gives one trace
            // instead of hundreds.
            ASSERT_EQ(LayoutMarkup(LayoutTables(table.Grid(), table.Model(), preferences)),
                      WithoutBlocks(Markup()));
        }
    }
}

// A two-row header with merged cells and row headers, as the commands make it.
struct HeadersIdsFixture : BuilderFixture {
    // firstRow − 1 rows of "x" come before the three table rows and become block rows, so the
    // table can start lower in the document.
    void LoadSalesTable(int firstRow = 1) {
        std::vector<std::string> lines(firstRow - 1, "x");
        for (const char* line : {"Region,Sales,", ",Q1,Q2", "East,1,2"}) {
            lines.push_back(line);
        }
        Load(lines);
        table.ApplyRowKind(1, firstRow - 1, TRowKind::rkBlock, "p");
        // Both header rows get th cells with scope="col", as the expected markup shows.
        table.ApplyTheadRule(firstRow, firstRow + 1, true);
        table.ApplyRowKind(firstRow, firstRow + 1, TRowKind::rkThead);
        // Arguments read column, row, column, row: this merges column 1 over the two header rows
        // (rowspan 2), and the next call merges columns 2 and 3 of the first header row (colspan
        // 2).
        table.MergeCells({1, firstRow, 1, firstRow + 1});
        table.MergeCells({2, firstRow, 3, firstRow});
        // The row header is a hand edit, so it comes after all the commands.
        Cell(1, firstRow + 2).Th = true;
        Cell(1, firstRow + 2).SetAttributes({"scope=row"});
    }
};

// Generated ids read t, table number, r, row, c, column; each data cell lists its column headers
// from the top down, then its row header.
TEST_F(HeadersIdsFixture, ComplexTableGetsIdsAndHeaders) {
    LoadSalesTable();
    const std::string plain = Markup();
    preferences.HeadersIds = true;
    EXPECT_EQ(Markup(),
              "<table><thead><tr>"
              "<th scope=\"col\" rowspan=\"2\" id=\"t1r1c1\">Region</th>"
              "<th scope=\"col\" colspan=\"2\" id=\"t1r1c2\">Sales</th></tr>"
              "<tr><th scope=\"col\" id=\"t1r2c2\">Q1</th><th scope=\"col\" id=\"t1r2c3\">Q2</th>"
              "</tr></thead><tbody><tr><th scope=\"row\" id=\"t1r3c1\">East</th>"
              "<td headers=\"t1r1c2 t1r2c2 t1r3c1\">1</td>"
              "<td headers=\"t1r1c2 t1r2c3 t1r3c1\">2</td></tr></tbody></table>");
    // Off, the bytes are the ones without the preference.
    preferences.HeadersIds = false;
    // Turning the preference off again gives exactly the bytes written before it was turned on.
    EXPECT_EQ(Markup(), plain);
}

// One header row and no merged cells: no ids or headers are added.
TEST_F(HeadersIdsFixture, SimpleTableStaysAsItIs) {
    Load({"Item,Yen", "Pen,100"});
    table.ApplyTheadRule(1, 1, true);
    table.ApplyRowKind(1, 1, TRowKind::rkThead);
    const std::string plain = Markup();
    preferences.HeadersIds = true;
    EXPECT_EQ(Markup(), plain);
}

TEST_F(HeadersIdsFixture, HandSetAttributesWinAndIdsStayUnique) {
    // The table starts at document row 2, and ids count document rows, so Region would get t1r2c1.
    LoadSalesTable(2);
    // The block row before the table already uses the id the first header would get.
    Cell(1, 1).SetAttributes({"id=t1r2c1"});
    // Appended, so the scope attribute the header command gave stays in front of it.
    Cell(2, 2).EditAttributes().push_back("id=sales");
    // A hand-set headers attribute is written as it is, without the generated list.
    Cell(3, 4).SetAttributes({"headers=sales"});
    preferences.HeadersIds = true;
    const std::string markup = Markup();
    EXPECT_THAT(markup, HasSubstr("<th scope=\"col\" rowspan=\"2\" id=\"t1r2c1-2\">Region</th>"));
    EXPECT_THAT(markup, HasSubstr("<th scope=\"col\" colspan=\"2\" id=\"sales\">Sales</th>"));
    // Other cells under Sales refer to it by its hand-set id.
    EXPECT_THAT(markup, HasSubstr("<td headers=\"sales t1r3c2 t1r4c1\">1</td>"));
    EXPECT_THAT(markup, HasSubstr("<td headers=\"sales\">2</td>"));
}

TEST_F(HeadersIdsFixture, IdsUniqueOverSeveralTables) {
    // Two copies of the complex table, one after the other: rows of a second thead start a
    // second table.
    Load({"Region,Sales,", ",Q1,Q2", "East,1,2", "Region,Sales,", ",Q1,Q2", "West,3,4"});
    // Only columns 2 and 3 are merged here, so each table has five header cells, two in its first
    // row and three in its second: ten in all.
    for (const int first : {1, 4}) {
        table.ApplyTheadRule(first, first + 1, true);
        table.ApplyRowKind(first, first + 1, TRowKind::rkThead);
        table.MergeCells({2, first, 3, first});
    }
    preferences.HeadersIds = true;
    const TTableLayout layout = LayoutTables(table.Grid(), table.Model(), preferences);
    ASSERT_EQ(layout.Tables().size(), 2u);
    const std::string markup = Markup();
    std::vector<std::string> ids;
    // 5 is the length of ` id="`, skipped to reach the value.
    for (std::size_t at = 0; (at = markup.find(" id=\"", at)) != std::string::npos;) {
        at += 5;
        ids.push_back(markup.substr(at, markup.find('"', at) - at));
    }
    EXPECT_EQ(ids.size(), 10u);
    std::vector<std::string> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, unique returns end() only when no two ids are equal.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << markup;
    EXPECT_EQ(ids.front(), "t1r1c1");
    // Row numbers keep counting across tables: the second table's last header sits in document row
    // 5.
    EXPECT_EQ(ids.back(), "t2r5c3");
    // The check finds nothing to mend about ids in that output.
    for (const TFinding& f : CheckAccessibility(table.Grid(), table.Model(), preferences)) {
        EXPECT_NE(f.Rule, "id-duplicate");
        EXPECT_NE(f.Rule, "complex-table");
    }
}
