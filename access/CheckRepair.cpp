/*
 * Turns a TRepair into document commands by switching on its Kind. Scope and headers repairs touch
 * only the single cells in repair.Cells. The thead and caption repairs change the kind of row
 * repair.Top. The summary repair empties the texts of rows Top to Bottom. The row-wide steps span
 * columns 1 to ColCount() - 1.
 */
#include "CheckRepair.h"

#include "CellProperties.h"
#include "TableDocument.h"

namespace {

// Builds a one-cell rectangle with the pair read as (column, row), in the same left, top, right,
// bottom order as the row rectangle below.
TGridRect CellRect(const std::pair<int, int>& cell) {
    return {cell.first, cell.second, cell.first, cell.second};
}

}  // namespace

void ApplyRepair(TTableDocument& document, const TRepair& repair) {
    // With ColCount() of 1 this is 0, and the summary loop below then runs no column at all.
    const int lastCol = document.Grid().ColCount() - 1;
    switch (repair.Kind) {
        case TRepairKind::rpNone:
        case TRepairKind::rpHeadersIds:
            break;
        case TRepairKind::rpSetScope:
            for (const auto& cell : repair.Cells) {
                document.SetAttributeInCells(CellRect(cell), "scope", repair.Value);
            }
            break;
        case TRepairKind::rpTheadRow:
            document.ApplyTheadRule(repair.Top, repair.Top, true);
            document.ApplyRowKind(repair.Top, repair.Top, TRowKind::rkThead);
            break;
        case TRepairKind::rpCaptionRow: {
            if (!repair.Cells.empty()) {
                // Only the first listed cell is unmerged, and this happens before the row's
                // attribute names are gathered.
                document.UnmergeCells(repair.Cells.front().first, repair.Cells.front().second);
            }
            // The caption takes its row's attributes; a scope there would be invalid.
            const TGridRect row{1, repair.Top, lastCol, repair.Top};
            const std::vector<std::string> names = AttributeNamesInCells(document, row);
            for (const std::string& name : names) {
                if (SameAttributeName(name, "scope")) {
                    document.DeleteAttributesInCells(row, {name});
                }
            }
            document.ApplyRowKind(repair.Top, repair.Top, TRowKind::rkCaption);
            break;
        }
        case TRepairKind::rpClearSummary:
            // One SetCellText per cell: Top 3, Bottom 4 with ColCount 6 makes 2 × 5 = 10 calls.
            for (int r = repair.Top; r <= repair.Bottom; ++r) {
                for (int c = 1; c <= lastCol; ++c) {
                    document.SetCellText(c, r, {});
                }
            }
            break;
        case TRepairKind::rpHeadersTokens:
            for (const auto& cell : repair.Cells) {
                // An empty Value deletes the headers attribute instead of setting it to an empty
                // value.
                if (repair.Value.empty()) {
                    document.DeleteAttributesInCells(CellRect(cell), {"headers"});
                } else {
                    document.SetAttributeInCells(CellRect(cell), "headers", repair.Value);
                }
            }
            break;
    }
}
