#include "StrColGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "GridTableModel.h"

TStrColGrid::TStrColGrid(TGridData& grid, QWidget* parent)
    : QTableView(parent), FGrid(grid), FModel(new TGridTableModel(grid, this)) {
    setModel(FModel);
    setAccessibleName(QStringLiteral("表"));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    horizontalHeader()->setDefaultSectionSize(DefaultColWidth);
    horizontalHeader()->setMinimumSectionSize(8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    // The fixed row and column are as high and as wide as the other rows and columns.
    horizontalHeader()->setFixedHeight(DefaultRowHeight);
    verticalHeader()->setMinimumWidth(DefaultColWidth);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    verticalHeader()->setMinimumSectionSize(DefaultRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setHighlightSections(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setInputMethodHints(Qt::ImhPreferLatin);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TStrColGrid::ViewSelectionChanged);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TStrColGrid::ViewSelectionChanged);
    connect(FModel, &TGridTableModel::GridSelectionChanged, this,
            &TStrColGrid::DataSelectionChanged);
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        // A reset drops the selection model's connections' targets: re-show the data's.
        DataSelectionChanged();
    });
    SetOptions(grid.Options());
    DataSelectionChanged();
}

void TStrColGrid::SetOptions(TGridOptions options) {
    FGrid.SetOptions(options);
    setShowGrid(options.Contains(TGridOption::goVertLine) ||
                options.Contains(TGridOption::goHorzLine));
    horizontalHeader()->setSectionResizeMode(options.Contains(TGridOption::goColSizing)
                                                 ? QHeaderView::Interactive
                                                 : QHeaderView::Fixed);
    if (FGrid.Editing()) {
        // With the editor always shown, the editor follows the current cell.
        setEditTriggers(options.Contains(TGridOption::goAlwaysShowEditor)
                            ? QAbstractItemView::AllEditTriggers
                            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    } else {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        if (state() == QAbstractItemView::EditingState) {
            // Moving the current index away and back commits the open editor and closes it.
            const QModelIndex current = currentIndex();
            FSyncing = true;
            selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
            FSyncing = false;
        }
    }
}

void TStrColGrid::ViewSelectionChanged() {
    if (FSyncing) {
        return;
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return;
    }
    const int col = current.column() + 1;
    const int row = current.row() + 1;
    int anchorCol = col;
    int anchorRow = row;
    const QItemSelection selection = selectionModel()->selection();
    if (!selection.isEmpty()) {
        const QItemSelectionRange range = selection.first();
        // The anchor is the corner of the dragged rectangle opposite the current cell.
        anchorCol = (col == range.left() + 1) ? range.right() + 1 : range.left() + 1;
        anchorRow = (row == range.top() + 1) ? range.bottom() + 1 : range.top() + 1;
    }
    FSyncing = true;
    FGrid.SelectRange(anchorCol, anchorRow, col, row);
    FSyncing = false;
}

void TStrColGrid::DataSelectionChanged() {
    if (FSyncing || FModel->rowCount() == 0) {
        return;
    }
    FSyncing = true;
    const TGridRect& rect = FGrid.Selection();
    const QItemSelection selection(FModel->index(rect.Top - 1, rect.Left - 1),
                                   FModel->index(rect.Bottom - 1, rect.Right - 1));
    selectionModel()->setCurrentIndex(FModel->index(FGrid.Row() - 1, FGrid.Col() - 1),
                                      QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    FSyncing = false;
}

void TStrColGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit Click();
    }
}

void TStrColGrid::keyPressEvent(QKeyEvent* event) {
    const int col = FGrid.Col();
    const int row = FGrid.Row();
    const TGridRect selection = FGrid.Selection();
    QTableView::keyPressEvent(event);
    if (col != FGrid.Col() || row != FGrid.Row() || !(selection == FGrid.Selection())) {
        emit Click();
    }
}
