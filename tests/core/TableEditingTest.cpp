/*
 * Exercises the editing commands that insert and delete rows, columns and cells and concatenate a
 * cell onto its left neighbour. Each command must move grid texts and model records together, keep
 * the model covering the grid, take pool slots only for fresh records, and change nothing when a
 * pool runs out. The fixture tags every record with its original text as the attribute "was", and
 * Records reads the tags back so a test can see which record sits where. Row roles travel with
 * their rows, spans are left unchanged, and before any load each command creates what it needs.
 */
#include "TableEditing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "AttributeList.h"
#include "CellMerging.h"
#include "Errors.h"
#include "RowRoles.h"
#include "TableTestSupport.h"

namespace {

using TRows = std::vector<std::string>;

// A loaded table whose every cell record carries its original text as the attribute "was",
// so that each record can be followed as the commands move it; a fresh record has none.
struct EditingFixture : ::testing::Test {
    TTableDocument doc;

    void Load(const TRows& lines) {
        doc.LoadTableText(lines, TDelimiterKind::dkComma);
        for (int r = 1; r < doc.Grid().RowCount(); ++r) {
            for (int c = 1; c < doc.Grid().ColCount(); ++c) {
                SetAttribute(FindCell(doc, c, r)->Attributes, "was", doc.Grid().Cells(c, r));
            }
        }
    }
    // Joins one row's tags with "|"; a fresh record has no tag, so a new row in the 2×3 table
    // reads "||".
    TRows Records() const {
        TRows rows;
        for (int r = 1; r < doc.Grid().RowCount(); ++r) {
            std::string joined;
            for (int c = 1; c < doc.Grid().ColCount(); ++c) {
                joined += (c > 1 ? "|" : "") +
                          std::string(AttributeValue(FindCell(doc, c, r)->Attributes, "was"));
            }
            rows.push_back(joined);
        }
        return rows;
    }
    TTableCell& Cell(int col, int row) { return *FindCell(doc, col, row); }
};

// rowSlots and cellSlots are how far the pools' used counts must grow; for example, inserting a
// row into the 2×3 table takes 1 row and 3 cells.
struct EditCase {
    const char* name;
    std::function<void(TTableDocument&)> command;
    TRows texts;
    TRows records;  // the original text of the record now at each position; empty if fresh
    int rowSlots;
    int cellSlots;
};

}  // namespace

TEST_F(EditingFixture, CommandsMoveTextsAndRecordsTogether) {
    // Rows and columns are inserted before the given one; deletions leave both counts unchanged;
    // InsertCell shifts the row right from its column so "c" falls off; and DeleteCell and
    // ConcatCell shift left or empty the current cell, leaving a fresh record at the end for one
    // cell slot.
    const EditCase cases[] = {
        {"InsertRowOnRow1",
         [](auto& d) { InsertRow(d, 1); },
         {"||", "a|b|c", "d|e|f"},
         {"||", "a|b|c", "d|e|f"},
         1,
         3},
        {"InsertRowOnLastRow",
         [](auto& d) { InsertRow(d, 2); },
         {"a|b|c", "||", "d|e|f"},
         {"a|b|c", "||", "d|e|f"},
         1,
         3},
        {"InsertColOnColumn1",
         [](auto& d) { InsertCol(d, 1); },
         {"|a|b|c", "|d|e|f"},
         {"|a|b|c", "|d|e|f"},
         0,
         2},
        {"InsertColOnLastColumn",
         [](auto& d) { InsertCol(d, 3); },
         {"a|b||c", "d|e||f"},
         {"a|b||c", "d|e||f"},
         0,
         2},
        {"DeleteRow1", [](auto& d) { DeleteRow(d, 1); }, {"d|e|f"}, {"d|e|f"}, 0, 0},
        {"DeleteLastRow", [](auto& d) { DeleteRow(d, 2); }, {"a|b|c"}, {"a|b|c"}, 0, 0},
        {"DeleteMiddleColumn",
         [](auto& d) { DeleteCol(d, 2); },
         {"a|c", "d|f"},
         {"a|c", "d|f"},
         0,
         0},
        {"InsertCellInColumn2LosesTheLastText",
         [](auto& d) { InsertCell(d, 2, 1); },
         {"a||b", "d|e|f"},
         {"a||b", "d|e|f"},
         0,
         1},
        {"InsertCellInTheLastColumnOnlyEmptiesIt",
         [](auto& d) { InsertCell(d, 3, 2); },
         {"a|b|c", "d|e|"},
         {"a|b|c", "d|e|"},
         0,
         1},
        {"DeleteCellShiftsLeft",
         [](auto& d) { DeleteCell(d, 1, 2); },
         {"a|b|c", "e|f|"},
         {"a|b|c", "e|f|"},
         0,
         1},
        {"DeleteCellInTheLastColumnOnlyEmptiesIt",
         [](auto& d) { DeleteCell(d, 3, 1); },
         {"a|b|", "d|e|f"},
         {"a|b|", "d|e|f"},
         0,
         1},
        {"ConcatKeepsTheLeftRecord",
         [](auto& d) { ConcatCell(d, 3, 1); },
         {"a|bc|", "d|e|f"},
         {"a|b|", "d|e|f"},
         0,
         1},
        {"ConcatInColumn1DoesNothing",
         [](auto& d) { ConcatCell(d, 1, 2); },
         {"a|b|c", "d|e|f"},
         {"a|b|c", "d|e|f"},
         0,
         0},
        {"OutsideTheDataCellsDoesNothing",
         [](auto& d) {
             // Row 0, column 4 past the three data columns, column 0 and row 3 past the two data
             // rows are all ignored.
             InsertRow(d, 0);
             InsertCol(d, 4);
             DeleteCell(d, 0, 1);
             InsertCell(d, 1, 3);
         },
         {"a|b|c", "d|e|f"},
         {"a|b|c", "d|e|f"},
         0,
         0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load({"a,b,c", "d,e,f"});
        // The counts are read after Load so that only the command's own use of slots is compared.
        const int rowsUsed = doc.Model().RowsUsed();
        const int cellsUsed = doc.Model().CellsUsed();
        c.command(doc);
        EXPECT_EQ(AllRowTexts(doc), c.texts);
        EXPECT_TRUE(ModelCoversGrid(doc));
        EXPECT_EQ(Records(), c.records);
        EXPECT_EQ(doc.Model().RowsUsed() - rowsUsed, c.rowSlots);
        EXPECT_EQ(doc.Model().CellsUsed() - cellsUsed, c.cellSlots);
    }
}

TEST_F(EditingFixture, ConcatAppendsWithoutSeparatorAndRenewsTheCurrentCell) {
    Load({"ab,cd"});
    Cell(2, 1).Th = true;
    Cell(1, 1).Em = true;
    // The right text is appended to the left with no separator; the left record keeps its Em,
    // while column 2 gets a fresh record without Th or attributes.
    ConcatCell(doc, 2, 1);
    EXPECT_EQ(RowTexts(doc, 1), "abcd|");
    EXPECT_TRUE(Cell(1, 1).Em);
    EXPECT_FALSE(Cell(2, 1).Th);
    EXPECT_TRUE(Cell(2, 1).Attributes.empty());
}

TEST_F(EditingFixture, LastRowOrColumnIsNeverDeleted) {
    Load({"a"});
    // With one data cell left, neither delete acts, so the grid stays 2×2, counting row and column
    // 0.
    DeleteRow(doc, 1);
    DeleteCol(doc, 1);
    EXPECT_EQ(doc.Grid().RowCount(), 2);
    EXPECT_EQ(doc.Grid().ColCount(), 2);
    EXPECT_EQ(RowTexts(doc, 1), "a");
    EXPECT_EQ(doc.Model().RowList().size(), 1u);
}

TEST_F(EditingFixture, RowRolesAndCaptionsTravelWithTheirRows) {
    Load({"h1,h2", "b1,b2", "f1,f2"});
    ApplyTheadRule(doc, 1, 1, true);
    ApplyRowKind(doc, 1, 1, TRowKind::rkThead);
    ApplyRowKind(doc, 3, 3, TRowKind::rkBlock, "p");

    // Grid column 0 shows each row's label: the fresh row 1 has none and is tbody, the thead label
    // moves to row 2 and p to row 4, and the Th and scope=col that the thead rule set stay on the
    // moved records.
    InsertRow(doc, 1);
    EXPECT_EQ(doc.Grid().Cells(0, 1), "");
    EXPECT_EQ(doc.Grid().Cells(0, 2), "thead");
    EXPECT_EQ(doc.Grid().Cells(0, 4), "p");
    EXPECT_EQ(doc.Model().Row(0).Kind, TRowKind::rkTbody);
    EXPECT_EQ(doc.Model().Row(1).Kind, TRowKind::rkThead);
    EXPECT_TRUE(Cell(1, 2).Th);
    EXPECT_EQ(AttributeValue(Cell(2, 2).Attributes, "scope"), "col");
    EXPECT_FALSE(Cell(1, 1).Th);

    DeleteRow(doc, 1);
    // After row 1 goes, the body row is row 2, so the h and f rows remain with their labels and
    // kinds.
    DeleteRow(doc, 2);
    EXPECT_EQ(AllRowTexts(doc), (TRows{"h1|h2", "f1|f2"}));
    EXPECT_EQ(doc.Grid().Cells(0, 1), "thead");
    EXPECT_EQ(doc.Grid().Cells(0, 2), "p");
    EXPECT_EQ(doc.Model().Row(1).Kind, TRowKind::rkBlock);
}

TEST_F(EditingFixture, SpansAreNotAdjusted) {
    Load({"a,b,c,d", "e,f,g,h"});
    MergeCells(doc, {1, 1, 3, 2});

    // Deleting column 2 leaves colspan=3 and rowspan=2 on (1,1); in AllRowCovers, "." marks an
    // uncovered cell, while ">" and "v" match the → and ↓ texts of cells covered from the left and
    // from above.
    DeleteCol(doc, 2);  // runs through the merged area
    EXPECT_EQ(AllRowTexts(doc), (TRows{"a|→|d", "↓|→|h"}));
    EXPECT_EQ(AllRowCovers(doc), (TRows{".>.", "v>."}));
    EXPECT_EQ(AttributeValue(Cell(1, 1).Attributes, "colspan"), "3");
    EXPECT_EQ(AttributeValue(Cell(1, 1).Attributes, "rowspan"), "2");

    InsertCol(doc, 2);  // a fresh column inside the span is not covered
    EXPECT_EQ(AllRowCovers(doc), (TRows{"..>.", "v.>."}));
    InsertRow(doc, 2);
    EXPECT_EQ(AllRowCovers(doc), (TRows{"..>.", "....", "v.>."}));
    EXPECT_EQ(AttributeValue(Cell(1, 1).Attributes, "rowspan"), "2");
}

TEST(TableEditingBeforeLoad, EveryCommandCreatesWhatItNeeds) {
    struct Case {
        const char* name;
        std::function<void(TTableDocument&)> command;
        int colCount;
        int rowCount;
    };
    // Only the insertions grow the one-cell grid; whenever records exist, there is one per data
    // row.
    const Case cases[] = {
        {"InsertRow", [](auto& d) { InsertRow(d, 1); }, 2, 3},
        {"InsertCol", [](auto& d) { InsertCol(d, 1); }, 3, 2},
        {"DeleteRow", [](auto& d) { DeleteRow(d, 1); }, 2, 2},
        {"DeleteCol", [](auto& d) { DeleteCol(d, 1); }, 2, 2},
        {"InsertCell", [](auto& d) { InsertCell(d, 1, 1); }, 2, 2},
        {"DeleteCell", [](auto& d) { DeleteCell(d, 1, 1); }, 2, 2},
        {"Concat", [](auto& d) { ConcatCell(d, 1, 1); }, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTableDocument doc;
        c.command(doc);
        EXPECT_EQ(doc.Grid().ColCount(), c.colCount);
        EXPECT_EQ(doc.Grid().RowCount(), c.rowCount);
        // Deleting and concatenating on the lone cell change nothing and need no records.
        if (!doc.Model().RowList().empty()) {
            EXPECT_TRUE(ModelCoversGrid(doc));
            EXPECT_EQ(doc.Model().RowList().size(), static_cast<std::size_t>(c.rowCount - 1));
        }
    }
}

TEST_F(EditingFixture, RunningOutOfCellRecordsChangesNothing) {
    Load({"a,b,c", "d,e,f", "g,h,i"});
    // Surplus cells of the first row use up the pool but one slot.
    doc.Model().EnsureCell(0, TTableModel::kCellCapacity - 9 + 1);
    ASSERT_EQ(doc.Model().CellsUsed(), TTableModel::kCellCapacity - 1);
    const TRows texts = AllRowTexts(doc);
    const std::vector<TTableCell*> secondRow = doc.Model().Row(1).Cells;

    // Unary + turns each captureless lambda into a function pointer so both share one type. Each
    // command needs three records with one slot left, so it throws ERangeError, and the texts, row
    // 2's record pointers and the row count stay as they were.
    for (auto command : {+[](TTableDocument& d) { InsertCol(d, 2); },
                         +[](TTableDocument& d) { InsertRow(d, 2); }}) {
        EXPECT_THROW(
            {
                try {
                    command(doc);
                } catch (const ERangeError& e) {
                    EXPECT_STREQ(e.what(), "範囲チェックエラー");
                    throw;
                }
            },
            ERangeError);
        EXPECT_EQ(AllRowTexts(doc), texts);
        EXPECT_EQ(doc.Model().Row(1).Cells, secondRow);
        EXPECT_EQ(doc.Model().RowList().size(), 3u);
        EXPECT_TRUE(ModelCoversGrid(doc));
    }
    // Inserting one cell needs exactly the remaining slot.
    InsertCell(doc, 1, 2);  // the last slot
    EXPECT_EQ(RowTexts(doc, 2), "|d|e");
    // Deleting a cell needs a fresh record at the row's end, and no slot is left, so the texts
    // stay "|d|e".
    EXPECT_THROW(DeleteCell(doc, 1, 2), ERangeError);
    EXPECT_EQ(RowTexts(doc, 2), "|d|e");
    // Deleting a row needs no fresh record, so it still works with the pool full, leaving two data
    // rows.
    DeleteRow(doc, 3);  // takes nothing
    EXPECT_EQ(doc.Grid().RowCount(), 3);
}
