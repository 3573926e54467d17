#pragma once

#include <string>
#include <vector>

#include "CellCanvas.h"
#include "CellParams.h"

class TStrColGrid;

// The grid's own cell painting on its canvas: background, highlight, one band per text line
// with inner lines, the dotted focus frame and the raised frame of fixed cells. Made once per
// grid; the saved canvas copy and the line list are reused for every cell.
class TSCGCellPainter {
public:
    explicit TSCGCellPainter(TStrColGrid& grid) : FGrid(grid) {}

    void DrawCell(int ACol, int ARow, const TSCGRect& ARect, TGridDrawState AState);
    void DrawCellBackground(int ACol, int ARow, bool AFocusPaint, TSCGCellParam* AParam,
                            TGridDrawState AState);
    // Puts the highlight colours on the canvas when the cell is highlighted; tells whether it
    // is.
    bool ApplyFocusColors(const TSCGCellParam* P, TGridDrawState AState);
    // Inverts every other pixel of the cell's border into its contrast colour; top and bottom
    // always, left and right as asked. Nothing in a fixed row or column.
    void DrawFocusFrame(int ACol, int ARow, const TSCGRect& ARect, bool ALeft, bool ARight);
    void DrawRaisedFrame(const TSCGRect& ARect);

    // The colour a pixel becomes in the focus frame: its complement, or white or black for a
    // colour near middle grey whose complement would not stand out.
    static std::uint32_t ContrastColor(std::uint32_t pixel);
    // Lines end at CR, LF or CR LF; a final line break adds no empty line.
    static void SplitLines(const std::string& text, std::vector<std::string>& lines);
    // The text a cell shows by its parameter's caption type, before the text hooks.
    std::string CellText(int ACol, int ARow, const TSCGCellParam* P) const;

private:
    void DrawBands(int ACol, int ARow, const TSCGRect& ARect, TGridDrawState AState,
                   TSCGCellParam* P, TGridOptions AOpts, std::string& AText, int AFontWidth,
                   TAlignment AAlignment, TTextLayout ALayout);

    TStrColGrid& FGrid;
    TSCGCanvasState FSaved;
    std::vector<std::string> FLines;
};
