#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <cstdint>
#include <optional>
#include <string>

#include "CellTypes.h"

enum class TPenStyle : std::uint8_t { psSolid, psClear };

// Brush, pen and font of the canvas; a handler's changes are undone by putting a saved copy
// back.
struct TSCGCanvasState {
    TSCGColor BrushColor = TSCGColor::Rgb(0xFF, 0xFF, 0xFF);
    TBrushStyle BrushStyle = TBrushStyle::bsSolid;
    TSCGColor PenColor;
    TPenStyle PenStyle = TPenStyle::psSolid;
    int PenWidth = 1;
    QFont Font;
    TSCGColor FontColor = TSCGSystemColor::scWindowText;
};

// The surface one cell is drawn on: an image covering the cell, addressed in the grid's own
// coordinates, with the drawing calls of the platform's canvas. Pixels are read and written
// in the platform's 0x00BBGGRR form. Lines leave out their end point and a rectangle drawn
// with a clear pen is one pixel smaller at the right and bottom, as on the platform.
class TSCGCanvas {
public:
    TSCGCanvas() = default;
    TSCGCanvas(const TSCGCanvas&) = delete;
    TSCGCanvas& operator=(const TSCGCanvas&) = delete;

    // Starts drawing into target, whose top-left pixel is origin; system colours come from
    // palette.
    void Begin(QImage& target, QPoint origin, const QPalette& palette);
    void End();
    bool Active() const { return FPainter.isActive(); }
    // The painter behind the canvas, for the toolkit's standard painting.
    QPainter& Painter() { return FPainter; }

    TSCGCanvasState& State() { return FState; }
    const TSCGCanvasState& State() const { return FState; }
    // The colour a cell colour stands for here.
    QColor Resolve(TSCGColor color) const;
    static QColor Resolve(TSCGColor color, const QPalette& palette);

    void FillRect(const TSCGRect& rect);
    void Rectangle(const TSCGRect& rect);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // Draws text with its top-left corner at (x, y), clipped to clip; a brush that is not
    // clear fills clip first.
    void TextRect(const TSCGRect& clip, int x, int y, const std::string& text);
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    // Wraps text at word boundaries inside rect, left and top aligned.
    void DrawTextWordBreak(const TSCGRect& rect, const std::string& text);
    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t value);

private:
    QRect Device(const QRect& logical) const;
    void FillLogical(const QRect& rect, const QBrush& brush);
    void UseFont();
    QBrush CurrentBrush() const;

    TSCGCanvasState FState;
    QImage* FTarget = nullptr;
    QPoint FOrigin;
    QPalette FPalette;
    QPainter FPainter;
    qreal FRatio = 1;
    QPoint FPenPos;
    std::optional<QFontMetrics> FMetrics;
    QFont FMetricsFont;
};
