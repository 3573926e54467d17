#pragma once

#include <QStyledItemDelegate>

class TStrColGrid;

// Paints the grid's data cells through the grid and makes its in-place editor.
class TSCGCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TSCGCellDelegate(TStrColGrid& grid, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // A cell whose text is cut off shows the whole text as its tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The toolkit's own cell painting and editor.
    void PaintStandard(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;
    QWidget* StandardEditor(QWidget* parent, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const;

protected:
    // The editor's keys that leave the cell (arrows at the text's ends, Tab, Enter) move the
    // grid's current cell as a spreadsheet does; Escape drops what was typed.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TStrColGrid& FGrid;
};
