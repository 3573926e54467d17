#include "PreviewMarkup.h"

#include <algorithm>
#include <charconv>

#include "AttributeList.h"
#include "CellRange.h"
#include "MarkupOutput.h"
#include "TableContent.h"
#include "TableDocument.h"

namespace {

constexpr std::string_view kIdPrefix = "qp-";

void CutSpan(TAttributeLines& lines, std::string_view name, int room) {
    const std::string_view value = AttributeValue(lines, name);
    int span = 0;
    if (!value.empty() &&
        std::from_chars(value.data(), value.data() + value.size(), span).ec == std::errc() &&
        span > room) {
        SetAttribute(lines, name, std::to_string(room));
    }
}

// The window's part of the table, as a copy of the range gives it, with every span cut to the
// window (one typed by hand too: the picture holds the window only) and an id on each cell
// that tells where it came from.
TTableContent WindowContent(const TTableDocument& table, const TGridRect& window) {
    TTableContent content = RangeContent(table.Grid(), table.Model(), window);
    content.ColCount = std::max(1, content.ColCount);
    for (std::size_t i = 0; i < content.Rows.size(); ++i) {
        const int r = window.Top + static_cast<int>(i);
        TTableRowContent& row = content.Rows[i];
        for (std::size_t k = 0; k < row.Cells.size(); ++k) {
            const int c = window.Left + static_cast<int>(k);
            TTableCell& cell = row.Cells[k];
            if (cell.Cover == TCellCover::ccNone) {
                CutSpan(cell.EditAttributes(), "colspan", window.Right - c + 1);
                CutSpan(cell.EditAttributes(), "rowspan", window.Bottom - r + 1);
            }
            SetAttribute(cell.EditAttributes(), "id",
                         std::string(kIdPrefix) + std::to_string(c) + "-" + std::to_string(r));
        }
    }
    return content;
}

// The ids of the table cells in markup order, grouped by tr. Captions and block elements carry
// the ids of their row's cells too; their rows are no group rows and are passed over.
std::vector<std::vector<std::pair<int, int>>> CellRows(const std::string& bytes,
                                                       const TTableModel& model) {
    std::vector<std::vector<std::pair<int, int>>> rows;
    const std::string needle = " id=\"" + std::string(kIdPrefix);
    for (std::size_t at = bytes.find(needle); at != std::string::npos;
         at = bytes.find(needle, at + 1)) {
        const char* first = bytes.data() + at + needle.size();
        const char* last = bytes.data() + bytes.size();
        int col = 0;
        int row = 0;
        auto parsed = std::from_chars(first, last, col);
        if (parsed.ec != std::errc() || parsed.ptr == last || *parsed.ptr != '-' ||
            std::from_chars(parsed.ptr + 1, last, row).ec != std::errc()) {
            continue;
        }
        if (!IsGroupKind(model.Row(row - 1).Kind)) {
            continue;
        }
        if (rows.empty() || rows.back().front().second != row) {
            rows.emplace_back();
        }
        rows.back().emplace_back(col, row);
    }
    return rows;
}

// Qt gives every element with an id a character format of its own, and a table of such
// formats makes the layout many times slower; the ids have served once the rows are read.
void RemoveIds(std::string& bytes) {
    const std::string needle = " id=\"" + std::string(kIdPrefix);
    std::string kept;
    kept.reserve(bytes.size());
    std::size_t from = 0;
    for (std::size_t at = bytes.find(needle); at != std::string::npos;
         at = bytes.find(needle, from)) {
        kept.append(bytes, from, at - from);
        const std::size_t close = bytes.find('"', at + needle.size());
        from = close == std::string::npos ? bytes.size() : close + 1;
    }
    kept.append(bytes, std::min(from, bytes.size()));
    bytes = std::move(kept);
}

// Browsers draw a table's tfoot below its tbody, wherever the markup has it; Qt draws rows in
// markup order. The picture's markup gets each tfoot group moved to the end of its table.
void MoveFootsLast(std::string& bytes) {
    constexpr std::string_view kStart = "<tfoot";
    constexpr std::string_view kEnd = "</tfoot>";
    constexpr std::string_view kTableEnd = "</table>";
    std::size_t from = 0;
    for (std::size_t at; (at = bytes.find(kStart, from)) != std::string::npos;) {
        from = at + kStart.size();
        const char next = from < bytes.size() ? bytes[from] : '\0';
        const std::size_t close = bytes.find(kEnd, at);
        const std::size_t tableEnd = bytes.find(kTableEnd, at);
        if ((next != '>' && next != ' ') || close == std::string::npos ||
            tableEnd == std::string::npos || close > tableEnd) {
            continue;  // a block element of another name
        }
        const std::size_t end = close + kEnd.size();
        const std::string group = bytes.substr(at, end - at);
        bytes.erase(at, group.size());
        const std::size_t to = bytes.find(kTableEnd, at);
        bytes.insert(to, group);
        from = to + group.size() + kTableEnd.size();
    }
}

int WindowStart(int count, int max, int current) {
    if (count <= max) {
        return 1;
    }
    return std::clamp(current - max / 2, 1, count - max + 1);
}

}  // namespace

TGridRect PreviewWindowAround(int dataCols, int dataRows, int col, int row) {
    TGridRect window;
    window.Left = WindowStart(dataCols, kPreviewMaxCols, col);
    window.Top = WindowStart(dataRows, kPreviewMaxRows, row);
    window.Right = std::min(dataCols, window.Left + kPreviewMaxCols - 1);
    window.Bottom = std::min(dataRows, window.Top + kPreviewMaxRows - 1);
    return window;
}

TPreviewMarkup BuildPreviewMarkup(const TTableDocument& table,
                                  const TOutputPreferences& preferences, TMarkupWriter& writer,
                                  const TGridRect& window) {
    TPreviewMarkup markup;
    markup.Window = window;
    markup.RowsLeftOut = table.Grid().RowCount() - 1 - (window.Bottom - window.Top + 1);
    markup.ColsLeftOut = table.Grid().ColCount() - 1 - (window.Right - window.Left + 1);
    TTableDocument copy;
    copy.LoadContent(WindowContent(table, window));
    markup.Bytes = writer.MarkupBytes(copy, preferences);
    MoveFootsLast(markup.Bytes);
    markup.Rows = CellRows(markup.Bytes, table.Model());
    RemoveIds(markup.Bytes);
    return markup;
}
