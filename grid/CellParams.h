#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "CellCollection.h"
#include "CellTypes.h"

class TStrColGrid;
class TSCGCellParam;

// The object a shared handler is called for: the grid's own handler gets the grid, a
// parameter's handler the parameter.
using TSCGSender = std::variant<TStrColGrid*, TSCGCellParam*>;

using TSCGParamsCellChangedEvent = std::function<void(
    TSCGCellParam& Sender, TStrColGrid& AGrid, int AOldCol, int AOldRow, int ANewCol, int ANewRow)>;
using TSCGParamsColChangedEvent =
    std::function<void(TSCGCellParam& Sender, TStrColGrid& AGrid, int AOldCol, int ANewCol)>;
using TSCGParamsRowChangedEvent =
    std::function<void(TSCGCellParam& Sender, TStrColGrid& AGrid, int AOldRow, int ANewRow)>;
using TSCGDrawCellEvent = std::function<void(TSCGCellParam& Sender, TStrColGrid& AGrid, int Col,
                                             int Row, const TSCGRect& Rect, TGridDrawState State)>;
// AValue is the text about to be drawn; leaving ADoCanvasReset true undoes the handler's
// canvas changes, setting it false keeps them.
using TSCGOutCellTextEvent = std::function<void(
    TSCGSender Sender, TStrColGrid& AGrid, const TSCGRect& ARect, int ACol, int ARow,
    const std::string& ACaption, std::string& AValue, bool& ADoCanvasReset)>;
// Called once per text line with the line's band; may change that line only.
using TSCGDrawTextOneLineEvent =
    std::function<void(TSCGSender Sender, TStrColGrid& AGrid, const TSCGRect& ARect, int ACol,
                       int ARow, int AIndex, TGridDrawState AState, std::string& AText,
                       TAlignment& AAlignment, TTextLayout& ALayout, bool& AInnerHorzLine)>;

// One cell, or the rectangle Col..ColMax × Row..RowMax with RangeEnabled, and how it looks
// and behaves. Notifying setters end with the collection's change notification.
class TSCGCellParam {
public:
    // Items are made by their collection (TSCGCellParams::Add).
    explicit TSCGCellParam(TSCGCellParams& collection);
    TSCGCellParam(const TSCGCellParam&) = delete;
    TSCGCellParam& operator=(const TSCGCellParam&) = delete;
    ~TSCGCellParam() = default;

    TSCGCellParams& Collection() const { return FCollection; }
    int Index() const;
    // Copies every property and handler as it stands, without any check.
    void Assign(const TSCGCellParam& source);
    // Name and the four coordinates, each right-aligned in at least three characters.
    std::string GetDisplayName() const;
    // Whether the parameter covers cell (col, row).
    bool Covers(int col, int row) const;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    const std::string& Caption() const { return FCaption; }
    void SetCaption(std::string value);
    TSCGCellCaptionType CaptionType() const { return FCaptionType; }
    void SetCaptionType(TSCGCellCaptionType value);
    TSCGColor CellColor() const { return FCellColor; }
    void SetCellColor(TSCGColor value);
    bool CellColorEnabled() const { return FCellColorEnabled; }
    void SetCellColorEnabled(bool value);
    int Col() const { return FCol; }
    // Fails below 0 and, with RangeEnabled, when the range would be inverted.
    void SetCol(int value);
    int ColMax() const { return FColMax; }
    // Fails, with RangeEnabled, when the range would be inverted.
    void SetColMax(int value);
    const TSCGBrush& Brush() const { return FBrush; }
    void SetBrush(const TSCGBrush& value);
    bool BrushEnabled() const { return FBrushEnabled; }
    void SetBrushEnabled(bool value);
    const std::string& FontName() const { return FFontName; }
    // A name that is not registered in the grid's Fonts becomes the empty name.
    void SetFontName(std::string value);
    TSCGColor FontColor() const { return FFontColor; }
    void SetFontColor(TSCGColor value);
    bool FontColorEnabled() const { return FFontColorEnabled; }
    void SetFontColorEnabled(bool value);
    // How often each line is drawn, one pixel further right each time; 0 hides the text.
    int FontWidth() const { return FFontWidth; }
    void SetFontWidth(int value);
    TImeMode ImeMode() const { return FImeMode; }
    void SetImeMode(TImeMode value) { FImeMode = value; }
    bool ImeModeEnabled() const { return FImeModeEnabled; }
    void SetImeModeEnabled(bool value) { FImeModeEnabled = value; }
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    const std::string& Name() const { return FName; }
    void SetName(std::string value) { FName = std::move(value); }
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions value);
    bool OptionsEnabled() const { return FOptionsEnabled; }
    void SetOptionsEnabled(bool value);
    bool RangeEnabled() const { return FRangeEnabled; }
    // Turning the range on fails when Col > ColMax or Row > RowMax.
    void SetRangeEnabled(bool value);
    int Row() const { return FRow; }
    void SetRow(int value);
    int RowMax() const { return FRowMax; }
    void SetRowMax(int value);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }

    TSCGParamsCellChangedEvent OnEnterCell;
    TSCGParamsCellChangedEvent OnExitCell;
    TSCGParamsColChangedEvent OnEnterCol;
    TSCGParamsColChangedEvent OnExitCol;
    TSCGParamsRowChangedEvent OnEnterRow;
    TSCGParamsRowChangedEvent OnExitRow;
    TSCGOutCellTextEvent OnOutCellText;
    TSCGDrawTextOneLineEvent OnDrawTextOneLine;
    TSCGDrawCellEvent OnDrawCell;

private:
    friend class TSCGCellParams;
    friend class TSCGCollection<TSCGCellParams, TSCGCellParam>;
    // A renamed font moves the references to it without looking the new name up.
    friend class TSCGCellFont;
    void Changed();
    TSCGCellOwner& Owner() const;
    // Stores value in field, runs check and puts the old value back when the check fails.
    template <typename Check>
    void StoreChecked(int& field, int value, Check check);

    TSCGCellParams& FCollection;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    std::string FCaption;
    TSCGCellCaptionType FCaptionType = TSCGCellCaptionType::ctCellText;
    TSCGColor FCellColor = TSCGSystemColor::scWindow;
    bool FCellColorEnabled = false;
    int FCol = 0;
    int FColMax = 0;
    TSCGBrush FBrush;
    bool FBrushEnabled = false;
    std::string FFontName;
    TSCGColor FFontColor = TSCGSystemColor::scWindowText;
    bool FFontColorEnabled = false;
    int FFontWidth = 1;
    TImeMode FImeMode = TImeMode::imDontCare;
    bool FImeModeEnabled = false;
    TTextLayout FLayout = TTextLayout::tlTop;
    std::string FName;
    TGridOptions FOptions;
    bool FOptionsEnabled = false;
    bool FRangeEnabled = false;
    int FRow = 0;
    int FRowMax = 0;
    int FTag = 0;
};

// The grid's cell parameters, in order; later items take precedence where they overlap.
class TSCGCellParams : public TSCGCollection<TSCGCellParams, TSCGCellParam> {
public:
    explicit TSCGCellParams(TSCGCellOwner& owner) : TSCGCollection(owner) {}
    ~TSCGCellParams();

    // A new item at the end, named "パラメータ" and the count after insertion.
    TSCGCellParam& Add() { return AddNamed("パラメータ"); }
    // The parameter in force for a cell: the last item that covers it, or none.
    TSCGCellParam* Find(int col, int row) const;
};
