#include "TableDocument.h"

#include <algorithm>

#include "Errors.h"

void TTableDocument::CheckCapacity(long long dataRows, long long dataCols) {
    dataRows = std::max(dataRows, 1LL);
    dataCols = std::max(dataCols, 1LL);
    if (dataRows <= TTableModel::kRowCapacity &&
        dataRows * dataCols <= TTableModel::kCellCapacity) {
        return;
    }
    throw ETableTooLarge("表が大きすぎるため読み込めません（" + std::to_string(dataRows) +
                         " 行 × " + std::to_string(dataCols) + " 列）。読み込めるのは " +
                         std::to_string(TTableModel::kRowCapacity) + " 行まで、セルは合わせて " +
                         "1,000,000 個までです。");
}

void TTableDocument::LoadTableText(const std::vector<std::string>& lines, TDelimiterKind kind) {
    // The capacity is checked row by row: a table far too large stops at its first row or
    // cell too many instead of being split whole first.
    TSplitTable table = SplitLines(lines, kind, CheckCapacity);
    CheckCapacity(static_cast<long long>(table.Rows.size()), table.MaxFields);

    // Every earlier row leaves the table and both pools start over, so loads never exhaust them.
    FModel.Restart();
    FGrid.LoadRows(std::move(table.Rows), table.MaxFields + 1);
    FModel.RebuildModel();
}
