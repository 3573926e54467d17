#pragma once

#include <string>
#include <utility>
#include <vector>

#include "GridData.h"
#include "OutputPreferences.h"

class TMarkupWriter;
class TTableDocument;

// The markup of what the preview shows, and which grid cell each table cell stands for.
struct TPreviewMarkup {
    std::string Bytes;  // "<body>…</body>" as the markup writer gives it
    TGridRect Window;   // the grid rows and columns shown
    int RowsLeftOut = 0;
    int ColsLeftOut = 0;
    // One entry per tr in markup order: the grid cells (col, row) of its td and th, in order.
    std::vector<std::vector<std::pair<int, int>>> Rows;
};

// Tables larger than this are shown as a window of rows and columns around the current cell,
// so that a refresh never lays out a million cells.
inline constexpr int kPreviewMaxRows = 50;
inline constexpr int kPreviewMaxCols = 16;

// The window of at most kPreviewMaxRows × kPreviewMaxCols data cells around (col, row).
TGridRect PreviewWindowAround(int dataCols, int dataRows, int col, int row);

// The markup of the window of table, built by writer from a copy of the window in which every
// cell carries an id naming its grid position (read into Rows, then taken out of Bytes, cells'
// own ids with them); spans that reach past the window are cut at its edge and cells covered
// from outside it stand on their own. Throws what the writer throws.
TPreviewMarkup BuildPreviewMarkup(const TTableDocument& table,
                                  const TOutputPreferences& preferences, TMarkupWriter& writer,
                                  const TGridRect& window);
