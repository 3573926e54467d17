/*
 * Checks the cell property edits: the Th, Em and Href setters, storing a whole attribute list,
 * setting one attribute, and listing and deleting attribute names. Each edit takes a rectangle of
 * 1-based data columns and rows as {left, top, right, bottom} and writes every cell inside it,
 * including cells covered by a merge. The fixture loads a 3×3 comma table, so every data cell has
 * a record; one test uses a never-loaded document to show which edits create records.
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
    // Dereferences FindCell's result without a check, so it is only called for positions inside
    // the loaded 3×3 data area.
    TTableCell& Cell(int col, int row) { return *FindCell(doc, col, row); }
    // Th of every data cell, row by row, as 0 and 1.
    std::string ThMap() {
        std::string map;
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 3; ++c) {
                map += Cell(c, r).Th ? '1' : '0';
            }
            // Rows are separated by '/', so Th on columns 2–3 of rows 1–2 reads "011/011/000".
            map += r < 3 ? "/" : "";
        }
        return map;
    }
};

}  // namespace

TEST_F(PropertiesFixture, FindCellKnowsOnlyTheTable) {
    // Column and row 3 map to record index 2 in both lists, while column 0, row 0 and anything
    // past the third column or row give null.
    EXPECT_EQ(FindCell(doc, 3, 3), doc.Model().RowList()[2]->Cells[2]);
    EXPECT_EQ(FindCell(doc, 0, 1), nullptr);
    EXPECT_EQ(FindCell(doc, 4, 1), nullptr);
    EXPECT_EQ(FindCell(doc, 1, 4), nullptr);
    doc.Model().EnsureCell(5, 5);  // records beyond the grid are not part of the table
    EXPECT_EQ(FindCell(doc, 4, 1), nullptr);
    EXPECT_EQ(FindCell(doc, 1, 5), nullptr);
    EXPECT_EQ(FindCell(TTableDocument(), 1, 1), nullptr);
}

TEST_F(PropertiesFixture, PropertyEditsWriteTheWholeRectangleCoveredCellsIncluded) {
    // After this merge (3,2) is covered by (2,2), yet the Th edit below still sets it.
    MergeCells(doc, {2, 2, 3, 2});
    SetCellsTh(doc, {2, 1, 3, 2}, true);
    EXPECT_EQ(ThMap(), "011/011/000");
    // Clearing columns 1–2 of rows 1–2 leaves only column 3 set in those rows, so "011" becomes
    // "001".
    SetCellsTh(doc, {1, 1, 2, 2}, false);
    EXPECT_EQ(ThMap(), "001/001/000");

    SetCellsEm(doc, {3, 3, 3, 3}, true);
    EXPECT_TRUE(Cell(3, 3).Em);
    EXPECT_FALSE(Cell(2, 3).Em);

    for (const char* typed : {"h", "ht", "http://x/"}) {
        SetCellsHref(doc, {1, 2, 3, 3}, typed);
        EXPECT_EQ(Cell(1, 2).Href, typed);
        EXPECT_EQ(Cell(3, 2).Href, typed);  // covered
        EXPECT_EQ(Cell(3, 3).Href, typed);
        EXPECT_EQ(Cell(3, 1).Href, "");
    }
}

// Without a load, the flag, Href, store and delete edits find no record and create none, and the
// name list is empty; only SetAttributeInCells makes the record it writes.
TEST(CellPropertiesBeforeLoad, EditsSkipMissingCellsAndBulkSetCreatesThem) {
    TTableDocument doc;
    SetCellsTh(doc, {1, 1, 1, 1}, true);
    SetCellsHref(doc, {1, 1, 1, 1}, "x");
    EXPECT_FALSE(StoreCellAttributes(doc, {1, 1, 1, 1}, 1, 1, {"a=1"}));
    DeleteAttributesInCells(doc, {1, 1, 1, 1}, {"a"});
    EXPECT_TRUE(AttributeNamesInCells(doc, {1, 1, 1, 1}).empty());
    EXPECT_TRUE(doc.Model().RowList().empty());

    SetAttributeInCells(doc, {1, 1, 1, 1}, "class", "x");
    ASSERT_NE(FindCell(doc, 1, 1), nullptr);
    EXPECT_EQ(FindCell(doc, 1, 1)->Attributes, TLines{"class=x"});
    EXPECT_TRUE(ModelCoversGrid(doc));
}

TEST_F(PropertiesFixture, AttributeListIsStoredOnlyForASingleCell) {
    const TLines lines = {"class=x", "id=y"};
    // The rectangle must be the single cell named by the column and row arguments; a two-cell
    // rectangle returns false and writes nothing, and storing an empty list clears the cell.
    EXPECT_FALSE(StoreCellAttributes(doc, {1, 1, 2, 1}, 2, 1, lines));
    EXPECT_TRUE(Cell(2, 1).Attributes.empty());
    EXPECT_TRUE(StoreCellAttributes(doc, {2, 1, 2, 1}, 2, 1, lines));
    EXPECT_EQ(Cell(2, 1).Attributes, lines);
    EXPECT_TRUE(StoreCellAttributes(doc, {2, 1, 2, 1}, 2, 1, {}));
    EXPECT_TRUE(Cell(2, 1).Attributes.empty());
}

TEST_F(PropertiesFixture, SetAttributeInCellsUsesTheSetRuleOnEveryCell) {
    struct Case {
        const char* name;
        const char* attribute;
        const char* value;
        TLines first;
        TLines second;
    };
    // Row 1 shows a name matched regardless of case being replaced where it stands (CLASS=y
    // becomes class=x in first place) and appended when absent; an empty value only deletes; a
    // name with a blank matches nothing and is appended as typed.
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
        // The cases share one fixture, so the lists are reset and the merge is repeated at the
        // start of each case.
        Cell(1, 1).Attributes = {"id=1"};
        Cell(2, 1).Attributes = {"CLASS=y", "id=2"};
        MergeCells(doc, {1, 2, 2, 2});
        SetAttributeInCells(doc, {1, 1, 2, 2}, c.attribute, c.value);
        EXPECT_EQ(Cell(1, 1).Attributes, c.first);
        EXPECT_EQ(Cell(2, 1).Attributes, c.second);
        // The covered cell is written too.
        EXPECT_EQ(Cell(2, 2).Attributes,
                  *c.value ? TLines{std::string(c.attribute) + "=" + c.value} : TLines{});
        EXPECT_TRUE(Cell(3, 1).Attributes.empty());
        Cell(2, 2).Attributes.clear();
        Cell(1, 2).Attributes.clear();
    }
}

TEST_F(PropertiesFixture, DeleteDialogListsTheUnionOfNamesAndDeletesTheChecked) {
    Cell(1, 1).Attributes = {"class=a", "novalue", "id=1"};
    Cell(2, 1).Attributes = {"Class=b", "ID=2", "class=c", "lang=ja"};
    Cell(1, 2).Attributes = {"title=t"};
    EXPECT_EQ(AttributeNamesInCells(doc, {1, 1, 2, 1}),
              (std::vector<std::string>{"class", "", "id", "lang"}));
    EXPECT_EQ(AttributeNamesInCells(doc, {1, 1, 1, 2}),
              (std::vector<std::string>{"class", "", "id", "title"}));

    DeleteAttributesInCells(doc, {1, 1, 2, 1}, {"class", ""});
    // Only the first matching line per name; a line without "=" is never found.
    EXPECT_EQ(Cell(1, 1).Attributes, (TLines{"novalue", "id=1"}));
    EXPECT_EQ(Cell(2, 1).Attributes, (TLines{"ID=2", "class=c", "lang=ja"}));
    EXPECT_EQ(Cell(1, 2).Attributes, TLines{"title=t"});
}
