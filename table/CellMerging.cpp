/*
 * Merges and unmerges cells of a table. A merge is kept as colspan and rowspan attributes on its
 * top-left anchor cell, while every other cell of the block is marked covered: the rest of the
 * anchor's column ccAbove, all other cells ccLeft, each also shown by an arrow in the grid. From
 * any covered cell, walking left and then up reaches the anchor. UnmergeExtent makes that walk
 * without changing anything, UnmergeCells makes it and then removes the spans and frees the
 * covers, and CoverOwner walks the model alone. Grid column c, row r is model cell (r−1, c−1).
 */
#include "CellMerging.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AttributeList.h"
#include "CellProperties.h"
#include "Convert.h"
#include "SpanValues.h"
#include "TableParts.h"

namespace {

// The text the grid shows in a ccLeft cell and in a ccAbove cell.
const char* const kLeftArrow = "→";
const char* const kDownArrow = "↓";

// The span entry's value as an integer, 1 when there is none; the entry is removed once read.
int TakeSpan(TAttributeLines& lines, std::string_view name) {
    const int index = FindAttribute(lines, name);
    if (index < 0) {
        return 1;
    }
    // If StrToInt throws on text that is no number, the line stays, since it is erased only after
    // a successful read.
    const int span = StrToInt(AttributeLineValue(lines[index]));
    lines.erase(lines.begin() + index);
    return span;
}

}  // namespace

int SpanValue(const TTableCell& cell, std::string_view name) {
    // The browser's reading, without its ceilings: a merge made in the window may be wider
    // than a browser honours, and the commands that move it keep it whole.
    const std::optional<long long> value = ParseSpanNumber(AttributeValue(cell.Attributes(), name));
    // A missing, zero, negative or unreadable span gives 1; a span above INT_MAX gives INT_MAX.
    return value && *value > 1 ? static_cast<int>(std::min<long long>(*value, INT_MAX)) : 1;
}

void SetSpan(TTableCell& anchor, std::string_view name, int value) {
    // A value of 1 or less means no span, so a single cell carries no span attribute at all.
    if (value > 1) {
        SetAttribute(anchor.EditAttributes(), name, std::to_string(value));
    } else {
        DeleteAttribute(anchor.EditAttributes(), name);
    }
}

void CoverCell(TTableParts table, int gridCol, int gridRow, TCellCover cover) {
    if (TTableCell* cell = FindCell(table, gridCol, gridRow)) {
        cell->Cover = cover;
        // The model's cover and the grid's arrow change together; a position with no cell is left
        // as it is.
        table.Grid.SetCells(gridCol, gridRow,
                            cover == TCellCover::ccAbove ? kDownArrow : kLeftArrow);
    }
}

void FreeCovered(TTableParts table, int col, int row) {
    TTableCell* cell = FindCell(table, col, row);
    if (cell && cell->Cover != TCellCover::ccNone) {
        cell->Cover = TCellCover::ccNone;
        // A cell that is not covered keeps its grid text.
        table.Grid.SetCells(col, row, {});
    }
}

bool MergeCells(TTableParts table, const TGridRect& rect) {
    TGridData& grid = table.Grid;
    // Clamped to grid rows and columns 1 to count−1: a rect from column 0 to 3 on a grid of 3
    // columns merges columns 1 to 2; an empty or single-cell result returns false and changes
    // nothing.
    const int left = std::max(rect.Left, 1);
    const int top = std::max(rect.Top, 1);
    const int right = std::min(rect.Right, grid.ColCount() - 1);
    const int bottom = std::min(rect.Bottom, grid.RowCount() - 1);
    if (left > right || top > bottom || (left == right && top == bottom)) {
        return false;
    }
    TTableModel& model = table.Model;
    TTableCell& anchor = model.Cell(top - 1, left - 1);
    if (left != right) {
        SetAttribute(anchor.EditAttributes(), "colspan", std::to_string(right - left + 1));
    }
    if (top != bottom) {
        SetAttribute(anchor.EditAttributes(), "rowspan", std::to_string(bottom - top + 1));
    }
    // A 2×2 merge at (1,1) marks (1,2) ccAbove and (2,1), (2,2) ccLeft, so only the anchor's
    // column points upward.
    for (int r = top; r <= bottom; ++r) {
        if (r > top) {
            CoverCell(table, left, r, TCellCover::ccAbove);
        }
        for (int c = left + 1; c <= right; ++c) {
            CoverCell(table, c, r, TCellCover::ccLeft);
        }
    }
    return true;
}

std::optional<TGridRect> UnmergeExtent(const TGridData& grid, const TTableModel& model,
                                       int gridCol, int gridRow) {
    TGridRect extent{gridCol, gridRow, gridCol, gridRow};
    if (!FindCell(grid, model, gridCol, gridRow)) {
        return extent;
    }
    const auto coverAt = [&](int col, int row) {
        const TTableCell* cell = FindCell(grid, model, col, row);
        return cell ? cell->Cover : TCellCover::ccNone;
    };
    int x = gridCol;
    int y = gridRow;
    // Left first, then up: since only the anchor's column is marked ccAbove, this order reaches
    // the anchor from any cell of the block.
    while (x > 1 && coverAt(x, y) == TCellCover::ccLeft) {
        --x;
    }
    while (y > 1 && coverAt(x, y) == TCellCover::ccAbove) {
        --y;
    }
    extent.Left = x;
    extent.Top = y;
    if (const TTableCell* anchor = FindCell(grid, model, x, y)) {
        const auto span = [&](std::string_view name) {
            const int index = FindAttribute(anchor->Attributes(), name);
            return index < 0 ? 1 : StrToInt(AttributeLineValue(anchor->Attributes()[index]));
        };
        try {
            // A typed span may be as large as an int holds: added in long long.
            const long long lastRow = std::min<long long>(
                static_cast<long long>(y) + span("rowspan") - 1, grid.RowCount() - 1);
            const long long lastCol = std::min<long long>(
                static_cast<long long>(x) + span("colspan") - 1, grid.ColCount() - 1);
            // The max keeps the clicked cell inside the extent even when the anchor's span ends
            // short of it.
            extent.Right = std::max(gridCol, static_cast<int>(lastCol));
            extent.Bottom = std::max(gridRow, static_cast<int>(lastRow));
        } catch (const EConvertError&) {
            return std::nullopt;  // the command fails on it, and says so
        }
    }
    return extent;
}

TGridRect UnmergeCells(TTableParts table, int gridCol, int gridRow) {
    const TGridData& grid = table.Grid;
    TGridRect touched{gridCol, gridRow, gridCol, gridRow};
    if (!FindCell(table, gridCol, gridRow)) {
        return touched;
    }
    const auto coverAt = [&](int col, int row) {
        const TTableCell* cell = FindCell(table, col, row);
        return cell ? cell->Cover : TCellCover::ccNone;
    };
    // The covered cells passed on the walk, freed at the end even when the anchor's spans do not
    // reach them.
    std::vector<std::pair<int, int>> walked;
    int x = gridCol;
    int y = gridRow;
    while (x > 1 && coverAt(x, y) == TCellCover::ccLeft) {
        walked.emplace_back(x--, y);
    }
    while (y > 1 && coverAt(x, y) == TCellCover::ccAbove) {
        walked.emplace_back(x, y--);
    }

    // The walk ends at the anchor, which an earlier merge may have covered in turn.
    if (TTableCell* anchor = FindCell(table, x, y)) {
        // Both spans leave the anchor before any cover is freed, so it stands alone afterwards.
        const long long height = TakeSpan(anchor->EditAttributes(), "rowspan");
        const long long width = TakeSpan(anchor->EditAttributes(), "colspan");
        // A span typed by hand, or left behind by deleted rows or columns, may reach past the
        // grid's edge: only the cells inside the grid are freed.
        const long long lastRow = std::min<long long>(y + height - 1, grid.RowCount() - 1);
        const long long lastCol = std::min<long long>(x + width - 1, grid.ColCount() - 1);
        touched = {x, y, std::max(gridCol, static_cast<int>(lastCol)),
                   std::max(gridRow, static_cast<int>(lastRow))};
        // FreeCovered passes over uncovered cells, so freeing the whole rectangle touches only the
        // block's covered cells.
        for (int r = y; r <= lastRow; ++r) {
            if (r > y) {
                FreeCovered(table, x, r);
            }
            for (int c = x + 1; c <= lastCol; ++c) {
                FreeCovered(table, c, r);
            }
        }
        // Nothing lies in the direction this cell claims to be covered from: it lost its anchor.
        if ((anchor->Cover == TCellCover::ccLeft && x == 1) ||
            (anchor->Cover == TCellCover::ccAbove && y == 1)) {
            walked.emplace_back(x, y);
        }
    }
    // Freed last, after the anchor's own rectangle, which may already have freed some of them.
    for (const auto& [col, row] : walked) {
        FreeCovered(table, col, row);
    }
    return touched;
}

// Steps one cell at a time in whichever direction the current cell is covered from, stopping at an
// uncovered cell or at grid row or column 1; the start must be a real cell, since the model is
// indexed without a check.
std::pair<int, int> CoverOwner(const TTableModel& model, int gridCol, int gridRow) {
    for (;;) {
        const TCellCover cover = model.Cell(gridRow - 1, gridCol - 1).Cover;
        if (cover == TCellCover::ccLeft && gridCol > 1) {
            --gridCol;
        } else if (cover == TCellCover::ccAbove && gridRow > 1) {
            --gridRow;
        } else {
            return {gridCol, gridRow};
        }
    }
}
