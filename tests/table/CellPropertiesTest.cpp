/*
 * Tests the per-cell properties Th, Em, Href and attribute lines on a three-by-three table. It
 * checks how FindCell maps grid coordinates to model records, and that edits over a rectangle also
 * reach covered cells. It checks that an attribute list is stored only when the selection is a
 * single cell. It also checks how the set and delete rules for attribute names apply across
 * several cells.
 */
#include "CellProperties.h"

#include <gtest/gtest.h>

#include "CellMerging.h"
#include "TableTestSupport.h"

namespace {

using TLines = TAttributeLines;

struct PropertiesFixture : ::testing::Test {
    TTableDocument doc;

    PropertiesFixture() { doc.LoadTableText({"a,b,c", "d,e,f", "g,h,i"}, TDelimiterKind::dkComma); }
    const TTableCell& Cell(int col, int row) const { return *FindCell(doc, col, row); }
    // Th of every data cell, row by row, as 0 and 1.
    std::string ThMap() {
        std::string map;
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 3; ++c) {
                map += Cell(c, r).Th ? '1' : '0';
            }
            // Rows are separated by "/". For example, "011/011/000" means Th is set in columns 2
            // and 3 of the first two rows.
            map += r < 3 ? "/" : "";
        }
        return map;
    }
};

}  // namespace

TEST_F(PropertiesFixture, FindCellKnowsOnlyTheTable) {
    // Data cell (3,3) is the third cell of the third row record. Column 0 and the positions past
    // the table give null, and so do positions removed by the deletes below.
    EXPECT_EQ(FindCell(doc, 3, 3), doc.Model().RowList()[2]->Cells[2]);
    EXPECT_EQ(FindCell(doc, 0, 1), nullptr);
    EXPECT_EQ(FindCell(doc, 4, 1), nullptr);
    EXPECT_EQ(FindCell(doc, 1, 4), nullptr);
    doc.DeleteRow(3);
    doc.DeleteCol(3);
    EXPECT_EQ(FindCell(doc, 3, 1), nullptr);
    EXPECT_EQ(FindCell(doc, 1, 3), nullptr);
    // The model covers the grid from the start: the one cell of an empty window has its record.
    EXPECT_NE(FindCell(TTableDocument(), 1, 1), nullptr);
}

TEST_F(PropertiesFixture, PropertyEditsWriteTheWholeRectangleCoveredCellsIncluded) {
    doc.MergeCells({2, 2, 3, 2});
    // (3,2) is covered by the merge yet gets Th like its neighbours. The second call clears the
    // 2x2 block from (1,1), leaving only column 3 of the first two rows set.
    doc.SetCellsTh({2, 1, 3, 2}, true);
    EXPECT_EQ(ThMap(), "011/011/000");
    doc.SetCellsTh({1, 1, 2, 2}, false);
    EXPECT_EQ(ThMap(), "001/001/000");

    doc.SetCellsEm({3, 3, 3, 3}, true);
    EXPECT_TRUE(Cell(3, 3).Em);
    EXPECT_FALSE(Cell(2, 3).Em);

    // Each partial text overwrites the whole rectangle, covered (3,2) included, while row 1
    // outside it stays empty.
    for (const char* typed : {"h", "ht", "http://x/"}) {
        doc.SetCellsHref({1, 2, 3, 3}, typed);
        EXPECT_EQ(Cell(1, 2).Href(), typed);
        EXPECT_EQ(Cell(3, 2).Href(), typed);  // covered
        EXPECT_EQ(Cell(3, 3).Href(), typed);
        EXPECT_EQ(Cell(3, 1).Href(), "");
    }
}

TEST(CellPropertiesBeforeLoad, TheOneCellOfAnEmptyWindowTakesEveryEdit) {
    TTableDocument doc;
    doc.SetCellsTh({1, 1, 1, 1}, true);
    doc.SetCellsHref({1, 1, 1, 1}, "x");
    // Returns true because the rectangle is the single cell. The list is then deleted by name and
    // replaced by class=x through the set rule.
    EXPECT_TRUE(doc.StoreCellAttributes({1, 1, 1, 1}, 1, 1, {"a=1"}));
    EXPECT_EQ(AttributeNamesInCells(doc, {1, 1, 1, 1}), (std::vector<std::string>{"a"}));
    doc.DeleteAttributesInCells({1, 1, 1, 1}, {"a"});
    doc.SetAttributeInCells({1, 1, 1, 1}, "class", "x");
    const TTableCell& cell = *FindCell(doc, 1, 1);
    EXPECT_TRUE(cell.Th);
    EXPECT_EQ(cell.Href(), "x");
    EXPECT_EQ(cell.Attributes(), TLines{"class=x"});
    EXPECT_TRUE(ModelCoversGrid(doc));
    EXPECT_EQ(doc.Model().CellsUsed(), 1);
}

TEST_F(PropertiesFixture, AttributeListIsStoredOnlyForASingleCell) {
    const TLines lines = {"class=x", "id=y"};
    // A two-cell rectangle is refused with false and writes nothing. An empty list stored for one
    // cell clears it.
    EXPECT_FALSE(doc.StoreCellAttributes({1, 1, 2, 1}, 2, 1, lines));
    EXPECT_TRUE(Cell(2, 1).Attributes().empty());
    EXPECT_TRUE(doc.StoreCellAttributes({2, 1, 2, 1}, 2, 1, lines));
    EXPECT_EQ(Cell(2, 1).Attributes(), lines);
    EXPECT_TRUE(doc.StoreCellAttributes({2, 1, 2, 1}, 2, 1, {}));
    EXPECT_TRUE(Cell(2, 1).Attributes().empty());
}

TEST_F(PropertiesFixture, SetAttributeInCellsUsesTheSetRuleOnEveryCell) {
    struct Case {
        const char* name;
        const char* attribute;
        const char* value;
        TLines first;
        TLines second;
    };
    const Case cases[] = {
        {"ReplacesInPlaceOrAppends", "class", "x", {"id=1", "class=x"}, {"class=x", "id=2"}},
        {"EmptyValueDeletesAndAddsNothing", "class", "", {"id=1"}, {"id=2"}},
        {"NameIsTakenAsTyped",
         "data x",
         "1",
         {"id=1", "data x=1"},
         {"CLASS=y", "id=2", "data x=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCellAttributes(doc, 1, 1, {"id=1"});
        SetCellAttributes(doc, 2, 1, {"CLASS=y", "id=2"});
        // The merge covers (2,2). "CLASS=y" is replaced in place by "class=x", a missing name is
        // appended at the end, and a name containing a space is used as given.
        doc.MergeCells({1, 2, 2, 2});
        doc.SetAttributeInCells({1, 1, 2, 2}, c.attribute, c.value);
        EXPECT_EQ(Cell(1, 1).Attributes(), c.first);
        EXPECT_EQ(Cell(2, 1).Attributes(), c.second);
        // The covered cell is written too.
        EXPECT_EQ(Cell(2, 2).Attributes(),
                  *c.value ? TLines{std::string(c.attribute) + "=" + c.value} : TLines{});
        EXPECT_TRUE(Cell(3, 1).Attributes().empty());
        // Clearing row 2's lines lets the next case start from empty ones there; row 1 is reset at
        // the top of the loop.
        SetCellAttributes(doc, 2, 2, {});
        SetCellAttributes(doc, 1, 2, {});
    }
}

TEST_F(PropertiesFixture, DeleteDialogListsTheUnionOfNamesAndDeletesTheChecked) {
    SetCellAttributes(doc, 1, 1, {"class=a", "novalue", "id=1"});
    SetCellAttributes(doc, 2, 1, {"Class=b", "ID=2", "class=c", "lang=ja"});
    SetCellAttributes(doc, 1, 2, {"title=t"});
    // Each name appears once, compared without regard to case, in order of first appearance. The
    // "novalue" line contributes an empty name.
    EXPECT_EQ(AttributeNamesInCells(doc, {1, 1, 2, 1}),
              (std::vector<std::string>{"class", "", "id", "lang"}));
    EXPECT_EQ(AttributeNamesInCells(doc, {1, 1, 1, 2}),
              (std::vector<std::string>{"class", "", "id", "title"}));

    // (2,1) loses "Class=b" but keeps "class=c". (1,2) lies outside the rectangle and is left
    // untouched.
    doc.DeleteAttributesInCells({1, 1, 2, 1}, {"class", ""});
    // Only the first matching line per name; a line without "=" is never found.
    EXPECT_EQ(Cell(1, 1).Attributes(), (TLines{"novalue", "id=1"}));
    EXPECT_EQ(Cell(2, 1).Attributes(), (TLines{"ID=2", "class=c", "lang=ja"}));
    EXPECT_EQ(Cell(1, 2).Attributes(), TLines{"title=t"});
}
