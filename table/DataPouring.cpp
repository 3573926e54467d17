/*
 * Puts rows of split text data into a finished table layout, keeping each position's record, and
 * reports data that lands on covered cells. PourData walks the layout rows once. Table-group rows
 * take data rows in order through the pour lambda, and other rows are copied with their width set
 * to the data's. Leftover data follows the last table row, or the layout's end when there is none.
 * ContentTexts reads data back out of a table, and CoveredTextMessage turns the Covered list into
 * one message.
 */
#include "DataPouring.h"

#include <algorithm>

#include "CellMerging.h"
#include "TextExcerpt.h"

namespace {

// The layout's record at (row, col), or nullptr where the layout has no cell.
const TTableCell* LayoutCell(const TTableContent& layout, std::size_t row, std::size_t col) {
    // A position outside the row's cells or past ColCount (taken as at least 1) has no record.
    if (row >= layout.Rows.size() || col >= layout.Rows[row].Cells.size() ||
        col >= static_cast<std::size_t>(std::max(layout.ColCount, 1))) {
        return nullptr;
    }
    return &layout.Rows[row].Cells[col];
}

bool CoveredFrom(const TTableContent& layout, std::size_t row, std::size_t col, TCellCover cover) {
    const TTableCell* cell = LayoutCell(layout, row, col);
    return cell && cell->Cover == cover;
}

// A span the new edge cuts loses the cut part, as deleting those rows or columns does; a span
// typed by hand that covers no cell is left as it was.
void ClipSpans(TTableCell& cell, const TTableContent& layout, std::size_t row, std::size_t col,
               std::size_t rows, std::size_t cols) {
    // A covered cell has no span of its own to cut.
    if (cell.Cover != TCellCover::ccNone) {
        return;
    }
    const auto clip = [&](std::string_view name, std::size_t room, bool merged) {
        const int span = SpanValue(cell, name);
        if (merged && static_cast<std::size_t>(span) > room) {
            SetSpan(cell, name, static_cast<int>(room));
        }
    };
    // Room counts from this cell to the new edge: cols 3 and col 1 give room 2, so a merged
    // colspan 4 becomes 2.
    clip("colspan", cols - col, CoveredFrom(layout, row, col + 1, TCellCover::ccLeft));
    clip("rowspan", rows - row, CoveredFrom(layout, row + 1, col, TCellCover::ccAbove));
}

}  // namespace

TPouredTable PourData(const TTableContent& layout, const TSplitTable& data) {
    // No data still gives one row of one empty column.
    const std::size_t dataRows = std::max<std::size_t>(data.Rows.size(), 1);
    const std::size_t cols = static_cast<std::size_t>(std::max(data.MaxFields, 1));
    TPouredTable poured;
    poured.Content.ColCount = static_cast<int>(cols);
    poured.Content.Rows.reserve(std::max(dataRows, layout.Rows.size()));
    const TTableRowContent fresh;
    // Summary, caption and block rows keep their place and texts; the data goes, row by row,
    // into the rows that are table rows, and rows of data past the layout's last table row
    // follow it with its role.
    std::size_t next = 0;  // the next row of data
    const auto pour = [&](const TTableRowContent& source, std::size_t layoutRow, bool known) {
        const std::size_t d = next++;
        TTableRowContent& row = poured.Content.Rows.emplace_back();
        const std::size_t outRow = poured.Content.Rows.size() - 1;
        row.Kind = source.Kind;
        row.ElementName = source.ElementName;
        row.NewGroup = source.NewGroup;
        row.Texts.reserve(cols);
        row.Cells.reserve(cols);
        for (std::size_t c = 0; c < cols; ++c) {
            std::string text;
            if (d < data.Rows.size() && c < data.Rows[d].size()) {
                text = data.Rows[d][c];
            }
            // Rows poured past the layout (known false) and columns past its width get a default
            // record.
            const TTableCell* record = known ? LayoutCell(layout, layoutRow, c) : nullptr;
            TTableCell& cell = row.Cells.emplace_back(record ? *record : TTableCell());
            if (cell.Cover != TCellCover::ccNone) {
                // A covered cell keeps the text the layout shows. The place listed counts every
                // output row from 1, summary and caption rows included, so the third output row's
                // first cell is (3, 1).
                std::string shown = c < source.Texts.size() ? source.Texts[c] : std::string();
                if (!text.empty() && text != shown) {
                    poured.Covered.push_back(
                        {static_cast<int>(outRow) + 1, static_cast<int>(c) + 1, std::move(text)});
                }
                text = std::move(shown);
            } else if (record) {
                // The rows argument makes rows - row equal dataRows - d, the data rows still to
                // come including this one. With 5 data rows at d = 3, a rowspan may keep 2.
                ClipSpans(cell, layout, layoutRow, c, dataRows - d + layoutRow, cols);
            }
            row.Texts.push_back(std::move(text));
        }
    };
    // With no table row, lastTable stays past the end. The loop inside then never pours extra
    // rows, and all data goes on fresh rows after the layout.
    std::size_t lastTable = layout.Rows.size();
    for (std::size_t r = 0; r < layout.Rows.size(); ++r) {
        if (IsGroupKind(layout.Rows[r].Kind)) {
            lastTable = r;
        }
    }
    for (std::size_t r = 0; r < layout.Rows.size(); ++r) {
        const TTableRowContent& source = layout.Rows[r];
        if (IsGroupKind(source.Kind)) {
            // Table rows the data no longer reaches are dropped.
            if (next < dataRows) {
                pour(source, r, true);
            }
            // The rest of the data goes on the table, before what follows it.
            while (r == lastTable && next < dataRows) {
                pour(source, 0, false);
            }
            continue;
        }
        // Other rows are copied whole; their texts and cells are padded with empty ones or cut to
        // the data's width.
        TTableRowContent& row = poured.Content.Rows.emplace_back(source);
        row.Texts.resize(cols);
        row.Cells.resize(cols);
    }
    while (next < dataRows) {
        pour(fresh, 0, false);
    }
    return poured;
}

TSplitTable ContentTexts(const TTableContent& content) {
    TSplitTable data;
    data.Rows.reserve(content.Rows.size());
    for (const TTableRowContent& row : content.Rows) {
        if (!IsGroupKind(row.Kind)) {
            continue;
        }
        std::vector<std::string>& texts = data.Rows.emplace_back();
        texts.reserve(row.Texts.size());
        for (std::size_t c = 0; c < row.Texts.size(); ++c) {
            const bool covered = c < row.Cells.size() && row.Cells[c].Cover != TCellCover::ccNone;
            texts.push_back(covered ? std::string() : row.Texts[c]);
        }
    }
    // MaxFields is the content's ColCount whatever the rows hold, and 0 when it has no table rows.
    data.MaxFields = data.Rows.empty() ? 0 : content.ColCount;
    return data;
}

std::string CoveredTextMessage(const std::vector<TCoveredText>& covered, std::size_t maxLines) {
    if (covered.empty()) {
        return {};
    }
    std::string message =
        "次のセルは結合で隠れているため、読み込んだテキストを入れませんでした。\n";
    // With 35 places and the default limit of 30, the message names 30 and counts 5 more.
    const std::size_t shown = std::min(covered.size(), maxLines);
    for (std::size_t k = 0; k < shown; ++k) {
        const TCoveredText& item = covered[k];
        message += std::to_string(item.Row) + " 行、" + std::to_string(item.Col) + " 列: 「" +
                   Excerpt(item.Text) + "」\n";
    }
    if (shown < covered.size()) {
        message += "ほか " + std::to_string(covered.size() - shown) + " 件\n";
    }
    return message;
}
