/*
 * A header view for the grid's fixed row or column that hands the painting of each section to the
 * grid, translated into grid coordinates, and tells the grid before each paint.
 */
#include "FixedHeader.h"

#include <QPainter>

#include "StrColGrid.h"

TSCGFixedHeader::TSCGFixedHeader(TStrColGrid& grid, Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent), FGrid(grid) {}

void TSCGFixedHeader::PaintStandard(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
}

void TSCGFixedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const bool horizontal = orientation() == Qt::Horizontal;
    // Horizontal section i is cell (i + FixedCols, 0); vertical section i is cell (0, i +
    // FixedRows).
    FGrid.PaintFixedCell(*painter, horizontal ? logicalIndex + TGridData::FixedCols : 0,
                         horizontal ? 0 : logicalIndex + TGridData::FixedRows, rect);
}

void TSCGFixedHeader::paintEvent(QPaintEvent* event) {
    // Registered before the base paint, so BeforeDraw can run before the first section of the pass
    // is drawn.
    FGrid.CallBeforeDraw(*this);
    QHeaderView::paintEvent(event);
}
