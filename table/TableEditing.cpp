#include "TableEditing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "AttributeList.h"
#include "CellMerging.h"
#include "Errors.h"
#include "TableParts.h"

namespace {

bool IsDataCell(const TGridData& grid, int col, int row) {
    return col >= 1 && col < grid.ColCount() && row >= 1 && row < grid.RowCount();
}

// A command that would take the table past the ceiling is refused before anything changes: a
// refusal half-way would leave records and texts out of step.
void CheckGrowth(long long rows, long long cols) {
    if (!TTableModel::Fits(rows, cols)) {
        throw ERangeError(rows * cols);
    }
}

std::vector<TTableCell*>& RowCells(TTableParts table, int gridRow) {
    return table.Model.Row(gridRow - 1).Cells;
}

// A merged area: an anchor whose colspan/rowspan reaches over cells a merge covered. The
// anchor's record stays the same one while rows and columns move around it.
struct TSpan {
    TTableCell* Anchor;
    TGridRect Area;
    int Width() const { return Area.Right - Area.Left + 1; }
    int Height() const { return Area.Bottom - Area.Top + 1; }
};

TCellCover CoverAt(TTableParts table, int gridCol, int gridRow) {
    const TTableCell* cell = FindCell(table, gridCol, gridRow);
    return cell ? cell->Cover : TCellCover::ccNone;
}

// The merged areas the rows top…bottom take part in, clipped to the grid. A span typed by
// hand covers no cell and is left to the user.
std::vector<TSpan> SpansIn(TTableParts table, int top, int bottom) {
    const TGridData& grid = table.Grid;
    const auto& rows = table.Model.RowList();
    std::vector<TSpan> spans;
    if (!TTableCell::AnyHasLinkOrAttributes()) {
        return spans;
    }
    const int last = std::min({bottom, grid.RowCount() - 1, static_cast<int>(rows.size())});
    for (int r = 1; r <= last; ++r) {
        // The records read in place: a long table's rows are all passed on every row command.
        const std::vector<TTableCell*>& cells = rows[r - 1]->Cells;
        const int columns = std::min(grid.ColCount() - 1, static_cast<int>(cells.size()));
        for (int c = 1; c <= columns; ++c) {
            TTableCell* cell = cells[c - 1];
            // Only an anchor carries a span entry; the scan passes plain cells at once.
            if (cell->Cover != TCellCover::ccNone || cell->Attributes().empty()) {
                continue;
            }
            const int width = SpanValue(*cell, "colspan");
            const int height = SpanValue(*cell, "rowspan");
            const bool merged = (width > 1 && CoverAt(table, c + 1, r) == TCellCover::ccLeft) ||
                                (height > 1 && CoverAt(table, c, r + 1) == TCellCover::ccAbove);
            const TGridRect area{c, r, std::min(c + width - 1, grid.ColCount() - 1),
                                 std::min(r + height - 1, grid.RowCount() - 1)};
            if (merged && area.Bottom >= top) {
                spans.push_back({cell, area});
            }
        }
    }
    return spans;
}

void SetSpanSize(TTableCell& anchor, int width, int height) {
    SetSpan(anchor, "colspan", width);
    SetSpan(anchor, "rowspan", height);
}

void FreeArea(TTableParts table, const TGridRect& area) {
    for (int r = area.Top; r <= area.Bottom; ++r) {
        for (int c = area.Left; c <= area.Right; ++c) {
            FreeCovered(table, c, r);
        }
    }
}

// Covers the cells of the area a span anchored at its top-left takes, as a merge does.
void CoverArea(TTableParts table, const TGridRect& area) {
    for (int r = area.Top; r <= area.Bottom; ++r) {
        for (int c = area.Left; c <= area.Right; ++c) {
            const TCellCover cover = c > area.Left  ? TCellCover::ccLeft
                                     : r > area.Top ? TCellCover::ccAbove
                                                    : TCellCover::ccNone;
            // Cells already covered keep whatever text they have.
            if (cover != TCellCover::ccNone && CoverAt(table, c, r) != cover) {
                CoverCell(table, c, r, cover);
            }
        }
    }
}

// A change of one row's cells moves a span that reaches into other rows out of shape: such a
// span is unmerged first, as the user would have to.
void UnmergeSpansBrokenInRow(TTableParts table, int gridCol, int gridRow) {
    for (const TSpan& span : SpansIn(table, gridRow, gridRow)) {
        if (span.Area.Top <= gridRow && span.Height() > 1 && span.Area.Right >= gridCol) {
            SetSpanSize(*span.Anchor, 1, 1);
            FreeArea(table, span.Area);
        }
    }
}

// The spans of one row that a change at gridCol on moves, with what each becomes.
std::vector<TSpan> SpansOfRow(TTableParts table, int gridCol, int gridRow) {
    std::vector<TSpan> spans;
    for (const TSpan& span : SpansIn(table, gridRow, gridRow)) {
        if (span.Area.Top == gridRow && span.Area.Right >= gridCol) {
            spans.push_back(span);
        }
    }
    return spans;
}

// The areas of the spans, which a command may re-cover or free in place.
std::vector<TGridRect> AreasOf(const std::vector<TSpan>& spans) {
    std::vector<TGridRect> areas;
    areas.reserve(spans.size());
    for (const TSpan& span : spans) {
        areas.push_back(span.Area);
    }
    return areas;
}

// What a change within one row touches: the row from firstCol on, and every span the row
// takes part in, which the change may unmerge, move or free.
TChangeScope RowScope(TTableParts table, int gridCol, int gridRow, int width) {
    TChangeScope scope;
    scope.FirstRow = scope.LastRow = gridRow - 1;
    scope.Front = gridCol - 1;
    scope.Width = width;
    scope.Areas = AreasOf(SpansIn(table, gridRow, gridRow));
    return scope;
}

}  // namespace

bool InsertRow(TTableParts table, int gridRow) {
    TGridData& grid = table.Grid;
    if (!IsDataCell(grid, 1, gridRow)) {
        return false;
    }
    const int dataCols = grid.ColCount() - 1;
    CheckGrowth(grid.RowCount(), dataCols);
    std::vector<TSpan> widened;
    for (const TSpan& span : SpansIn(table, gridRow, gridRow)) {
        if (span.Area.Top < gridRow) {
            widened.push_back(span);
        }
    }
    TChangeScope scope;
    scope.Areas = AreasOf(widened);
    Expect(table, scope);
    table.Model.NewRow(gridRow - 1, dataCols);
    // The rows below move whole, their role captions with them.
    grid.InsertDataRow(gridRow);
    table.Model.ShowRowKind(gridRow);
    // A row inserted inside a span lengthens it, its new cells covered.
    for (const TSpan& span : widened) {
        SetSpanSize(*span.Anchor, span.Width(), span.Height() + 1);
        CoverArea(table, {span.Area.Left, span.Area.Top, span.Area.Right, span.Area.Bottom + 1});
    }
    return true;
}

bool InsertCol(TTableParts table, int gridCol) {
    TGridData& grid = table.Grid;
    if (!IsDataCell(grid, gridCol, 1)) {
        return false;
    }
    CheckGrowth(grid.RowCount() - 1, grid.ColCount());
    std::vector<TSpan> widened;
    for (const TSpan& span : SpansIn(table, 1, grid.RowCount() - 1)) {
        if (span.Area.Left < gridCol && gridCol <= span.Area.Right) {
            widened.push_back(span);
        }
    }
    Expect(table, {0, grid.RowCount() - 2, gridCol - 1, 0, {}, AreasOf(widened)});
    grid.InsertDataCol(gridCol);
    for (int r = 1; r < grid.RowCount(); ++r) {
        table.Model.NewCell(r - 1, gridCol - 1);
    }
    for (const TSpan& span : widened) {
        SetSpanSize(*span.Anchor, span.Width() + 1, span.Height());
        CoverArea(table, {span.Area.Left, span.Area.Top, span.Area.Right + 1, span.Area.Bottom});
    }
    return true;
}

bool InsertRowBelow(TTableParts table, int gridRow) {
    const TGridData& grid = table.Grid;
    if (!IsDataCell(grid, 1, gridRow)) {
        return false;
    }
    if (gridRow + 1 < grid.RowCount()) {
        return InsertRow(table, gridRow + 1);
    }
    return GrowTable(table, grid.ColCount(), grid.RowCount() + 1);
}

bool InsertColRight(TTableParts table, int gridCol) {
    const TGridData& grid = table.Grid;
    if (!IsDataCell(grid, gridCol, 1)) {
        return false;
    }
    if (gridCol + 1 < grid.ColCount()) {
        return InsertCol(table, gridCol + 1);
    }
    return GrowTable(table, grid.ColCount() + 1, grid.RowCount());
}

bool GrowTable(TTableParts table, int colCount, int rowCount) {
    TGridData& grid = table.Grid;
    const long long oldCols = grid.ColCount() - 1;
    const long long oldRows = grid.RowCount() - 1;
    const long long cols = std::max<long long>(colCount - 1, oldCols);
    const long long rows = std::max<long long>(rowCount - 1, oldRows);
    if (cols == oldCols && rows == oldRows) {
        return false;
    }
    CheckGrowth(rows, cols);
    if (cols > oldCols) {
        Expect(table, {0, static_cast<int>(oldRows) - 1, static_cast<int>(oldCols), 0, {}, {}});
    }
    grid.SetColCount(static_cast<int>(cols) + 1);
    grid.SetRowCount(static_cast<int>(rows) + 1);
    for (int r = 0; r < oldRows; ++r) {
        table.Model.EnsureCell(r, static_cast<int>(cols) - 1);
    }
    for (int r = static_cast<int>(oldRows); r < rows; ++r) {
        table.Model.NewRow(r, static_cast<int>(cols));
        table.Model.ShowRowKind(r + 1);
    }
    return true;
}

bool DeleteRow(TTableParts table, int gridRow) {
    TGridData& grid = table.Grid;
    if (grid.RowCount() <= 2 || !IsDataCell(grid, 1, gridRow)) {
        return false;
    }
    std::vector<TSpan> crossed;
    for (const TSpan& span : SpansIn(table, gridRow, gridRow)) {
        if (span.Area.Top <= gridRow) {
            crossed.push_back(span);
        }
    }
    Expect(table, {0, -1, 0, 0, {gridRow - 1}, AreasOf(crossed)});
    auto& rows = table.Model.RowList();
    rows.erase(rows.begin() + (gridRow - 1));
    grid.RemoveDataRow(gridRow);
    // A span loses the row; one whose anchor went frees the cells it covered.
    for (const TSpan& span : crossed) {
        const TGridRect rest{span.Area.Left, span.Area.Top, span.Area.Right, span.Area.Bottom - 1};
        if (span.Area.Top == gridRow) {
            FreeArea(table, rest);
        } else {
            SetSpanSize(*span.Anchor, span.Width(), span.Height() - 1);
        }
    }
    return true;
}

bool DeleteCol(TTableParts table, int gridCol) {
    TGridData& grid = table.Grid;
    if (grid.ColCount() <= 2 || !IsDataCell(grid, gridCol, 1)) {
        return false;
    }
    std::vector<TSpan> crossed;
    for (const TSpan& span : SpansIn(table, 1, grid.RowCount() - 1)) {
        if (span.Area.Left <= gridCol && gridCol <= span.Area.Right) {
            crossed.push_back(span);
        }
    }
    Expect(table, {0, grid.RowCount() - 2, gridCol - 1, 1, {}, AreasOf(crossed)});
    grid.RemoveDataCol(gridCol);
    for (int r = 1; r < grid.RowCount(); ++r) {
        auto& cells = RowCells(table, r);
        cells.erase(cells.begin() + (gridCol - 1));
    }
    for (const TSpan& span : crossed) {
        const TGridRect rest{span.Area.Left, span.Area.Top, span.Area.Right - 1, span.Area.Bottom};
        if (span.Area.Left == gridCol) {
            FreeArea(table, rest);
        } else {
            SetSpanSize(*span.Anchor, span.Width() - 1, span.Height());
        }
    }
    return true;
}

bool InsertCell(TTableParts table, int gridCol, int gridRow) {
    TGridData& grid = table.Grid;
    if (!IsDataCell(grid, gridCol, gridRow)) {
        return false;
    }
    Expect(table, RowScope(table, gridCol, gridRow, grid.ColCount() - gridCol));
    UnmergeSpansBrokenInRow(table, gridCol, gridRow);
    const std::vector<TSpan> moved = SpansOfRow(table, gridCol, gridRow);
    for (int k = grid.ColCount() - 1; k > gridCol; --k) {
        grid.SetCells(k, gridRow, grid.Cells(k - 1, gridRow));
    }
    grid.SetCells(gridCol, gridRow, {});
    table.Model.NewCell(gridRow - 1, gridCol - 1);
    auto& cells = RowCells(table, gridRow);
    cells.erase(cells.begin() + (grid.ColCount() - 1));
    // A span the cell went into grows by it; one right of it moves along, losing what was
    // pushed out of the row.
    for (const TSpan& span : moved) {
        const int shift = span.Area.Left >= gridCol ? 1 : 0;
        const TGridRect area{span.Area.Left + shift, gridRow,
                             std::min(span.Area.Right + 1, grid.ColCount() - 1), gridRow};
        SetSpanSize(*span.Anchor, area.Right - area.Left + 1, 1);
        CoverArea(table, area);
    }
    return true;
}

bool DeleteCell(TTableParts table, int gridCol, int gridRow) {
    TGridData& grid = table.Grid;
    if (!IsDataCell(grid, gridCol, gridRow)) {
        return false;
    }
    Expect(table, RowScope(table, gridCol, gridRow, grid.ColCount() - gridCol));
    UnmergeSpansBrokenInRow(table, gridCol, gridRow);
    const std::vector<TSpan> moved = SpansOfRow(table, gridCol, gridRow);
    for (int k = gridCol; k <= grid.ColCount() - 2; ++k) {
        grid.SetCells(k, gridRow, grid.Cells(k + 1, gridRow));
    }
    grid.SetCells(grid.ColCount() - 1, gridRow, {});
    auto& cells = RowCells(table, gridRow);
    cells.erase(cells.begin() + (gridCol - 1));
    table.Model.NewCell(gridRow - 1, grid.ColCount() - 2);
    for (const TSpan& span : moved) {
        const int shift = span.Area.Left > gridCol ? 1 : 0;
        const TGridRect area{span.Area.Left - shift, gridRow, span.Area.Right - 1, gridRow};
        if (span.Area.Left == gridCol) {
            FreeArea(table, area);
        } else {
            SetSpanSize(*span.Anchor, area.Right - area.Left + 1, 1);
        }
    }
    return true;
}

bool ConcatCell(TTableParts table, int gridCol, int gridRow) {
    TGridData& grid = table.Grid;
    if (gridCol < 2 || !IsDataCell(grid, gridCol, gridRow)) {
        return false;
    }
    // A covered cell's text is only its arrow, and text joined onto a covered cell is never
    // written: either way the user's text would be garbled or lost from the markup.
    if (CoverAt(table, gridCol, gridRow) != TCellCover::ccNone ||
        CoverAt(table, gridCol - 1, gridRow) != TCellCover::ccNone) {
        throw ECellCovered(
            "結合で隠れたセルには「左のセルに続ける」を使えません。先に「結合を解除」してください"
            "。");
    }
    Expect(table, RowScope(table, gridCol - 1, gridRow, 2));
    // The cell comes back fresh: an anchor's span is unmerged.
    for (const TSpan& span : SpansOfRow(table, gridCol, gridRow)) {
        if (span.Area.Left == gridCol) {
            SetSpanSize(*span.Anchor, 1, 1);
            FreeArea(table, span.Area);
        }
    }
    grid.SetCells(gridCol - 1, gridRow,
                  grid.Cells(gridCol - 1, gridRow) + grid.Cells(gridCol, gridRow));
    grid.SetCells(gridCol, gridRow, {});
    auto& cells = RowCells(table, gridRow);
    cells.erase(cells.begin() + (gridCol - 1));
    table.Model.NewCell(gridRow - 1, gridCol - 1);
    return true;
}
