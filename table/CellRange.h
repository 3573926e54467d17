#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "DelimitedReader.h"
#include "GridData.h"
#include "TableContent.h"
#include "TableModel.h"

// The texts of a rectangle as spreadsheets put a range on the clipboard: a tab between cells,
// CR LF between rows and none after the last. A covered cell gives the empty text (its arrow is
// no data); a text holding a tab, a line break or a double quote is quoted, its quotes doubled,
// so that a spreadsheet reads it back as one cell.
std::string RangeText(const TGridData& grid, const TTableModel& model, const TGridRect& rect);

// Clipboard text split as spreadsheets write it: tab between cells; CR LF, LF or CR between
// rows; a field that starts with a double quote is quoted and may hold tabs and line breaks.
// A final line break ends the last row and adds no empty one; an empty text is no row at all.
TSplitTable SplitRangeText(std::string_view text);

// The rectangle as a table of its own: its texts, records and row roles; a span is cut at the
// rectangle's edge, and a cell covered by a span from outside it becomes an empty free cell.
TTableContent RangeContent(const TGridData& grid, const TTableModel& model, const TGridRect& rect);

// Where Ctrl+arrow goes from data cell (col, row) one step at a time by (dCol, dRow), as in
// spreadsheets: from a filled cell whose neighbour is filled, to the last filled cell before an
// empty one; otherwise to the next filled cell, or to the table's edge when none follows.
// A covered cell counts as filled: it shows its arrow.
std::pair<int, int> DataEdge(const TGridData& grid, int col, int row, int dCol, int dRow);
