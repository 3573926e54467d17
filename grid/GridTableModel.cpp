/*
 * Exposes a TGridData as a flat Qt table model and receives the grid's change notifications as its
 * observer. View row r, column c maps to grid cell (c+1, r+1), and the fixed row and column feed
 * the header labels. Resets, cell changes and selection changes from the grid become Qt signals,
 * and typed text goes either to a routing callback or straight into the grid. Once GridDestroyed
 * has run, the Qt-facing methods answer as if the table were empty and no longer read the grid.
 */
#include "GridTableModel.h"

#include <algorithm>

TGridTableModel::TGridTableModel(TGridData& grid, QObject* parent)
    : QAbstractTableModel(parent), FGrid(grid) {
    // The model registers itself as the grid's observer. The destructor unregisters only while the
    // grid still exists.
    FGrid.SetObserver(this);
}

TGridTableModel::~TGridTableModel() {
    if (FGridAlive) {
        FGrid.SetObserver(nullptr);
    }
}

int TGridTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child level, which this flat table does not have.
    return parent.isValid() || !FGridAlive ? 0 : FGrid.RowCount() - TGridData::FixedRows;
}

int TGridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !FGridAlive ? 0 : FGrid.ColCount() - TGridData::FixedCols;
}

QVariant TGridTableModel::data(const QModelIndex& index, int role) const {
    if (!FGridAlive || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    // The display and edit roles both return the raw cell text; numbering applies only to the
    // headers.
    return QString::fromStdString(FGrid.Cells(index.column() + 1, index.row() + 1));
}

bool TGridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the edit role is taken, and only while the grid is in editing mode. The result is true
    // even when TextEdited routes the text elsewhere.
    if (!FGridAlive || !index.isValid() || role != Qt::EditRole || !FGrid.Editing()) {
        return false;
    }
    std::string text = value.toString().toStdString();
    if (TextEdited) {
        TextEdited(index.column() + 1, index.row() + 1, std::move(text));
    } else {
        FGrid.SetCells(index.column() + 1, index.row() + 1, std::move(text));
    }
    return true;
}

QVariant TGridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!FGridAlive || role != Qt::DisplayRole) {
        return {};
    }
    // Vertical section s is labelled from fixed cell (0, s+1), horizontal section s from (s+1, 0).
    return orientation == Qt::Vertical ? QString::fromStdString(FixedText(0, section + 1))
                                       : QString::fromStdString(FixedText(section + 1, 0));
}

void TGridTableModel::SetNumbered(bool numbered) {
    if (FNumbered == numbered) {
        return;
    }
    FNumbered = numbered;
    if (FGridAlive) {
        // The whole header range is announced. std::max keeps the last index at 0 when there are
        // no columns or rows.
        emit headerDataChanged(Qt::Horizontal, 0, std::max(columnCount() - 1, 0));
        emit headerDataChanged(Qt::Vertical, 0, std::max(rowCount() - 1, 0));
    }
}

std::string TGridTableModel::FixedText(int col, int row) const {
    const std::string& text = FGrid.Cells(col, row);
    // On the fixed row the number is the column, on the fixed column the row, and at the corner 0,
    // which means no number. Numbered cell (5,0) with text "Name" shows "5 Name"; with empty text
    // it shows "5".
    const int number = row == 0 ? col : col == 0 ? row : 0;
    if (!FNumbered || number == 0) {
        return text;
    }
    return text.empty() ? std::to_string(number) : std::to_string(number) + ' ' + text;
}

Qt::ItemFlags TGridTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    // Editable only while editing is on and, if an EditGuard is set, that guard accepts the cell.
    if (FGridAlive && FGrid.Editing() &&
        (!EditGuard || EditGuard(index.column() + 1, index.row() + 1))) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

// Paired with GridReset, so views see one begin/end reset around the grid's change.
void TGridTableModel::GridAboutToReset() {
    beginResetModel();
}

void TGridTableModel::GridReset() {
    endResetModel();
    // Emitted after the reset, so the view re-shows the grid's current cell and selection.
    emit GridSelectionChanged();
}

void TGridTableModel::CellChanged(int col, int row) {
    // The corner is not part of the model or its headers, so its changes are ignored.
    if (row == 0 && col == 0) {
        return;
    }
    if (col == 0) {
        // Grid row r is vertical header section r-1; grid column c is horizontal section c-1.
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    } else if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    } else {
        const QModelIndex cell = index(row - 1, col - 1);
        emit dataChanged(cell, cell);
    }
}

void TGridTableModel::SelectionChanged() {
    emit GridSelectionChanged();
}

bool TGridTableModel::CanMoveCurrent(int col, int row) {
    return !MoveGuard || MoveGuard(col, row);
}

// The flag is cleared between begin and end, so views re-query after the reset and see zero rows
// and columns.
void TGridTableModel::GridDestroyed() {
    // A window may release its data before the widgets showing it: from here on the model is
    // empty and never reaches the grid again.
    beginResetModel();
    FGridAlive = false;
    endResetModel();
}
