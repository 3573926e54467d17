/*
 * Row-role edits that write straight into the model's row and cell records for a range of grid
 * rows. Grid row r is model row r−1, and each range is cut to the data rows.
 */
#include "RowRoles.h"

#include <algorithm>

#include "AttributeList.h"
#include "TableDocument.h"
#include "TableParts.h"

void ApplyRowKind(TTableParts table, int top, int bottom, TRowKind kind,
                  const std::string& elementName) {
    TTableModel& model = table.Model;
    for (int r = top; r <= bottom; ++r) {
        if (r < 1 || r >= table.Grid.RowCount()) {
            continue;
        }
        TTableRow& row = model.Row(r - 1);
        // Other kinds leave the element name as it was.
        row.Kind = kind;
        if (kind == TRowKind::rkBlock) {
            row.ElementName = elementName;
        }
        model.ShowRowKind(r);
    }
}

void SetRowsNewGroup(TTableParts table, int top, int bottom, bool newGroup) {
    for (int r = std::max(top, 1); r <= bottom && r < table.Grid.RowCount(); ++r) {
        table.Model.Row(r - 1).NewGroup = newGroup;
        table.Model.ShowRowKind(r);
    }
}

void ApplyTheadRule(TTableParts table, int top, int bottom, bool scopeCol) {
    TTableModel& model = table.Model;
    const int colCount = table.Grid.ColCount();
    for (int r = std::max(top, 1); r <= bottom && r < table.Grid.RowCount(); ++r) {
        for (int c = 1; c < colCount; ++c) {
            TTableCell& cell = model.Cell(r - 1, c - 1);
            // Cells already marked th stay so, and scope is set here but never removed when
            // scopeCol is false.
            cell.Th = true;
            if (scopeCol) {
                SetAttribute(cell.EditAttributes(), "scope", "col");
            }
        }
    }
}

const TTableRow* FindRow(const TTableDocument& table, int gridRow) {
    const auto& rows = table.Model().RowList();
    // Both bounds are checked because the model's row list and the grid's row count are read
    // separately.
    if (gridRow < 1 || gridRow >= table.Grid().RowCount() ||
        gridRow > static_cast<int>(rows.size())) {
        return nullptr;
    }
    return rows[gridRow - 1];
}
