/*
 * Maps grid coordinates to the model's cell records and applies property and attribute edits to
 * rectangles of cells. Grid row 0 and column 0 hold no record: data cell (c, r) is record c - 1 of
 * model row r - 1. Every writing edit goes through ChangeHeldCells. It clips the rectangle to the
 * data cells and changes only positions that have a record, so a short model row is passed over
 * rather than grown.
 */
#include "CellProperties.h"

#include <algorithm>
#include <utility>

#include "TableDocument.h"
#include "TableParts.h"

namespace {

// Visits the rectangle, clipped to the data cells, row by row and left to right.
template <typename Visit>
void ForEachCell(const TGridData& grid, const TGridRect& rect, Visit visit) {
    // Clipping keeps the loop inside columns 1..ColCount-1 and rows 1..RowCount-1. For example,
    // Left 0 and Right 10 on a grid of 5 columns visit columns 1 to 4. A rectangle lying wholly
    // outside visits nothing.
    const int right = std::min(rect.Right, grid.ColCount() - 1);
    const int bottom = std::min(rect.Bottom, grid.RowCount() - 1);
    for (int r = std::max(rect.Top, 1); r <= bottom; ++r) {
        for (int c = std::max(rect.Left, 1); c <= right; ++c) {
            visit(c, r);
        }
    }
}

template <typename Change>
void ChangeHeldCells(TTableParts table, const TGridRect& rect, Change change) {
    ForEachCell(table.Grid, rect, [&](int c, int r) {
        if (TTableCell* cell = FindCell(table, c, r)) {
            change(*cell);
        }
    });
}

}  // namespace

TTableCell* FindCell(TTableParts table, int gridCol, int gridRow) {
    // Shares the single bounds check of the const lookup below.
    return const_cast<TTableCell*>(FindCell(table.Grid, table.Model, gridCol, gridRow));
}

const TTableCell* FindCell(const TTableDocument& table, int gridCol, int gridRow) {
    return FindCell(table.Grid(), table.Model(), gridCol, gridRow);
}

const TTableCell* FindCell(const TGridData& grid, const TTableModel& model, int gridCol,
                           int gridRow) {
    const auto& rows = model.RowList();
    // The row must exist in both the grid and the model: with 3 model rows and a grid of 5 rows,
    // gridRow 4 gives nullptr. The column is checked against the grid here and against that row's
    // cell count below.
    if (gridRow < 1 || gridRow >= grid.RowCount() || gridRow > static_cast<int>(rows.size()) ||
        gridCol < 1 || gridCol >= grid.ColCount()) {
        return nullptr;
    }
    const auto& cells = rows[gridRow - 1]->Cells;
    return gridCol <= static_cast<int>(cells.size()) ? cells[gridCol - 1] : nullptr;
}

void SetCellsTh(TTableParts table, const TGridRect& rect, bool th) {
    ChangeHeldCells(table, rect, [th](TTableCell& cell) { cell.Th = th; });
}

void SetCellsEm(TTableParts table, const TGridRect& rect, bool em) {
    ChangeHeldCells(table, rect, [em](TTableCell& cell) { cell.Em = em; });
}

void SetCellsHref(TTableParts table, const TGridRect& rect, const std::string& href) {
    ChangeHeldCells(table, rect, [&href](TTableCell& cell) { cell.SetHref(href); });
}

bool StoreCellAttributes(TTableParts table, const TGridRect& rect, int gridCol, int gridRow,
                         const TAttributeLines& lines) {
    // A selection of more than one cell stores nothing and returns false, wherever (gridCol,
    // gridRow) lies.
    if (rect.Left != rect.Right || rect.Top != rect.Bottom) {
        return false;
    }
    TTableCell* cell = FindCell(table, gridCol, gridRow);
    if (!cell) {
        return false;
    }
    cell->SetAttributes(lines);
    return true;
}

void SetAttributeInCells(TTableParts table, const TGridRect& rect, std::string_view name,
                         std::string_view value) {
    ChangeHeldCells(table, rect,
                    [&](TTableCell& cell) { SetAttribute(cell.EditAttributes(), name, value); });
}

void SetScopeOfHeaderCells(TTableParts table, const TGridRect& rect, std::string_view scope) {
    ChangeHeldCells(table, rect, [&](TTableCell& cell) {
        // Covered cells are passed over even when they are marked as header cells.
        if (cell.Th && cell.Cover == TCellCover::ccNone) {
            SetAttribute(cell.EditAttributes(), "scope", scope);
        }
    });
}

std::vector<std::string> AttributeNamesInCells(const TTableDocument& table, const TGridRect& rect) {
    std::vector<std::string> names;
    ForEachCell(table.Grid(), rect, [&](int c, int r) {
        const TTableCell* cell = FindCell(table, c, r);
        if (!cell) {
            return;
        }
        for (const std::string& line : cell->Attributes()) {
            const std::string_view name = AttributeLineName(line);
            // Names are compared with SameAttributeName, so names that comparison treats as equal
            // are listed once, in the spelling met first.
            if (std::none_of(names.begin(), names.end(), [&](const std::string& seen) {
                    return SameAttributeName(seen, name);
                })) {
                names.emplace_back(name);
            }
        }
    });
    return names;
}

void DeleteAttributesInCells(TTableParts table, const TGridRect& rect,
                             const std::vector<std::string>& names) {
    // Each name makes its own pass over the rectangle, so a name listed twice makes two passes and
    // deletes two of its lines where a cell has them.
    for (const std::string& name : names) {
        ChangeHeldCells(table, rect,
                        [&](TTableCell& cell) { DeleteAttribute(cell.EditAttributes(), name); });
    }
}
