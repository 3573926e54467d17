#pragma once

#include <QHeaderView>

class TStrColGrid;

// The grid's fixed row or fixed column, painted by the grid like its other cells.
class TSCGFixedHeader : public QHeaderView {
    Q_OBJECT
public:
    TSCGFixedHeader(TStrColGrid& grid, Qt::Orientation orientation, QWidget* parent);

    // The toolkit's own section painting.
    void PaintStandard(QPainter* painter, const QRect& rect, int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    TStrColGrid& FGrid;
};
