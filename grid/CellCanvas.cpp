/*
 * Draws grid cells onto a QImage through a QPainter, mapping logical coordinates to the image by
 * subtracting an origin and, for direct pixel access, scaling by the image's device pixel ratio.
 * Begin must come before any drawing and End after it; between them the pen, brush and font held
 * in FState decide how fills, lines and text look. Colours are either plain RGB or system roles
 * resolved through the palette that Begin stores. Font metrics are cached and rebuilt only when
 * FState's font changes, and Pixel and SetPixel read and write the image directly, bypassing the
 * painter.
 */
#include "CellCanvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Any style outside the listed cases falls back to a solid pattern.
Qt::BrushStyle QtPattern(TBrushStyle style) {
    switch (style) {
        case TBrushStyle::bsSolid:
            return Qt::SolidPattern;
        case TBrushStyle::bsClear:
            return Qt::NoBrush;
        case TBrushStyle::bsHorizontal:
            return Qt::HorPattern;
        case TBrushStyle::bsVertical:
            return Qt::VerPattern;
        case TBrushStyle::bsFDiagonal:
            return Qt::FDiagPattern;
        case TBrushStyle::bsBDiagonal:
            return Qt::BDiagPattern;
        case TBrushStyle::bsCross:
            return Qt::CrossPattern;
        case TBrushStyle::bsDiagCross:
            return Qt::DiagCrossPattern;
    }
    return Qt::SolidPattern;
}

// known is set false for an unlisted role, which makes Resolve paint it black instead of using the
// returned Text role.
QPalette::ColorRole QtRole(TSCGSystemColor role, bool& known) {
    known = true;
    switch (role) {
        case TSCGSystemColor::scWindow:
            return QPalette::Base;
        case TSCGSystemColor::scWindowText:
            return QPalette::Text;
        case TSCGSystemColor::scHighlight:
            return QPalette::Highlight;
        case TSCGSystemColor::scHighlightText:
            return QPalette::HighlightedText;
        case TSCGSystemColor::scBtnFace:
            return QPalette::Button;
        case TSCGSystemColor::scBtnShadow:
            return QPalette::Dark;
        case TSCGSystemColor::scBtnText:
            return QPalette::ButtonText;
        case TSCGSystemColor::scBtnHighlight:
            return QPalette::Light;
        case TSCGSystemColor::scGrayText:
            return QPalette::PlaceholderText;
    }
    known = false;
    return QPalette::Text;
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Counts strong right-to-left letters and the right-to-left embedding, override and isolate marks;
// digits and neutral characters do not count.
bool HasRightToLeft(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Direction direction = c.direction();
        return direction == QChar::DirR || direction == QChar::DirAL ||
               direction == QChar::DirRLE || direction == QChar::DirRLO ||
               direction == QChar::DirRLI;
    });
}

// Of a long left-to-right text, the start that already reaches past room pixels: the rest
// cannot be seen, and laying out megabytes of it for every paint froze the window. Text with
// right-to-left characters, which bidi ordering may show from its end, is kept whole.
QString VisibleStart(QString text, int room, const QFontMetrics& metrics) {
    // Example: with room 300 the prefix is max(1024, 2400) = 2400 characters; a 10000-character
    // left-to-right text whose first 2400 characters measure more than room plus one widest glyph
    // is cut to those 2400.
    constexpr qsizetype kShortText = 1024;
    if (text.size() <= kShortText || room <= 0) {
        return text;
    }
    const qsizetype count = std::max<qsizetype>(kShortText, qsizetype{8} * room);
    if (count >= text.size() || HasRightToLeft(text)) {
        return text;
    }
    QString start = text.left(count);
    // If the prefix does not overflow room by more than one widest character, the tail might still
    // be visible, so the text is kept whole.
    if (metrics.horizontalAdvance(start) <= room + metrics.maxWidth()) {
        return text;
    }
    return start;
}

}  // namespace

QColor TSCGCanvas::Resolve(TSCGColor color, const QPalette& palette) {
    if (!color.IsSystem()) {
        return QColor(color.Red(), color.Green(), color.Blue());
    }
    bool known = false;
    const QPalette::ColorRole role = QtRole(color.Role(), known);
    // Cells follow the active colours whether or not the window has the focus, so that a
    // highlight keeps its colour.
    return known ? palette.color(QPalette::Active, role) : QColor(Qt::black);
}

QColor TSCGCanvas::Resolve(TSCGColor color) const {
    return Resolve(color, FPalette);
}

// The painter is translated by −origin so logical coordinates land at the right image pixels, and
// the pen position starts at the origin.
void TSCGCanvas::Begin(QImage& target, QPoint origin, const QPalette& palette) {
    FTarget = &target;
    FOrigin = origin;
    FPalette = palette;
    FRatio = target.devicePixelRatio();
    // Pixels are written behind the painter's back: the image must not share its buffer
    // with a copy, or writing would detach it from the painter.
    target.bits();
    FPainter.begin(&target);
    FPainter.translate(-origin);
    FPainter.setBackgroundMode(Qt::TransparentMode);
    FPenPos = origin;
}

// Clearing FTarget makes Pixel return 0 and SetPixel do nothing until the next Begin.
void TSCGCanvas::End() {
    if (FPainter.isActive()) {
        FPainter.end();
    }
    FTarget = nullptr;
}

QBrush TSCGCanvas::CurrentBrush() const {
    return QBrush(Resolve(FState.BrushColor), QtPattern(FState.BrushStyle));
}

// Every fill goes through here, so empty rectangles, a clear brush or an inactive painter draw
// nothing.
void TSCGCanvas::FillLogical(const QRect& rect, const QBrush& brush) {
    if (rect.isEmpty() || brush.style() == Qt::NoBrush || !Active()) {
        return;
    }
    FPainter.fillRect(rect, brush);
}

void TSCGCanvas::FillRect(const TSCGRect& rect) {
    FillLogical(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), CurrentBrush());
}

// With a clear pen the fill is one pixel narrower and shorter; otherwise the full area is filled
// and a one-pixel frame drawn with its bottom and right lines at Bottom − 1 and Right − 1.
void TSCGCanvas::Rectangle(const TSCGRect& rect) {
    if (FState.PenStyle == TPenStyle::psClear) {
        FillLogical(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1),
                    CurrentBrush());
        return;
    }
    FillLogical(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), CurrentBrush());
    const QColor pen = Resolve(FState.PenColor);
    FillLogical(QRect(rect.Left, rect.Top, rect.Width(), 1), pen);
    FillLogical(QRect(rect.Left, rect.Bottom - 1, rect.Width(), 1), pen);
    FillLogical(QRect(rect.Left, rect.Top, 1, rect.Height()), pen);
    FillLogical(QRect(rect.Right - 1, rect.Top, 1, rect.Height()), pen);
}

void TSCGCanvas::MoveTo(int x, int y) {
    FPenPos = QPoint(x, y);
}

// The pen position moves even when nothing is drawn. Axis-aligned lines become fills centred on
// the line: width 3 gives before = 1, covering y−1..y+1. From x=2 to x=6 fills x 2..5; from 6 to 2
// fills 3..6, so the end point is always left out. A zero-length line draws nothing.
void TSCGCanvas::LineTo(int x, int y) {
    const QPoint from = FPenPos;
    FPenPos = QPoint(x, y);
    if (FState.PenStyle == TPenStyle::psClear || !Active()) {
        return;
    }
    const QColor color = Resolve(FState.PenColor);
    const int width = std::max(FState.PenWidth, 1);
    const int before = (width - 1) / 2;
    if (from.y() == y && from.x() != x) {
        // The end point is left out.
        const int left = x > from.x() ? from.x() : x + 1;
        const int right = x > from.x() ? x - 1 : from.x();
        FillLogical(QRect(left, y - before, right - left + 1, width), color);
    } else if (from.x() == x && from.y() != y) {
        const int top = y > from.y() ? from.y() : y + 1;
        const int bottom = y > from.y() ? y - 1 : from.y();
        FillLogical(QRect(x - before, top, width, bottom - top + 1), color);
    } else if (from != FPenPos) {
        FPainter.setPen(QPen(color, width));
        FPainter.drawLine(from, FPenPos);
    }
}

// Metrics come from the painter while it is active, so they match its device, and from the font
// alone otherwise; when the cache already matches, only the painter's font is brought back in
// line.
void TSCGCanvas::UseFont() {
    if (!FMetrics || !(FMetricsFont == FState.Font)) {
        FMetricsFont = FState.Font;
        if (Active()) {
            FPainter.setFont(FState.Font);
            FMetrics.emplace(FPainter.fontMetrics());
        } else {
            FMetrics.emplace(FState.Font);
        }
    } else if (Active() && !(FPainter.font() == FState.Font)) {
        FPainter.setFont(FState.Font);
    }
}

// The clip area is filled with the brush even when the text is empty; y is the text's top, since
// the baseline is drawn at y + ascent, and only the part up to clip.Right is laid out in full.
void TSCGCanvas::TextRect(const TSCGRect& clip, int x, int y, const std::string& text) {
    if (!Active()) {
        return;
    }
    const QRect area(clip.Left, clip.Top, clip.Width(), clip.Height());
    if (FState.BrushStyle != TBrushStyle::bsClear) {
        FillLogical(area, CurrentBrush());
    }
    if (text.empty() || area.isEmpty()) {
        return;
    }
    UseFont();
    FPainter.save();
    FPainter.setClipRect(area);
    FPainter.setPen(Resolve(FState.FontColor));
    FPainter.drawText(QPoint(x, y + FMetrics->ascent()),
                      VisibleStart(FromUtf8(text), clip.Right - x, *FMetrics));
    FPainter.restore();
}

int TSCGCanvas::TextWidth(const std::string& text) {
    UseFont();
    return FMetrics->horizontalAdvance(FromUtf8(text));
}

// The height is the font's line height and does not depend on the text.
int TSCGCanvas::TextHeight(const std::string&) {
    UseFont();
    return FMetrics->height();
}

void TSCGCanvas::DrawTextWordBreak(const TSCGRect& rect, const std::string& text) {
    if (!Active() || text.empty()) {
        return;
    }
    QString lines = FromUtf8(text);
    // CRLF must be replaced before lone CR, or each CRLF would become two line breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QRect area(rect.Left, rect.Top, rect.Width(), rect.Height());
    UseFont();
    FPainter.save();
    FPainter.setClipRect(area);
    FPainter.setPen(Resolve(FState.FontColor));
    FPainter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, lines);
    FPainter.restore();
}

// Example: with ratio 2, logical x 3 past the origin becomes device x 6 with a 2-pixel block; with
// ratio 1.5 it becomes floor(4.5) = 4 with a 1-pixel block.
QRect TSCGCanvas::Device(const QRect& logical) const {
    const QPoint at = logical.topLeft() - FOrigin;
    const int step = std::max(1, static_cast<int>(std::floor(FRatio)));
    return QRect(static_cast<int>(std::floor(at.x() * FRatio)),
                 static_cast<int>(std::floor(at.y() * FRatio)), step, step);
}

// Returns red in the low byte, then green, then blue; 0 when there is no target or the point lies
// outside the image.
std::uint32_t TSCGCanvas::Pixel(int x, int y) const {
    if (!FTarget) {
        return 0;
    }
    const QPoint at = Device(QRect(x, y, 1, 1)).topLeft();
    if (!FTarget->rect().contains(at)) {
        return 0;
    }
    const QRgb rgb = FTarget->pixel(at);
    return static_cast<std::uint32_t>(qRed(rgb)) | (static_cast<std::uint32_t>(qGreen(rgb)) << 8) |
           (static_cast<std::uint32_t>(qBlue(rgb)) << 16);
}

void TSCGCanvas::SetPixel(int x, int y, std::uint32_t value) {
    if (!FTarget) {
        return;
    }
    // The whole device block is written, clipped to the image, so one logical pixel covers every
    // device pixel under it.
    const QRect block = Device(QRect(x, y, 1, 1)).intersected(FTarget->rect());
    const QRgb rgb = qRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    for (int py = block.top(); py <= block.bottom(); ++py) {
        for (int px = block.left(); px <= block.right(); ++px) {
            FTarget->setPixel(px, py, rgb);
        }
    }
}
