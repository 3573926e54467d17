#include "CellDelegate.h"

#include <QPainter>

#include "StrColGrid.h"

TSCGCellDelegate::TSCGCellDelegate(TStrColGrid& grid, QObject* parent)
    : QStyledItemDelegate(parent), FGrid(grid) {}

void TSCGCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const int col = index.column() + TGridData::FixedCols;
    const int row = index.row() + TGridData::FixedRows;
    FGrid.PaintCellGuarded(*painter, col, row, option.rect);
}

QWidget* TSCGCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QWidget* editor = nullptr;
    FGrid.Guarded([&] { editor = FGrid.CreateEditor(parent, option, index); });
    return editor;
}

void TSCGCellDelegate::PaintStandard(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* TSCGCellDelegate::StandardEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    return QStyledItemDelegate::createEditor(parent, option, index);
}
