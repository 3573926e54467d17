#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "GridData.h"
#include "TableModel.h"

struct TTableParts;

// Merges the rectangle (grid coordinates, clipped to the data cells) into a span anchored at
// its top-left cell: the anchor gets colspan/rowspan by the attribute set rule, the rest of
// the first column becomes ccAbove ("↓"), the other columns ccLeft ("→"). Covered cells lose
// their text but keep their properties. A single cell does nothing. Earlier spans overlapping
// the rectangle are left as they are. Returns whether it merged.
bool MergeCells(TTableParts table, const TGridRect& rect);

// The span entry's value as a browser reads it ("+2" and " 2" are 2); 1 when there is none,
// for 0 and for a value without digits, which no merge wrote.
int SpanValue(const TTableCell& cell, std::string_view name);
// Writes the anchor's span entry (colspan or rowspan); a value of 1 removes it.
void SetSpan(TTableCell& anchor, std::string_view name, int value);

// The cell whose span covers grid cell (gridCol, gridRow): the cell itself, or the merge's
// top-left cell reached over the arrows (left, then up), never past column 1 and row 1.
std::pair<int, int> CoverOwner(const TTableModel& model, int gridCol, int gridRow);

// Makes (gridCol, gridRow) a covered cell of a span, showing the cover's arrow as its text.
void CoverCell(TTableParts table, int gridCol, int gridRow, TCellCover cover);
// Frees a covered cell (ccNone, empty text); a cell no span covers keeps its text.
void FreeCovered(TTableParts table, int gridCol, int gridRow);

// Unmerges the span containing (gridCol, gridRow): walks left over ccLeft and then up over
// ccAbove cells, never past column 1 and row 1, to the anchor; removes its rowspan and colspan
// and frees (ccNone, empty text) the covered cells of its rectangle, clipped to the grid.
// Every covered cell the walk passed through is freed as well, and so is the cell the walk
// ends on when it is covered from beyond the grid's edge, so the cell unmerged at never stays
// covered, even when rows or columns have been edited away from under its span. Cells no span
// covers keep their text. A span value that is not an integer throws EConvertError; a rowspan
// entry already removed then stays removed, nothing else changes.
// Returns the rectangle of the cells it may have changed.
TGridRect UnmergeCells(TTableParts table, int gridCol, int gridRow);
// The rectangle UnmergeCells at (gridCol, gridRow) may change, found without changing anything:
// from the anchor the walk ends on to the far corner of its span and of the cell itself.
// Empty optional when a span value is not an integer (UnmergeCells fails on it).
std::optional<TGridRect> UnmergeExtent(const TGridData& grid, const TTableModel& model,
                                       int gridCol, int gridRow);
