#pragma once

#include <QString>
#include <memory>
#include <string>

#include "GridData.h"
#include "OutputPreferences.h"

class QMimeData;
class TTableDocument;

// A range of the grid on the clipboard as spreadsheets and rich editors exchange it: the
// texts tab-separated with CR LF between rows, and beside them the range's markup as HTML, so
// that a paste keeps the shape and the marks.
class TGridClipboard {
public:
    // The range's clipboard data. When the range's markup cannot be built (a block row with no
    // valid element name, say), the data holds the text alone: the copy still serves a
    // spreadsheet.
    static std::unique_ptr<QMimeData> RangeData(const TTableDocument& document,
                                                const TGridRect& rect,
                                                const TOutputPreferences& preferences);
    // The range's markup as a page a rich editor takes; throws what building it throws.
    static QString RangeHtml(const TTableDocument& document, const TGridRect& rect,
                             const TOutputPreferences& preferences);
};
