/*
 * Tests TGridData's basic rules: a fresh grid is 2 by 2 with data from (1,1), counts never drop
 * below two, shrinking drops text, reads outside give empty and writes outside throw, selections
 * are normalised and clamped into the data cells, the editing option switches on and off, and
 * LoadRows replaces text and counts. The last test counts observer notifications.
 */
#include "GridData.h"

#include <gtest/gtest.h>

TEST(GridData, FreshGridHasOneEmptyDataCellSelected) {
    const TGridData grid;
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cells(1, 1), "");
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 1, 1}));
    EXPECT_FALSE(grid.Editing());
}

TEST(GridData, ShrinkingDiscardsTextForGood) {
    TGridData grid;
    grid.SetColCount(5);
    grid.SetRowCount(4);
    for (int c = 1; c < 5; ++c) {
        EXPECT_EQ(grid.Cells(c, 3), "") << c;
    }
    grid.SetCells(4, 3, "col4");
    grid.SetCells(1, 3, "row3");
    grid.SetColCount(2);
    grid.SetRowCount(3);
    // Growing back to the old size shows that the dropped cells return empty rather than with
    // their old text.
    grid.SetColCount(5);
    grid.SetRowCount(4);
    EXPECT_EQ(grid.Cells(4, 3), "");
    EXPECT_EQ(grid.Cells(1, 3), "");
}

TEST(GridData, CountsNeverFallBelowTwo) {
    TGridData grid;
    // Zero and negative counts both clamp to the minimum of two, leaving one data column and row.
    grid.SetColCount(0);
    grid.SetRowCount(-7);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 2);
}

TEST(GridData, CellsOutsideReadEmptyAndRefuseWrites) {
    TGridData grid;
    EXPECT_EQ(grid.Cells(9, 9), "");
    EXPECT_EQ(grid.Cells(-1, 0), "");
    // Column 2 lies outside a fresh two-column grid and throws std::out_of_range, while fixed
    // column 0 may be written.
    EXPECT_THROW(grid.SetCells(2, 1, "x"), std::out_of_range);
    EXPECT_NO_THROW(grid.SetCells(0, 1, "fixed column"));
}

TEST(GridData, SelectionIsNormalisedWhicheverWayItWasDragged) {
    struct Case {
        const char* name;
        int anchorCol, anchorRow, col, row;
        TGridRect expected;
    };
    // ClampedIntoData: in a 5 by 5 grid the anchor (0,0) clamps to the first data cell (1,1) and
    // (9,9) to the last, (4,4).
    const Case cases[] = {
        {"UpLeft", 3, 4, 1, 2, {1, 2, 3, 4}},          {"DownRight", 1, 2, 3, 4, {1, 2, 3, 4}},
        {"UpRight", 1, 4, 3, 2, {1, 2, 3, 4}},         {"SingleCell", 2, 2, 2, 2, {2, 2, 2, 2}},
        {"ClampedIntoData", 0, 0, 9, 9, {1, 1, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGridData grid;
        grid.SetColCount(5);
        grid.SetRowCount(5);
        grid.SelectRange(c.anchorCol, c.anchorRow, c.col, c.row);
        EXPECT_EQ(grid.Selection(), c.expected);
        // Whichever way the drag went, the current cell must lie inside the normalised selection.
        EXPECT_TRUE(grid.Selection().Contains(grid.Col(), grid.Row()));
    }
}

TEST(GridData, DragEndsOnTheCurrentCell) {
    TGridData grid;
    grid.SetColCount(5);
    grid.SetRowCount(5);
    grid.SelectRange(3, 4, 1, 2);
    // The current cell is the end of the drag, (1,2), not its anchor (3,4).
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 2);
}

TEST(GridData, ShrinkingKeepsCurrentCellAndSelectionInside) {
    TGridData grid;
    grid.SetColCount(6);
    grid.SetRowCount(6);
    grid.SelectRange(2, 2, 5, 5);
    // Shrinking to 3 columns and 4 rows leaves data columns 1 to 2 and rows 1 to 3, so the
    // selection (2,2)-(5,5) is cut to (2,2)-(2,3) and the current cell (5,5) moves to (2,3).
    grid.SetColCount(3);
    grid.SetRowCount(4);
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 2, 2, 3}));
}

TEST(GridData, EditSwitchAddsAndRemovesEditing) {
    TGridData grid;
    const TGridOptions base{TGridOption::goFixedVertLine, TGridOption::goFixedHorzLine,
                            TGridOption::goVertLine, TGridOption::goHorzLine,
                            TGridOption::goRangeSelect};
    EXPECT_EQ(base.Bits(), 31);
    // With and Without return new sets, so removing goEditing gives back exactly the base set,
    // bits 31.
    grid.SetOptions(base.With(TGridOption::goEditing));
    EXPECT_TRUE(grid.Editing());
    grid.SetOptions(grid.Options().Without(TGridOption::goEditing));
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(grid.Options(), base);
}

TEST(GridData, LoadRowsReplacesEverything) {
    TGridData grid;
    grid.SetColCount(6);
    grid.SetRowCount(6);
    grid.SetCells(5, 5, "old");
    grid.SetCells(0, 3, "thead");
    grid.SelectRange(2, 2, 4, 4);
    // The second argument sets the column count; two rows plus the fixed row make three rows, a
    // short row is padded with empty cells, the fixed column is cleared and the selection returns
    // to (1,1).
    grid.LoadRows({{"a", "b"}, {"c"}}, 3);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cells(1, 1), "a");
    EXPECT_EQ(grid.Cells(2, 1), "b");
    EXPECT_EQ(grid.Cells(1, 2), "c");
    EXPECT_EQ(grid.Cells(2, 2), "");
    EXPECT_EQ(grid.Cells(0, 2), "");
    EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 1, 1}));
    // Growing again shows the old cells were discarded, not merely hidden.
    grid.SetColCount(6);
    grid.SetRowCount(6);
    EXPECT_EQ(grid.Cells(5, 5), "");
    EXPECT_EQ(grid.Cells(0, 3), "");
}

namespace {
struct RecordingObserver : TGridObserver {
    int aboutToReset = 0, reset = 0, cells = 0;
    void GridAboutToReset() override { ++aboutToReset; }
    void GridReset() override { ++reset; }
    void CellChanged(int, int) override { ++cells; }
};
}  // namespace

TEST(GridData, ObserverHearsOfEveryChangeOnce) {
    RecordingObserver observer;  // outlives the grid, which tells it of its end
    TGridData grid;
    grid.SetObserver(&observer);
    grid.SetColCount(4);
    grid.SetColCount(4);  // unchanged: nothing to tell
    grid.SetCells(1, 1, "x");
    grid.LoadRows({{"a"}}, 2);
    // The changing SetColCount and the LoadRows each give one reset pair; SetCells gives the one
    // CellChanged, and LoadRows none.
    EXPECT_EQ(observer.aboutToReset, 2);
    EXPECT_EQ(observer.reset, 2);
    EXPECT_EQ(observer.cells, 1);
}
