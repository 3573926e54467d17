#include "TableEditing.h"

#include <algorithm>

#include "Errors.h"
#include "TableDocument.h"

namespace {

struct TSlotCount {
    long long Rows = 0;
    long long Cells = 0;
};

bool IsDataCell(const TGridData& grid, int col, int row) {
    return col >= 1 && col < grid.ColCount() && row >= 1 && row < grid.RowCount();
}

// Makes sure that every data row has its record with all its cells and that the pools can
// then give `extra` more. A pool running dry half-way through a command would leave records
// and texts out of step, so the whole need is checked before anything changes.
void Prepare(TTableDocument& table, TSlotCount extra) {
    TTableModel& model = table.Model();
    const TGridData& grid = table.Grid();
    const int dataCols = grid.ColCount() - 1;
    const auto& rows = model.RowList();
    TSlotCount need = extra;
    for (int r = 0; r < grid.RowCount() - 1; ++r) {
        if (r < static_cast<int>(rows.size())) {
            need.Cells += std::max(0, dataCols - static_cast<int>(rows[r]->Cells.size()));
        } else {
            need.Rows += 1;
            need.Cells += dataCols;
        }
    }
    if ((need.Rows > 0 && model.RowsUsed() + need.Rows > TTableModel::kRowCapacity) ||
        (need.Cells > 0 && model.CellsUsed() + need.Cells > TTableModel::kCellCapacity)) {
        throw ERangeError();
    }
    for (int r = 0; r < grid.RowCount() - 1; ++r) {
        model.EnsureCell(r, dataCols - 1);
    }
}

std::vector<TTableCell*>& RowCells(TTableDocument& table, int gridRow) {
    return table.Model().Row(gridRow - 1).Cells;
}

}  // namespace

void InsertRow(TTableDocument& table, int gridRow) {
    TGridData& grid = table.Grid();
    if (!IsDataCell(grid, 1, gridRow)) {
        return;
    }
    const int dataCols = grid.ColCount() - 1;
    Prepare(table, {1, dataCols});
    table.Model().NewRow(gridRow - 1, dataCols);
    grid.SetRowCount(grid.RowCount() + 1);
    for (int k = grid.RowCount() - 2; k >= gridRow; --k) {
        for (int c = 1; c <= dataCols; ++c) {
            grid.SetCells(c, k + 1, grid.Cells(c, k));
        }
    }
    for (int c = 1; c <= dataCols; ++c) {
        grid.SetCells(c, gridRow, {});
    }
    for (int k = gridRow; k < grid.RowCount(); ++k) {
        table.Model().ShowRowKind(k);
    }
}

void InsertCol(TTableDocument& table, int gridCol) {
    TGridData& grid = table.Grid();
    if (!IsDataCell(grid, gridCol, 1)) {
        return;
    }
    Prepare(table, {0, grid.RowCount() - 1});
    grid.SetColCount(grid.ColCount() + 1);
    for (int r = 1; r < grid.RowCount(); ++r) {
        for (int k = grid.ColCount() - 2; k >= gridCol; --k) {
            grid.SetCells(k + 1, r, grid.Cells(k, r));
        }
        grid.SetCells(gridCol, r, {});
        table.Model().NewCell(r - 1, gridCol - 1);
    }
}

void DeleteRow(TTableDocument& table, int gridRow) {
    TGridData& grid = table.Grid();
    if (grid.RowCount() <= 2 || !IsDataCell(grid, 1, gridRow)) {
        return;
    }
    Prepare(table, {});
    auto& rows = table.Model().RowList();
    rows.erase(rows.begin() + (gridRow - 1));
    for (int k = gridRow; k <= grid.RowCount() - 2; ++k) {
        table.Model().ShowRowKind(k);
        for (int c = 1; c < grid.ColCount(); ++c) {
            grid.SetCells(c, k, grid.Cells(c, k + 1));
        }
    }
    grid.SetRowCount(grid.RowCount() - 1);
}

void DeleteCol(TTableDocument& table, int gridCol) {
    TGridData& grid = table.Grid();
    if (grid.ColCount() <= 2 || !IsDataCell(grid, gridCol, 1)) {
        return;
    }
    Prepare(table, {});
    for (int r = 1; r < grid.RowCount(); ++r) {
        for (int k = gridCol; k <= grid.ColCount() - 2; ++k) {
            grid.SetCells(k, r, grid.Cells(k + 1, r));
        }
        auto& cells = RowCells(table, r);
        cells.erase(cells.begin() + (gridCol - 1));
    }
    grid.SetColCount(grid.ColCount() - 1);
}

void InsertCell(TTableDocument& table, int gridCol, int gridRow) {
    TGridData& grid = table.Grid();
    if (!IsDataCell(grid, gridCol, gridRow)) {
        return;
    }
    Prepare(table, {0, 1});
    for (int k = grid.ColCount() - 1; k > gridCol; --k) {
        grid.SetCells(k, gridRow, grid.Cells(k - 1, gridRow));
    }
    grid.SetCells(gridCol, gridRow, {});
    table.Model().NewCell(gridRow - 1, gridCol - 1);
    auto& cells = RowCells(table, gridRow);
    cells.erase(cells.begin() + (grid.ColCount() - 1));
}

void DeleteCell(TTableDocument& table, int gridCol, int gridRow) {
    TGridData& grid = table.Grid();
    if (!IsDataCell(grid, gridCol, gridRow)) {
        return;
    }
    Prepare(table, {0, 1});
    for (int k = gridCol; k <= grid.ColCount() - 2; ++k) {
        grid.SetCells(k, gridRow, grid.Cells(k + 1, gridRow));
    }
    grid.SetCells(grid.ColCount() - 1, gridRow, {});
    auto& cells = RowCells(table, gridRow);
    cells.erase(cells.begin() + (gridCol - 1));
    table.Model().NewCell(gridRow - 1, grid.ColCount() - 2);
}

void ConcatCell(TTableDocument& table, int gridCol, int gridRow) {
    TGridData& grid = table.Grid();
    if (gridCol < 2 || !IsDataCell(grid, gridCol, gridRow)) {
        return;
    }
    Prepare(table, {0, 1});
    grid.SetCells(gridCol - 1, gridRow,
                  grid.Cells(gridCol - 1, gridRow) + grid.Cells(gridCol, gridRow));
    grid.SetCells(gridCol, gridRow, {});
    auto& cells = RowCells(table, gridRow);
    cells.erase(cells.begin() + (gridCol - 1));
    table.Model().NewCell(gridRow - 1, gridCol - 1);
}
