// A layout read from arbitrary markup (the bytes before the first 0x01) with arbitrary comma-
// separated data (the bytes after it) poured in: either a clean refusal (too large), or a table
// of the data's size whose model covers the grid, whose rows keep the layout's roles, whose
// covered cells are the layout's at the same place and show what they showed, whose other
// cells hold the data's texts, and whose report names exactly the data texts that covered cells
// could not take.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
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

    const int rows = std::max<int>(static_cast<int>(split.Rows.size()), 1);
    const int cols = std::max(split.MaxFields, 1);
    const TGridData& grid = doc.Grid();
    Check(grid.RowCount() == rows + 1 && grid.ColCount() == cols + 1);
    std::size_t told = 0;
    for (int r = 0; r < rows; ++r) {
        const TTableRowContent& source =
            r < static_cast<int>(layout.Rows.size()) ? layout.Rows[r] : layout.Rows.back();
        Check(doc.Model().Row(r).Kind == source.Kind);
        Check(static_cast<int>(doc.Model().Row(r).Cells.size()) >= cols);
        for (int c = 0; c < cols; ++c) {
            const bool inLayout = r < static_cast<int>(layout.Rows.size()) && c < layout.ColCount;
            const TCellCover cover = inLayout ? layout.Rows[r].Cells[c].Cover : TCellCover::ccNone;
            const std::string text = r < static_cast<int>(split.Rows.size()) &&
                                             c < static_cast<int>(split.Rows[r].size())
                                         ? split.Rows[r][c]
                                         : std::string();
            Check(FindCell(doc, c + 1, r + 1)->Cover == cover);
            if (cover == TCellCover::ccNone) {
                Check(grid.Cells(c + 1, r + 1) == text);
                continue;
            }
            const std::string& shown = layout.Rows[r].Texts[c];
            Check(grid.Cells(c + 1, r + 1) == shown);
            if (!text.empty() && text != shown) {
                Check(told < covered.size() && covered[told].Row == r + 1 &&
                      covered[told].Col == c + 1 && covered[told].Text == text);
                ++told;
            }
        }
    }
    Check(told == covered.size());
    (void)CoveredTextMessage(covered);
    return 0;
}
