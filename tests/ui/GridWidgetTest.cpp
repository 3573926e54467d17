/*
 * Drives a TStrColGrid view over a TGridData with real mouse and key events, and checks that the
 * data object and the view stay in step in both directions. Each test gets a fresh three-by-three
 * grid from the fixture. The grid is shown and exposed before any event is sent, because visual
 * rectangles and hit tests need a laid-out window.
 */
#include <gtest/gtest.h>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "GridData.h"
#include "StrColGrid.h"

namespace {

// The view holds a reference to `data`, so `data` is declared first; members are destroyed in
// reverse order, so the grid goes before the data it reads.
struct GridWidgetFixture : ::testing::Test {
    TGridData data;
    std::unique_ptr<TStrColGrid> grid;
    void SetUp() override {
        data.LoadRows({{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}}, 4);
        grid = std::make_unique<TStrColGrid>(data);
        grid->resize(400, 300);
        grid->show();
        // A fatal failure here skips the test body, so no events are sent to a window that was
        // never mapped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    // Takes the grid's 1-based column and row and turns them into the model's 0-based index; for
    // example, CellCentre(3, 3) is the centre of model index (2, 2).
    QPoint CellCentre(int col, int row) const {
        return grid->visualRect(grid->model()->index(row - 1, col - 1)).center();
    }
};

}  // namespace

TEST_F(GridWidgetFixture, ShowsDataCellsAndFixedTextsAsHeaders) {
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->columnCount(), 3);
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), QStringLiteral("f"));
    // Data column 0 supplies the vertical header texts: row 2 of the data appears as header
    // section 1, because the model is 0-based.
    data.SetCells(0, 2, "thead");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("thead"));
    EXPECT_EQ(grid->horizontalHeader()->defaultSectionSize(), 50);
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 20);
}

// Dragging from (3, 3) back to (1, 2) must give the normalised rectangle {1, 2, 3, 3}. The current
// cell is where the mouse was released, and the intermediate moves add no clicks.
TEST_F(GridWidgetFixture, DragSelectsANormalisedRectangleAndClicksOnce) {
    QSignalSpy clicks(grid.get(), &TStrColGrid::Click);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, CellCentre(3, 3));
    QTest::mouseMove(grid->viewport(), CellCentre(2, 2));
    QTest::mouseMove(grid->viewport(), CellCentre(1, 2));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, CellCentre(1, 2));
    EXPECT_EQ(data.Selection(), (TGridRect{1, 2, 3, 3}));
    EXPECT_EQ(data.Col(), 1);
    EXPECT_EQ(data.Row(), 2);
    EXPECT_EQ(clicks.count(), 1);
}

// Trace from (1, 1): Right goes to (2, 1), Down to (2, 2), and Shift+Right extends to {2, 2, 3,
// 2}, which makes three clicks. The first Up reaches row 1 and makes a fourth click; the second Up
// cannot move and adds none.
TEST_F(GridWidgetFixture, EachKeyboardMoveClicks) {
    grid->setFocus();
    QSignalSpy clicks(grid.get(), &TStrColGrid::Click);
    QTest::keyClick(grid.get(), Qt::Key_Right);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(data.Col(), 2);
    EXPECT_EQ(data.Row(), 2);
    QTest::keyClick(grid.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(data.Selection(), (TGridRect{2, 2, 3, 2}));
    EXPECT_EQ(clicks.count(), 3);
    QTest::keyClick(grid.get(), Qt::Key_Up);
    QTest::keyClick(grid.get(), Qt::Key_Up);  // already in the first row: no move
    EXPECT_EQ(clicks.count(), 4);
}

TEST_F(GridWidgetFixture, DataSideSelectionShowsInTheView) {
    data.SelectRange(3, 3, 2, 1);
    // Model (0, 1) is column 2, row 1. The six selected indexes are columns 2 to 3 across rows 1
    // to 3.
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 1));
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 6);
    // Reloading with fewer rows must shrink the model and pull the current index back inside it.
    data.LoadRows({{"x"}}, 2);
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 0));
}

TEST_F(GridWidgetFixture, TypingNeedsTheEditSwitch) {
    const QModelIndex cell = grid->model()->index(0, 0);
    // Without goEditing the model refuses every write. Once it is set, non-ASCII text reaches the
    // data unchanged.
    EXPECT_FALSE(grid->model()->setData(cell, "typed"));
    grid->SetOptions(data.Options().With(TGridOption::goEditing));
    EXPECT_TRUE(grid->model()->setData(cell, "東京"));
    EXPECT_EQ(data.Cells(1, 1), "東京");
}
