/*
 * Draws one grid cell on the grid's canvas in a fixed order: background and font, highlight, text
 * as one band per line or word-wrapped, the draw hooks, the dotted focus frame and, for fixed
 * cells with Ctl3D, a raised frame. DrawCell copies the canvas state into FSaved once the
 * background and highlight colours are on it. The text hooks' changes are either undone to that
 * copy or adopted into it, and DrawBands restores it before each per-line hook.
 */
#include "CellPainter.h"

#include <cstdlib>

#include "GridTableModel.h"
#include "StrColGrid.h"
#include "TextLines.h"

namespace {

constexpr TSCGColor kSilver = TSCGColor::Rgb(0xC0, 0xC0, 0xC0);
constexpr TSCGColor kGray = TSCGColor::Rgb(0x80, 0x80, 0x80);

}  // namespace

std::uint32_t TSCGCellPainter::ContrastColor(std::uint32_t pixel) {
    // Only the 24 colour bits count, and distance sums the per-channel gaps to the complement. For
    // 0x808080 the complement is 0x7F7F7F and the distance is 3, so white is returned; for
    // 0x000000 the distance is 765 and 0xFFFFFF is returned.
    pixel &= 0xFFFFFF;
    const std::uint32_t complement = ~pixel & 0xFFFFFF;
    int distance = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        distance += std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                             static_cast<int>((complement >> shift) & 0xFF));
    }
    if (distance < 24) {
        return pixel <= 0xC0C0C0 ? 0xFFFFFF : 0x000000;
    }
    return complement;
}

void TSCGCellPainter::SplitLines(const std::string& text, std::vector<std::string>& lines) {
    lines.clear();
    VisitLines(text, [&](std::string_view line) { lines.emplace_back(line); });
}

std::string TSCGCellPainter::CellText(int ACol, int ARow, const TSCGCellParam* P) const {
    const std::string& cell = FGrid.Grid().Cells(ACol, ARow);
    if (!P) {
        return cell;
    }
    const std::string& caption = P->Caption();
    switch (P->CaptionType()) {
        case TSCGCellCaptionType::ctCaption:
            // The caption unless it is empty; ctCellText below prefers the cell text in the same
            // way.
            return caption.empty() ? cell : caption;
        case TSCGCellCaptionType::ctCellText:
            return cell.empty() ? caption : cell;
        case TSCGCellCaptionType::ctHeader:
            return caption + cell;
        case TSCGCellCaptionType::ctFooter:
            return cell + caption;
        // Caption "A" with an empty cell gives "A" CR CR, which splits into "A" and an empty line,
        // two bands; "A" CR alone would give one.
        case TSCGCellCaptionType::ctTop:
            // An empty cell text keeps an empty lower band below the caption.
            return caption + '\r' + cell + (cell.empty() ? "\r" : "");
        case TSCGCellCaptionType::ctBottom:
            return cell + '\r' + caption;
    }
    return cell;
}

void TSCGCellPainter::DrawCell(int ACol, int ARow, const TSCGRect& ARect, TGridDrawState AState) {
    TSCGCanvas& canvas = FGrid.Canvas();
    TSCGCellParam* P = FGrid.FindCellParam(ACol, ARow, false);
    const TGridOptions opts = (P && P->OptionsEnabled()) ? P->Options() : FGrid.Options();
    FGrid.DrawCellBackground(ACol, ARow, false, P, AState);
    const bool highlight = ApplyFocusColors(P, AState);
    // Taken after the background and the highlight colours are on the canvas, so restoring it
    // keeps them.
    FSaved = canvas.State();

    int fontWidth = 1;
    TAlignment alignment;
    TTextLayout layout;
    std::string text;
    if (P) {
        fontWidth = P->FontWidth();
        alignment = P->Alignment();
        layout = P->Layout();
        text = CellText(ACol, ARow, P);
    } else {
        const bool fixed = AState.Contains(TGridDrawFlag::gdFixed);
        alignment = fixed ? FGrid.FixedAlignment() : FGrid.Alignment();
        layout = fixed ? FGrid.FixedLayout() : FGrid.Layout();
        text = fixed ? FGrid.FModel->FixedText(ACol, ARow) : FGrid.Grid().Cells(ACol, ARow);
    }

    bool doCanvasReset = true;
    bool hooked = false;
    // A parameter's text hook replaces the grid's: the grid's hook runs only for cells without a
    // parameter, and it gets the window title as caption.
    if (P) {
        if (P->OnOutCellText) {
            hooked = true;
            P->OnOutCellText(P, FGrid, ARect, ACol, ARow, P->Caption(), text, doCanvasReset);
        }
    } else if (FGrid.OnOutCellText) {
        hooked = true;
        FGrid.OnOutCellText(&FGrid, FGrid, ARect, ACol, ARow, FGrid.windowTitle().toStdString(),
                            text, doCanvasReset);
    }
    // doCanvasReset starts true, so the hook's canvas changes are undone; if the hook clears it,
    // they become the saved state that later restores go back to.
    if (hooked) {
        if (doCanvasReset) {
            canvas.State() = FSaved;
        } else {
            FSaved = canvas.State();
        }
    }

    if (highlight) {
        canvas.FillRect(ARect);
    }
    if (FGrid.CellDivide()) {
        DrawBands(ACol, ARow, ARect, AState, P, opts, text, fontWidth, alignment, layout);
    } else {
        canvas.DrawTextWordBreak({ARect.Left + 2, ARect.Top + 2, ARect.Right - 2, ARect.Bottom - 2},
                                 text);
    }

    // Cell hooks run after the text, the grid's first and then the parameter's, and before the
    // focus frame, which is drawn over whatever they paint.
    if (FGrid.OnDrawCell) {
        FGrid.OnDrawCell(FGrid, ACol, ARow, ARect, AState);
    }
    if (P && P->OnDrawCell) {
        P->OnDrawCell(*P, FGrid, ACol, ARow, ARect, AState);
    }

    if (FGrid.HasKeyboardFocus()) {
        if (!opts.Contains(TGridOption::goRowSelect)) {
            if (AState.Contains(TGridDrawFlag::gdFocused)) {
                DrawFocusFrame(ACol, ARow, ARect, true, true);
            }
        } else if (ARow == FGrid.Grid().Row()) {
            // With row select every cell of the current row gets top and bottom dots, the range's
            // first column the left side and its last the right, so the row shows one frame; for
            // columns 1 to 4, column 1 has the left side and column 4 the right.
            int first = TGridData::FixedCols;
            int last = FGrid.Grid().ColCount() - 1;
            if (P && P->OptionsEnabled()) {
                first = P->Col();
                last = P->ColMax();
            }
            DrawFocusFrame(ACol, ARow, ARect, ACol == first, ACol != first && ACol == last);
        }
    }

    if (AState.Contains(TGridDrawFlag::gdFixed) && FGrid.Ctl3D()) {
        DrawRaisedFrame(ARect);
    }
}

void TSCGCellPainter::DrawBands(int ACol, int ARow, const TSCGRect& ARect, TGridDrawState AState,
                                TSCGCellParam* P, TGridOptions AOpts, std::string& AText,
                                int AFontWidth, TAlignment AAlignment, TTextLayout ALayout) {
    TSCGCanvas& canvas = FGrid.Canvas();
    const bool fixed = AState.Contains(TGridDrawFlag::gdFixed);
    // An empty text becomes one CR, which gives one empty line, so count is at least 1 and the
    // division below is defined.
    if (AText.empty()) {
        AText.push_back('\r');  // always at least one line
    }
    SplitLines(AText, FLines);
    const int count = static_cast<int>(FLines.size());
    // Bands share the height by integer division and the last band takes the rest: 50 pixels over
    // 3 lines gives 16, 16 and 18.
    const int height = ARect.Height() / count;
    for (int i = 0; i < count; ++i) {
        const TSCGRect band{ARect.Left, ARect.Top + i * height, ARect.Right,
                            i == count - 1 ? ARect.Bottom : ARect.Top + (i + 1) * height};
        std::string line = FLines[static_cast<std::size_t>(i)];
        TAlignment alignment = AAlignment;
        TTextLayout layout = ALayout;
        bool innerLine = AOpts.Contains(TGridOption::goHorzLine);
        if (FGrid.OnDrawTextOneLine) {
            // Each hook starts from the saved state, not from the previous band's or hook's
            // changes.
            canvas.State() = FSaved;
            FGrid.OnDrawTextOneLine(&FGrid, FGrid, band, ACol, ARow, i, AState, line, alignment,
                                    layout, innerLine);
        }
        if (P && P->OnDrawTextOneLine) {
            canvas.State() = FSaved;
            P->OnDrawTextOneLine(P, FGrid, band, ACol, ARow, i, AState, line, alignment, layout,
                                 innerLine);
        }

        const int width = canvas.TextWidth(line);
        // Horizontal position is measured on the whole cell: for a 100-pixel cell and 40-pixel
        // text, centring gives Left + 30 and right justify gives Right − 42.
        int x = ARect.Left + 2;
        if (alignment == TAlignment::taRightJustify) {
            x = ARect.Right - width - 2;
        } else if (alignment == TAlignment::taCenter) {
            x = ARect.Left + (ARect.Right - ARect.Left - width) / 2;
        }
        const int textHeight = canvas.TextHeight(line);
        // Vertical position is within the band: 12-pixel text in a 16-pixel band centres at Top +
        // 3, and bottom layout ends it 1 pixel above the band's bottom.
        int y = band.Top + 2;
        if (layout == TTextLayout::tlCenter) {
            y = band.Top + (band.Height() - textHeight) / 2 + 1;
        } else if (layout == TTextLayout::tlBottom) {
            y = band.Bottom - textHeight - 1;
        }

        const TBrushStyle brushStyle = canvas.State().BrushStyle;
        // A clear brush keeps TextRect from filling the band, which would erase the background,
        // the highlight and the earlier passes.
        canvas.State().BrushStyle = TBrushStyle::bsClear;
        // Draws the line FontWidth times, each pass one pixel further right, to thicken it; a
        // width below 1 draws nothing.
        for (int k = 0; k < AFontWidth; ++k) {
            canvas.TextRect(band, x + k, y, line);
        }
        canvas.State().BrushStyle = brushStyle;

        if (innerLine) {
            TSCGCanvasState& state = canvas.State();
            state.PenWidth = 1;
            state.PenStyle = TPenStyle::psSolid;
            // Every band but the first gets a line along its top, in button highlight for 3D fixed
            // cells and silver otherwise; fixed cells also get a shadow line on the last row of
            // every band but the last, so the two lines form a groove.
            if (i > 0) {
                state.PenColor =
                    (fixed && FGrid.Ctl3D()) ? TSCGSystemColor::scBtnHighlight : kSilver;
                canvas.MoveTo(band.Left, band.Top);
                canvas.LineTo(band.Right, band.Top);
            }
            if (i < count - 1 && fixed) {
                state.PenColor = TSCGSystemColor::scBtnShadow;
                canvas.MoveTo(band.Left, band.Bottom - 1);
                canvas.LineTo(band.Right, band.Bottom - 1);
            }
        }
    }
}

void TSCGCellPainter::DrawCellBackground(int ACol, int ARow, bool AFocusPaint,
                                         TSCGCellParam* AParam, TGridDrawState AState) {
    TSCGCanvas& canvas = FGrid.Canvas();
    TSCGCanvasState& state = canvas.State();
    const TSCGRect rect = FGrid.CellRect(ACol, ARow);
    // A named font must be registered: IndexOf throws otherwise, and the throw leaves this method.
    if (AParam && !AParam->FontName().empty()) {
        TSCGCellFonts& fonts = FGrid.Fonts();
        const TSCGFont& font = fonts.Items(fonts.IndexOf(AParam->FontName())).Font();
        state.Font = FGrid.QtFont(font);
        state.FontColor = font.Color;
    } else {
        state.Font = FGrid.font();
        state.FontColor = FGrid.FFontColor;
    }
    // Fixed cells never get the focus fill; other cells may have text marks added, which only
    // switch bold, italic and underline on, never off.
    if (TGridData::IsFixedCell(ACol, ARow)) {
        AFocusPaint = false;
    } else if (FGrid.TextMarks) {
        const TSCGTextMarks marks = FGrid.TextMarks(ACol, ARow);
        state.Font.setBold(state.Font.bold() || marks.Bold);
        state.Font.setItalic(state.Font.italic() || marks.Italic);
        state.Font.setUnderline(state.Font.underline() || marks.Underline);
    }
    const bool fixed = AState.Contains(TGridDrawFlag::gdFixed);
    if (!AParam && fixed) {
        state.BrushStyle = TBrushStyle::bsSolid;
        state.BrushColor = FGrid.FixedColor();
        canvas.FillRect(rect);
    } else {
        if (AFocusPaint) {
            ApplyFocusColors(AParam, AState);
            canvas.FillRect(rect);
        } else if (AParam) {
            state.BrushStyle = TBrushStyle::bsSolid;
            state.BrushColor = AParam->CellColorEnabled() ? AParam->CellColor()
                               : fixed                    ? FGrid.FixedColor()
                                                          : FGrid.Color();
            canvas.FillRect(rect);
            if (AParam->FontColorEnabled()) {
                state.FontColor = AParam->FontColor();
            }
        } else {
            state.BrushStyle = TBrushStyle::bsSolid;
            state.BrushColor = FGrid.Color();
            canvas.FillRect(rect);
            state.FontColor = FGrid.FFontColor;
        }
        if (AParam && AParam->BrushEnabled()) {
            state.BrushColor = AParam->Brush().Color;
            state.BrushStyle = AParam->Brush().Style;
            state.PenWidth = 0;
            state.PenStyle = TPenStyle::psClear;
            // One pixel more on each far side: a rectangle without a pen leaves them out.
            canvas.Rectangle({rect.Left, rect.Top, rect.Right + 1, rect.Bottom + 1});
        }
    }
    // Leaves a clear brush, so text drawn next does not fill its clip, and a one-pixel solid pen
    // in the brush colour last set.
    state.BrushStyle = TBrushStyle::bsClear;
    state.PenStyle = TPenStyle::psSolid;
    state.PenWidth = 1;
    state.PenColor = state.BrushColor;
}

bool TSCGCellPainter::ApplyFocusColors(const TSCGCellParam* P, TGridDrawState AState) {
    const TGridOptions options = (P && P->OptionsEnabled()) ? P->Options() : FGrid.OptionsInForce();
    if (!FGrid.HasKeyboardFocus() && !FGrid.FocusDraw()) {
        return false;
    }
    if (!AState.Contains(TGridDrawFlag::gdSelected)) {
        return false;
    }
    // The focused cell itself keeps its normal colours unless goDrawFocusSelected or goRowSelect
    // is set.
    if (!options.Contains(TGridOption::goDrawFocusSelected) &&
        AState.Contains(TGridDrawFlag::gdFocused) && !options.Contains(TGridOption::goRowSelect)) {
        return false;
    }
    TSCGCanvasState& state = FGrid.Canvas().State();
    state.BrushColor = FGrid.FocusCellColor();
    // With a clear brush the later FillRect would paint nothing, so a clear brush becomes solid;
    // any other style is kept.
    if (state.BrushStyle == TBrushStyle::bsClear) {
        state.BrushStyle = TBrushStyle::bsSolid;
    }
    if (FGrid.FocusCellFontColorEnabled()) {
        state.FontColor = FGrid.FocusCellFontColor();
    } else if (P && P->FontColorEnabled()) {
        state.FontColor = P->FontColor();
    }
    return true;
}

void TSCGCellPainter::DrawFocusFrame(int ACol, int ARow, const TSCGRect& ARect, bool ALeft,
                                     bool ARight) {
    if (TGridData::IsFixedCell(ACol, ARow)) {
        return;
    }
    TSCGCanvas& canvas = FGrid.Canvas();
    canvas.State().PenStyle = TPenStyle::psSolid;
    canvas.State().BrushStyle = TBrushStyle::bsSolid;
    const auto invert = [&canvas](int x, int y) {
        canvas.SetPixel(x, y, ContrastColor(canvas.Pixel(x, y)));
    };
    const int right = ARect.Right - 1;
    const int bottom = ARect.Bottom - 1;
    // Top and bottom dots fall on every other x from Left: for Left 0 and Right 10 they are at 0,
    // 2, 4, 6 and 8.
    for (int g = 0; g <= (right - ARect.Left) / 2; ++g) {
        invert(ARect.Left + 2 * g, ARect.Top);
        invert(ARect.Left + 2 * g, bottom);
    }
    // Side dots start at Top + 2, so the corners, which the top and bottom rows already inverted,
    // are not done twice; for Top 0 and Bottom 20, i runs from 1 to 9 and y from 2 to 18.
    for (int i = 1; i <= (bottom - ARect.Top - 1) / 2; ++i) {
        if (ALeft) {
            invert(ARect.Left, ARect.Top + 2 * i);
        }
        if (ARight) {
            invert(right, ARect.Top + 2 * i);
        }
    }
}

void TSCGCellPainter::DrawRaisedFrame(const TSCGRect& ARect) {
    TSCGCanvas& canvas = FGrid.Canvas();
    TSCGCanvasState& state = canvas.State();
    state.PenStyle = TPenStyle::psSolid;
    state.PenWidth = 1;
    state.PenColor = TSCGSystemColor::scBtnHighlight;
    // Highlight goes on the top and left, grey on the bottom and right; each segment leaves out
    // its end point, so the top-right corner, drawn first, is highlight and the bottom-left one is
    // grey.
    canvas.MoveTo(ARect.Right - 1, ARect.Top);
    canvas.LineTo(ARect.Left, ARect.Top);
    canvas.LineTo(ARect.Left, ARect.Bottom - 1);
    state.PenColor = kGray;
    canvas.LineTo(ARect.Right - 1, ARect.Bottom - 1);
    canvas.LineTo(ARect.Right - 1, ARect.Top);
}
