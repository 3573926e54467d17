#include "CellDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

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

bool TSCGCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QString text;
    FGrid.Guarded([&] {
        text = FGrid.CutOffText(index.column() + TGridData::FixedCols,
                                index.row() + TGridData::FixedRows);
    });
    if (text.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // Plain text: a cell holding markup is shown as typed, not rendered.
    QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(text), view->viewport(),
                       option.rect);
    return true;
}

void TSCGCellDelegate::PaintStandard(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* TSCGCellDelegate::StandardEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    return QStyledItemDelegate::createEditor(parent, option, index);
}
