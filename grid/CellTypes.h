#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "CellColor.h"
#include "GridData.h"

enum class TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
enum class TImeMode : std::uint8_t {
    imDisable,
    imClose,
    imOpen,
    imDontCare,
    imSAlpha,
    imAlpha,
    imHira,
    imSKata,
    imKata,
    imChinese,
    imSHanguel,
    imHanguel,
};

// How a parameter's caption joins the cell text when the cell is drawn.
enum class TSCGCellCaptionType : std::uint8_t {
    ctCaption,
    ctCellText,
    ctHeader,
    ctFooter,
    ctTop,
    ctBottom
};

enum class TBrushStyle : std::uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross,
};

struct TSCGBrush {
    TSCGColor Color = TSCGColor::Rgb(0xFF, 0xFF, 0xFF);
    TBrushStyle Style = TBrushStyle::bsSolid;

    bool operator==(const TSCGBrush&) const = default;
};

// A font as cells name it. An empty Name or a Size of 0 keeps the grid's face or size.
struct TSCGFont {
    std::string Name;
    int Size = 0;  // points
    TSCGColor Color = TSCGSystemColor::scWindowText;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    bool operator==(const TSCGFont&) const = default;
};

enum class TGridDrawFlag : std::uint8_t { gdSelected, gdFocused, gdFixed };

// Runs change with the collection's notifications held back and tells them once afterwards,
// also when change throws.
template <typename TCollection, typename TChange>
void WithUpdate(TCollection& collection, TChange&& change) {
    collection.BeginUpdate();
    try {
        change();
    } catch (...) {
        collection.EndUpdate();
        throw;
    }
    collection.EndUpdate();
}

// The state a cell is drawn in.
using TGridDrawState = TFlagSet<TGridDrawFlag, std::uint8_t>;

// A pixel rectangle; Right and Bottom lie just outside it.
struct TSCGRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    bool operator==(const TSCGRect&) const = default;
};

// A coordinate or count of a cell parameter out of its range.
class ESCGRangeError : public std::range_error {
public:
    using std::range_error::range_error;
};

// A font name that is empty, taken or not registered.
class ESCGFontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TSCGCellParams;
class TSCGCellFonts;

// What the cell parameter and font collections need of the grid that owns them.
class TSCGCellOwner {
public:
    virtual TSCGCellParams& CellParams() = 0;
    virtual TSCGCellFonts& Fonts() = 0;
    // The base option set, copied into every new parameter.
    virtual TGridOptions Options() const = 0;
    // The grid's font, copied into every new named font.
    virtual TSCGFont Font() const = 0;
    // While true (bulk loading) the range check, the font-name lookup and the font-name
    // uniqueness and rename steps are skipped.
    virtual bool Loading() const = 0;

protected:
    ~TSCGCellOwner() = default;
};
