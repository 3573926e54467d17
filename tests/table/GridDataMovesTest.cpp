/*
 * Checks TGridData's observer hooks: CanMoveCurrent can veto a move of the current cell, Options
 * reads the base set apart from the options in force, and the observer is told when the grid is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GridData.h"

namespace {

// Refuses moves into one column and records what it was asked and told.
struct RefusingObserver : TGridObserver {
    int refusedCol = 3;
    std::vector<std::pair<int, int>> asked;
    int selectionChanges = 0;
    bool destroyed = false;

    void GridAboutToReset() override {}
    void GridReset() override {}
    void CellChanged(int, int) override {}
    void SelectionChanged() override { ++selectionChanges; }
    // Records every cell it is asked about and refuses only refusedCol, so a test can check both
    // the veto and the order of the questions.
    bool CanMoveCurrent(int col, int row) override {
        asked.emplace_back(col, row);
        return col != refusedCol;
    }
    void GridDestroyed() override { destroyed = true; }
};

}  // namespace

TEST(GridDataMoves, TheObserverMayRefuseAMoveOfTheCurrentCell) {
    RefusingObserver observer;
    TGridData grid;
    grid.SetColCount(5);
    grid.SetRowCount(5);
    grid.SetObserver(&observer);
    grid.SelectRange(1, 1, 3, 2);  // refused: neither the cell nor the selection change
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 1, 1}));
    EXPECT_EQ(observer.selectionChanges, 0);
    grid.SelectRange(4, 4, 1, 1);  // the current cell stays: nothing to ask
    EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 4, 4}));
    // Column 9 clamps to 4, the last data column of five, before the question; the refused
    // question for (3,2) is already first in the list.
    grid.SetCurrent(9, 2);  // asked about the clamped cell
    EXPECT_EQ(grid.Col(), 4);
    EXPECT_EQ(observer.asked, (std::vector<std::pair<int, int>>{{3, 2}, {4, 2}}));
}

TEST(GridDataMoves, OptionsReadTheBaseSetWhateverIsInForce) {
    TGridData grid;
    EXPECT_EQ(grid.Options().Bits(), 31);  // the string grid's default
    const TGridOptions cell{TGridOption::goEditing};
    // SetOptionsInForce changes what Editing reports but not Options, while SetOptions below
    // replaces both.
    grid.SetOptionsInForce(cell);
    EXPECT_TRUE(grid.Editing());
    EXPECT_EQ(grid.Options().Bits(), 31);
    grid.SetOptions(TGridOptions{TGridOption::goRowSelect});
    EXPECT_EQ(grid.OptionsInForce(), (TGridOptions{TGridOption::goRowSelect}));
    EXPECT_FALSE(grid.Editing());
}

TEST(GridDataMoves, TheObserverHearsOfTheGridsEnd) {
    RefusingObserver observer;
    auto grid = std::make_unique<TGridData>();
    grid->SetObserver(&observer);
    // Destroying the grid must reach the observer, which outlives it here.
    grid.reset();
    EXPECT_TRUE(observer.destroyed);
}
