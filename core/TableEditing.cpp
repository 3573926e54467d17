/*
 * Carries out the structural commands on a grid and its model through TTableParts. Grid row r and
 * column c (from 1) map to model row r−1 and cell c−1, so each command moves texts and records by
 * the same steps. Commands that create records first ask CheckPools and throw ERangeError before
 * any change. A position outside the data cells returns false with nothing done.
 */
#include "TableEditing.h"

#include "Errors.h"
#include "TableParts.h"

namespace {

struct TSlotCount {
    long long Rows = 0;
    long long Cells = 0;
};

// Row 0 and column 0 are the fixed headings; data cells run from 1 to count−1.
bool IsDataCell(const TGridData& grid, int col, int row) {
    return col >= 1 && col < grid.ColCount() && row >= 1 && row < grid.RowCount();
}

// The pools must be able to give `extra` before anything changes: a pool running dry half-way
// through a command would leave records and texts out of step.
void CheckPools(const TTableModel& model, TSlotCount extra) {
    // A zero demand is never refused, so a command that adds no rows passes even with the row pool
    // full.
    if ((extra.Rows > 0 && model.RowsUsed() + extra.Rows > TTableModel::kRowCapacity) ||
        (extra.Cells > 0 && model.CellsUsed() + extra.Cells > TTableModel::kCellCapacity)) {
        throw ERangeError();
    }
}

std::vector<TTableCell*>& RowCells(TTableParts table, int gridRow) {
    return table.Model.Row(gridRow - 1).Cells;
}

}  // namespace

bool InsertRow(TTableParts table, int gridRow) {
    TGridData& grid = table.Grid;
    if (!IsDataCell(grid, 1, gridRow)) {
        return false;
    }
    const int dataCols = grid.ColCount() - 1;
    CheckPools(table.Model, {1, dataCols});
    // The record goes in at model index gridRow−1 before the grid grows. Texts then move down one
    // row from the bottom up, so none is overwritten before it is copied.
    table.Model.NewRow(gridRow - 1, dataCols);
    grid.SetRowCount(grid.RowCount() + 1);
    for (int k = grid.RowCount() - 2; k >= gridRow; --k) {
        for (int c = 1; c <= dataCols; ++c) {
            grid.SetCells(c, k + 1, grid.Cells(c, k));
        }
    }
    for (int c = 1; c <= dataCols; ++c) {
        grid.SetCells(c, gridRow, {});
    }
    // Every row from gridRow down now holds a different record, so each one's caption is shown
    // again.
    for (int k = gridRow; k < grid.RowCount(); ++k) {
        table.Model.ShowRowKind(k);
    }
    return true;
}

bool InsertCol(TTableParts table, int gridCol) {
    TGridData& grid = table.Grid;
    if (!IsDataCell(grid, gridCol, 1)) {
        return false;
    }
    CheckPools(table.Model, {0, grid.RowCount() - 1});
    grid.SetColCount(grid.ColCount() + 1);
    for (int r = 1; r < grid.RowCount(); ++r) {
        for (int k = grid.ColCount() - 2; k >= gridCol; --k) {
            grid.SetCells(k + 1, r, grid.Cells(k, r));
        }
        grid.SetCells(gridCol, r, {});
        table.Model.NewCell(r - 1, gridCol - 1);
    }
    return true;
}

bool DeleteRow(TTableParts table, int gridRow) {
    TGridData& grid = table.Grid;
    // RowCount 2 means the heading row and one data row, which is kept.
    if (grid.RowCount() <= 2 || !IsDataCell(grid, 1, gridRow)) {
        return false;
    }
    auto& rows = table.Model.RowList();
    rows.erase(rows.begin() + (gridRow - 1));
    for (int k = gridRow; k <= grid.RowCount() - 2; ++k) {
        table.Model.ShowRowKind(k);
        for (int c = 1; c < grid.ColCount(); ++c) {
            grid.SetCells(c, k, grid.Cells(c, k + 1));
        }
    }
    grid.SetRowCount(grid.RowCount() - 1);
    return true;
}

bool DeleteCol(TTableParts table, int gridCol) {
    TGridData& grid = table.Grid;
    if (grid.ColCount() <= 2 || !IsDataCell(grid, gridCol, 1)) {
        return false;
    }
    for (int r = 1; r < grid.RowCount(); ++r) {
        for (int k = gridCol; k <= grid.ColCount() - 2; ++k) {
            grid.SetCells(k, r, grid.Cells(k + 1, r));
        }
        auto& cells = RowCells(table, r);
        cells.erase(cells.begin() + (gridCol - 1));
    }
    grid.SetColCount(grid.ColCount() - 1);
    return true;
}

bool InsertCell(TTableParts table, int gridCol, int gridRow) {
    TGridData& grid = table.Grid;
    if (!IsDataCell(grid, gridCol, gridRow)) {
        return false;
    }
    CheckPools(table.Model, {0, 1});
    // Example: with 3 data columns and gridCol 2, column 2's text moves to 3 and column 3's is
    // dropped. NewCell adds a record at index 1, making 4, and the erase removes index 3, the old
    // last record.
    for (int k = grid.ColCount() - 1; k > gridCol; --k) {
        grid.SetCells(k, gridRow, grid.Cells(k - 1, gridRow));
    }
    grid.SetCells(gridCol, gridRow, {});
    table.Model.NewCell(gridRow - 1, gridCol - 1);
    auto& cells = RowCells(table, gridRow);
    cells.erase(cells.begin() + (grid.ColCount() - 1));
    return true;
}

bool DeleteCell(TTableParts table, int gridCol, int gridRow) {
    TGridData& grid = table.Grid;
    if (!IsDataCell(grid, gridCol, gridRow)) {
        return false;
    }
    CheckPools(table.Model, {0, 1});
    for (int k = gridCol; k <= grid.ColCount() - 2; ++k) {
        grid.SetCells(k, gridRow, grid.Cells(k + 1, gridRow));
    }
    grid.SetCells(grid.ColCount() - 1, gridRow, {});
    auto& cells = RowCells(table, gridRow);
    cells.erase(cells.begin() + (gridCol - 1));
    // ColCount−2 is the last data index, so the row ends in a fresh record: with 3 data columns, a
    // record is added at index 2 after the erase.
    table.Model.NewCell(gridRow - 1, grid.ColCount() - 2);
    return true;
}

bool ConcatCell(TTableParts table, int gridCol, int gridRow) {
    TGridData& grid = table.Grid;
    if (gridCol < 2 || !IsDataCell(grid, gridCol, gridRow)) {
        return false;
    }
    CheckPools(table.Model, {0, 1});
    grid.SetCells(gridCol - 1, gridRow,
                  grid.Cells(gridCol - 1, gridRow) + grid.Cells(gridCol, gridRow));
    grid.SetCells(gridCol, gridRow, {});
    auto& cells = RowCells(table, gridRow);
    // The merged cell's record is replaced by a fresh one at the same index, while the left
    // neighbour keeps its own.
    cells.erase(cells.begin() + (gridCol - 1));
    table.Model.NewCell(gridRow - 1, gridCol - 1);
    return true;
}
