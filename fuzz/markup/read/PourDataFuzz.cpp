// A layout read from arbitrary markup (the bytes before the first 0x01) with arbitrary comma-
// separated data (the bytes after it) poured in: either a clean refusal (too large, past the
// reader's limits), or a table of the data's columns whose summary, caption and block rows are
// the layout's in their order, whose table rows take the data's rows in order (as many as the
// data has, when the layout has any), whose covered cells show their arrows, whose other cells
// hold the data's texts, and whose report names exactly the data texts covered cells could not
// take.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CellProperties.h"
#include "Errors.h"
#include "FuzzCheck.h"
#include "MarkupLimits.h"
#include "MarkupParser.h"
#include "TableDocument.h"
#include "TableFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = std::min(bytes.find('\x01'), bytes.size());
    std::vector<std::string> lines(1);
    for (const char c : bytes.substr(std::min(cut + 1, bytes.size()))) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    TTableDocument doc;
    TSplitTable split;
    try {
        doc.LoadContent(ReadMarkup(bytes.substr(0, cut), " ").Content);
        split = SplitTableData(lines, TDelimiterKind::dkComma);
    } catch (const ETableTooLarge&) {
        return 0;
    } catch (const EMarkupLimit&) {
        return 0;
    }
    const TTableContent layout = doc.Content();
    const std::vector<TCoveredText> covered = doc.PourData(split);

    const int dataRows = std::max<int>(static_cast<int>(split.Rows.size()), 1);
    const int cols = std::max(split.MaxFields, 1);
    const TGridData& grid = doc.Grid();
    const TTableContent result = doc.Content();
    Check(grid.ColCount() == cols + 1);
    Check(static_cast<int>(result.Rows.size()) == grid.RowCount() - 1);
    // Summary, caption and block rows keep their places among themselves, their roles and
    // names; the data goes, in order, onto the table rows.
    const auto isTableRow = [](const TTableRowContent& row) { return IsGroupKind(row.Kind); };
    std::vector<std::pair<TRowKind, std::string>> kept;
    bool layoutHasTableRows = false;
    for (const TTableRowContent& row : layout.Rows) {
        if (isTableRow(row)) {
            layoutHasTableRows = true;
        } else {
            kept.emplace_back(row.Kind, row.ElementName);
        }
    }
    std::vector<std::pair<TRowKind, std::string>> keptAfter;
    int tableRow = 0;
    std::size_t told = 0;
    for (std::size_t r = 0; r < result.Rows.size(); ++r) {
        const TTableRowContent& row = result.Rows[r];
        Check(static_cast<int>(row.Texts.size()) == cols && static_cast<int>(row.Cells.size()) == cols);
        if (!isTableRow(row)) {
            keptAfter.emplace_back(row.Kind, row.ElementName);
            continue;
        }
        for (int c = 0; c < cols; ++c) {
            const std::string text = tableRow < static_cast<int>(split.Rows.size()) &&
                                             c < static_cast<int>(split.Rows[tableRow].size())
                                         ? split.Rows[tableRow][c]
                                         : std::string();
            const TCellCover cover = row.Cells[c].Cover;
            if (cover == TCellCover::ccNone) {
                Check(row.Texts[c] == text);
                continue;
            }
            Check(row.Texts[c] == (cover == TCellCover::ccLeft ? "→" : "↓"));
            if (!text.empty() && text != row.Texts[c]) {
                Check(told < covered.size() && covered[told].Row == static_cast<int>(r) + 1 &&
                      covered[told].Col == c + 1 && covered[told].Text == text);
                ++told;
            }
        }
        ++tableRow;
    }
    Check(keptAfter == kept);
    Check(!layoutHasTableRows || tableRow == dataRows);
    Check(told == covered.size());
    (void)CoveredTextMessage(covered);
    return 0;
}
