#include "DataPouring.h"

#include <algorithm>

#include "CellMerging.h"
#include "TextExcerpt.h"

namespace {

// The layout's record at (row, col), or nullptr where the layout has no cell.
const TTableCell* LayoutCell(const TTableContent& layout, std::size_t row, std::size_t col) {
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
    if (cell.Cover != TCellCover::ccNone) {
        return;
    }
    const auto clip = [&](std::string_view name, std::size_t room, bool merged) {
        const int span = SpanValue(cell, name);
        if (merged && static_cast<std::size_t>(span) > room) {
            SetSpan(cell, name, static_cast<int>(room));
        }
    };
    clip("colspan", cols - col, CoveredFrom(layout, row, col + 1, TCellCover::ccLeft));
    clip("rowspan", rows - row, CoveredFrom(layout, row + 1, col, TCellCover::ccAbove));
}

}  // namespace

TPouredTable PourData(const TTableContent& layout, const TSplitTable& data) {
    const std::size_t rows = std::max<std::size_t>(data.Rows.size(), 1);
    const std::size_t cols = static_cast<std::size_t>(std::max(data.MaxFields, 1));
    TPouredTable poured;
    poured.Content.ColCount = static_cast<int>(cols);
    poured.Content.Rows.reserve(rows);
    const TTableRowContent fresh;
    for (std::size_t r = 0; r < rows; ++r) {
        const bool known = r < layout.Rows.size();
        const TTableRowContent& source =
            known ? layout.Rows[r] : (layout.Rows.empty() ? fresh : layout.Rows.back());
        TTableRowContent& row = poured.Content.Rows.emplace_back();
        row.Kind = source.Kind;
        row.ElementName = source.ElementName;
        row.Texts.reserve(cols);
        row.Cells.reserve(cols);
        for (std::size_t c = 0; c < cols; ++c) {
            std::string text;
            if (r < data.Rows.size() && c < data.Rows[r].size()) {
                text = data.Rows[r][c];
            }
            const TTableCell* record = known ? LayoutCell(layout, r, c) : nullptr;
            TTableCell& cell = row.Cells.emplace_back(record ? *record : TTableCell());
            if (cell.Cover != TCellCover::ccNone) {
                std::string shown = c < source.Texts.size() ? source.Texts[c] : std::string();
                if (!text.empty() && text != shown) {
                    poured.Covered.push_back(
                        {static_cast<int>(r) + 1, static_cast<int>(c) + 1, std::move(text)});
                }
                text = std::move(shown);
            } else if (record) {
                ClipSpans(cell, layout, r, c, rows, cols);
            }
            row.Texts.push_back(std::move(text));
        }
    }
    return poured;
}

TSplitTable ContentTexts(const TTableContent& content) {
    TSplitTable data;
    data.Rows.reserve(content.Rows.size());
    for (const TTableRowContent& row : content.Rows) {
        std::vector<std::string>& texts = data.Rows.emplace_back();
        texts.reserve(row.Texts.size());
        for (std::size_t c = 0; c < row.Texts.size(); ++c) {
            const bool covered = c < row.Cells.size() && row.Cells[c].Cover != TCellCover::ccNone;
            texts.push_back(covered ? std::string() : row.Texts[c]);
        }
    }
    data.MaxFields = content.Rows.empty() ? 0 : content.ColCount;
    return data;
}

std::string CoveredTextMessage(const std::vector<TCoveredText>& covered, std::size_t maxLines) {
    if (covered.empty()) {
        return {};
    }
    std::string message =
        "次のセルは結合で隠れているため、読み込んだテキストを入れませんでした。\n";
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
