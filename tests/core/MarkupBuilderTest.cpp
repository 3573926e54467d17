/*
 * Drives the markup writer, which turns a table document into a body of HTML tables and block
 * elements. Row kinds decide where tables start and which group each row lands in; cell flags
 * become th, em and a elements; attribute lines become quoted attributes; and bad names throw a
 * DOM exception. Tests call Load, then edit the copied content, then call Markup, which loads the
 * edits back before writing. Markup compares the body's inner bytes with indentation and line
 * feeds removed.
 */
#include "MarkupBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DomException.h"
#include "MarkupOutput.h"
#include "RowRoles.h"
#include "TableDocument.h"

using ::testing::HasSubstr;

namespace {

// A loaded table whose markup is compared on one line: no indentation, line feeds removed.
// The records are set by hand in a copy of the loaded table, which goes back into the document
// as a whole before the markup is taken.
struct BuilderFixture : ::testing::Test {
    TTableDocument table;
    TTableContent content;
    TOutputPreferences preferences;
    TMarkupWriter writer;

    void Load(std::vector<std::string> lines) {
        table.LoadTableText(lines, TDelimiterKind::dkComma);
        content = table.Content();
    }
    // Assigns kinds to rows 1, 2, … in order and gives each the element name p, which appears in
    // the output only for rkBlock rows, as in <p>2</p>.
    void Kinds(std::initializer_list<TRowKind> kinds) {
        int r = 1;
        for (TRowKind kind : kinds) {
            Row(r).Kind = kind;
            Row(r).ElementName = "p";
            ++r;
        }
    }
    // Positions are 1-based and map onto 0-based vectors; at() throws std::out_of_range for a
    // position outside the loaded content.
    TTableRowContent& Row(int row) { return content.Rows.at(row - 1); }
    TTableCell& Cell(int col, int row) { return Row(row).Cells.at(col - 1); }
    std::string& Text(int col, int row) { return Row(row).Texts.at(col - 1); }

    std::string Markup() {
        table.LoadContent(content);
        TOutputPreferences flat = preferences;
        flat.IndentWidth = 0;
        std::string bytes = writer.MarkupBytes(table, flat);
        std::erase(bytes, '\n');
        EXPECT_TRUE(bytes.starts_with("<body>") && bytes.ends_with("</body>")) << bytes;
        // Drops "<body>" (6 characters) and "</body>" (7), 13 in all; a 30-byte result, for
        // example, gives substr(6, 17).
        return bytes.substr(6, bytes.size() - 13);
    }
};

}  // namespace

TEST_F(BuilderFixture, WorkedExample) {
    // Row 1 is a caption whose two cells are joined by a blank, the tfoot row is written before
    // the tbody rows, and the empty second cell of "Ink," comes out as a blank under default
    // preferences.
    Load({"Prices,2005", "Item,Yen", "Pen,100", "Ink,", "Sum,150"});
    Kinds({TRowKind::rkCaption, TRowKind::rkThead, TRowKind::rkTbody, TRowKind::rkTbody,
           TRowKind::rkTfoot});
    for (int c = 1; c <= 2; ++c) {
        Cell(c, 2).Th = true;
        Cell(c, 2).Attributes = {"scope=col"};
    }
    Cell(1, 4).Em = true;
    Cell(1, 4).Href = "ink.html";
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
    };
    // These cases show a new table starting when a thead follows a tbody or tfoot, when a second
    // caption appears, or when a summary follows a group, and a block row closing the open table;
    // a tfoot is written before the first tbody.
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        // Each row's only text is its own 1-based number, so the markup shows where each row went.
        for (std::size_t i = 1; i <= c.kinds.size(); ++i) {
            lines.push_back(std::to_string(i));
        }
        Load(lines);
        int r = 1;
        for (TRowKind kind : c.kinds) {
            Row(r).Kind = kind;
            Row(r).ElementName = "p";
            ++r;
        }
        EXPECT_EQ(Markup(), c.markup);
    }
}

TEST_F(BuilderFixture, ConsecutiveSummariesJoinAfterTrimming) {
    // Row 1 gives "a b" because its cells are joined by a blank, and row 2 gives "c"; consecutive
    // summaries are concatenated with nothing between them, hence "a bc".
    Load({"a,b", "c"});
    Kinds({TRowKind::rkSummary, TRowKind::rkSummary});
    EXPECT_EQ(Markup(), "<table summary=\"a bc\"></table>");
}

TEST_F(BuilderFixture, SummaryAfterCaptionReplacesTheValue) {
    // The first summary "a" is lost and "x" is kept; the caption stays in the same table.
    Load({"a", "t", "x"});
    Kinds({TRowKind::rkSummary, TRowKind::rkCaption, TRowKind::rkSummary});
    EXPECT_EQ(Markup(), "<table summary=\"x\"><caption>t</caption></table>");
}

TEST_F(BuilderFixture, CoveredCellsProduceNothingButCountInRowTexts) {
    // The caption takes the colspan of (1,1) and still joins the texts of the covered cells, while
    // in data rows the covered cells are skipped, so the all-covered row 3 leaves an empty tr.
    Load({"Title,→,→", "a,→,b", "→,→,→"});
    Kinds({TRowKind::rkCaption});
    Cell(1, 1).Attributes = {"colspan=3"};
    Cell(2, 1).Cover = Cell(3, 1).Cover = TCellCover::ccLeft;
    Cell(1, 2).Attributes = {"colspan=2"};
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
    Text(1, 1) = "  ";
    Text(2, 1) = "";
    preferences.EmptyCells = "-";
    // The filler replaces only an empty text; a text of blanks is written as it stands.
    EXPECT_EQ(Markup(), "<table><tbody><tr><td>  </td><td>-</td></tr></tbody></table>");
    preferences.EmptyCells.clear();
    EXPECT_EQ(Markup(), "<table><tbody><tr><td>  </td><td></td></tr></tbody></table>");
}

TEST_F(BuilderFixture, BasicTableHasNoGroups) {
    Load({"s", "h", "b", "f", "b2"});
    Kinds({TRowKind::rkSummary, TRowKind::rkThead, TRowKind::rkTbody, TRowKind::rkTfoot,
           TRowKind::rkTbody});
    // With BasicTable the rows are written in document order with no thead, tbody or tfoot
    // wrappers, so the tfoot row is not moved; the summary is still an attribute.
    preferences.BasicTable = true;
    EXPECT_EQ(Markup(),
              "<table summary=\"s\"><tr><td>h</td></tr><tr><td>b</td></tr><tr><td>f</td></tr>"
              "<tr><td>b2</td></tr></table>");
}

TEST_F(BuilderFixture, AttributesInListOrderWithTheFirstValueOfTheName) {
    Load({"x"});
    Cell(1, 1).Attributes = {"class=a", "id=i", "CLASS=b", "lang=ja"};
    // Each line keeps its place and spelling, but a name repeated regardless of case takes the
    // value of its first occurrence, so CLASS gets "a".
    EXPECT_EQ(Markup(),
              "<table><tbody><tr><td class=\"a\" id=\"i\" CLASS=\"a\" lang=\"ja\">x</td></tr>"
              "</tbody></table>");
}

TEST_F(BuilderFixture, BlockRowTakesAttributesOfAllCellsFirstPlaceLastValue) {
    Load({"a,,b"});
    Kinds({TRowKind::rkBlock});
    Row(1).ElementName = "段落";
    Cell(1, 1).Attributes = {"class=one", "id=x"};
    Cell(3, 1).Attributes = {"class=two"};
    // Attributes of all the row's cells are merged: a name keeps the position of its first
    // occurrence and takes its last value. The empty middle text still gives "a b", and a
    // non-ASCII element name is accepted.
    EXPECT_EQ(Markup(), "<段落 class=\"two\" id=\"x\">a b</段落>");
}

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
        Cell(1, 1).Attributes = c.attributes;
        table.LoadContent(content);
        try {
            (void)writer.MarkupBytes(table, preferences);
            FAIL() << "no exception";
        } catch (const EdomException& e) {
            EXPECT_STREQ(e.what(), "Invalid character error.");
        }
        // The writer's DOM implementation holds no document after the throw, so a failed build
        // leaves nothing behind.
        EXPECT_EQ(writer.DomImplementation().documentCount(), 0u);
    }
}

TEST_F(BuilderFixture, BeforeAnyLoadTheOneCellIsATable) {
    const TTableDocument fresh;
    // A never-loaded document is written as one table with a blank cell; default preferences
    // indent each level by one blank and keep a row's cells on one line.
    EXPECT_EQ(writer.MarkupBytes(fresh, preferences),
              "<body>\n <table>\n  <tbody>\n   <tr><td> </td></tr>\n  </tbody>\n </table>\n"
              "</body>\n");
    EXPECT_EQ(fresh.Model().RowList().size(), 1u);
}

TEST_F(BuilderFixture, EscapesAndJapaneseText) {
    Load({"\"<a&b>\",東京"});
    Cell(2, 1).Href = "x?a=1&b=\"2\"";
    // The CSV quotes are removed from the first field, its text escapes <, & and >, and the href
    // escapes & and the double quote as &#34;; Japanese text passes unescaped.
    EXPECT_EQ(Markup(),
              "<table><tbody><tr><td>&lt;a&amp;b&gt;</td>"
              "<td><a href=\"x?a=1&amp;b=&#34;2&#34;\">東京</a></td></tr></tbody></table>");
}
