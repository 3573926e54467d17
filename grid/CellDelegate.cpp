/*
 * Hands each data cell's painting, editor, tooltip and editor keys from the toolkit's item view to
 * the grid, turning the view's index into grid coordinates by adding the fixed columns and rows.
 * PaintStandard and StandardEditor give the grid back the toolkit's own behaviour, which the
 * overrides hide.
 */
#include "CellDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QToolTip>

#include "StrColGrid.h"

TSCGCellDelegate::TSCGCellDelegate(TStrColGrid& grid, QObject* parent)
    : QStyledItemDelegate(parent), FGrid(grid) {}

void TSCGCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The model holds data cells only, so index (0, 0) is grid cell (FixedCols, FixedRows).
    const int col = index.column() + TGridData::FixedCols;
    const int row = index.row() + TGridData::FixedRows;
    FGrid.PaintCellGuarded(*painter, col, row, option.rect);
}

QWidget* TSCGCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    // Stays null, and the view gets no editor, unless the guarded call assigns one.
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
    // A cell whose text is not cut off hides any shown tooltip and takes the event, so the toolkit
    // shows none of its own.
    if (text.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // Shown as typed: markup in a cell is not rendered, and a line breaks only where the cell
    // text does, unless it is too long to read in one piece.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // A line over 80 characters switches the paragraph to pre-wrap so it can wrap; otherwise every
    // line stays whole.
    bool longLine = false;
    for (QString& line : lines) {
        longLine = longLine || line.size() > 80;
        line = line.toHtmlEscaped();
    }
    const QString html = QStringLiteral("<p style='white-space:%1'>%2</p>")
                             .arg(longLine ? QStringLiteral("pre-wrap") : QStringLiteral("pre"),
                                  lines.join(QStringLiteral("<br>")));
    // Passing the cell's rect makes the toolkit hide the tooltip once the pointer leaves that
    // cell.
    QToolTip::showText(event->globalPos(), html, view->viewport(), option.rect);
    return true;
}

bool TSCGCellDelegate::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QLineEdit*>(watched);
    // Only key presses in a line-edit editor reach the grid; a key the grid handles is taken, and
    // everything else gets the toolkit's filtering.
    if (editor && event->type() == QEvent::KeyPress &&
        FGrid.EditorKey(*editor, *static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void TSCGCellDelegate::PaintStandard(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* TSCGCellDelegate::StandardEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    return QStyledItemDelegate::createEditor(parent, option, index);
}
