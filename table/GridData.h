#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "FlagSet.h"

// Option flags of the grid, bit 0 first; the values are stored in forms and settings.
enum class TGridOption : std::uint8_t {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking,
};

// The 15 option flags; a stored value keeps bits 0–14.
using TGridOptions = TFlagSet<TGridOption, std::uint16_t, 0x7FFF>;

// Grid coordinates of the selected cells, inclusive at both ends.
struct TGridRect {
    int Left = 1;
    int Top = 1;
    int Right = 1;
    int Bottom = 1;

    bool Contains(int col, int row) const {
        return col >= Left && col <= Right && row >= Top && row <= Bottom;
    }
    bool operator==(const TGridRect&) const = default;
};

// Told about changes so that a view can follow the data; the data never asks it anything.
class TGridObserver {
public:
    virtual ~TGridObserver() = default;
    // Counts or many texts are about to change at once.
    virtual void GridAboutToReset() = 0;
    virtual void GridReset() = 0;
    virtual void CellChanged(int col, int row) = 0;
    // Current cell or selection changed through the data side (not through the view).
    virtual void SelectionChanged() {}
    // Asked before the data side moves the current cell to (col, row); false keeps it (and
    // the selection) where it is.
    virtual bool CanMoveCurrent(int /*col*/, int /*row*/) { return true; }
    // The grid is being destroyed; a view that outlives it must not reach it any more.
    virtual void GridDestroyed() {}
};

// The data side of the string grid: texts, counts, current cell, selection, options.
// Row 0 and column 0 are fixed; data cells are 1 … ColCount−1 and 1 … RowCount−1.
class TGridData {
public:
    static constexpr int FixedCols = 1;
    static constexpr int FixedRows = 1;
    static constexpr int MinCount = 2;
    static constexpr bool IsFixedCell(int col, int row) {
        return col < FixedCols || row < FixedRows;
    }

    // Data rows of texts, the fixed column first.
    using TTextRows = std::vector<std::vector<std::string>>;

    TGridData();
    // A view watches one grid: copies would share its observer.
    TGridData(const TGridData&) = delete;
    TGridData& operator=(const TGridData&) = delete;
    ~TGridData();

    // A cell outside the grid reads as the empty string.
    const std::string& Cells(int col, int row) const;
    // Writing outside the grid is a programming error and throws std::out_of_range.
    void SetCells(int col, int row, std::string text);

    int ColCount() const { return FColCount; }
    int RowCount() const { return static_cast<int>(FRows.size()); }
    // Counts below 2 are raised to 2. Shrinking discards the text of the cut-off cells.
    void SetColCount(int count);
    void SetRowCount(int count);

    // Replaces every text and both counts at once: data row r (from 1) takes rows[r−1],
    // field k (from 0) going to column k+1. Fixed cells end empty; the current cell is (1, 1).
    void LoadRows(std::vector<std::vector<std::string>> rows, int colCount);

    // Writes text into the fixed column of every data row at once: one reset for the
    // observer, however many rows there are, where SetCells would tell it of each.
    void FillFixedColumn(const std::string& text);

    // The texts of one row, fixed column included; empty outside the grid.
    const std::vector<std::string>& RowTexts(int row) const;
    // Replaces every data row, fixed column included, and the column count at once; the fixed
    // row keeps its texts and the current cell stays where it is as far as the grid allows.
    void ReplaceDataRows(TTextRows rows, int colCount);
    // Hands the data rows over to arrange, which returns them rearranged, and takes the result
    // as ReplaceDataRows does: rows are moved, never copied.
    void ArrangeDataRows(const std::function<TTextRows(TTextRows)>& arrange, int colCount);
    // Insert an empty row before row (RowCount appends) or an empty column before col
    // (ColCount appends), moving the others along; remove one. Each is one reset for the
    // observer, whatever the table's size. Out of range, or removing the last data row or
    // column, throws std::out_of_range.
    void InsertDataRow(int row);
    void RemoveDataRow(int row);
    void InsertDataCol(int col);
    void RemoveDataCol(int col);

    int Col() const { return FCol; }
    int Row() const { return FRow; }
    const TGridRect& Selection() const { return FSelection; }
    // Moves the current cell and selects it alone; clamped to the data cells.
    void SetCurrent(int col, int row);
    // Selects the rectangle between anchor and (col, row) whichever way it was dragged;
    // (col, row) becomes the current cell. The observer may refuse a move of the current cell.
    void SelectRange(int anchorCol, int anchorRow, int col, int row);

    // The base option set: what the owner set, whatever a cell currently puts in force.
    TGridOptions Options() const { return FOptions; }
    // Sets the base set and puts it in force.
    void SetOptions(TGridOptions options) {
        FOptions = options;
        FOptionsInForce = options;
    }
    // The set that rules the grid now; a cell parameter may replace the base set while its
    // cell is current.
    TGridOptions OptionsInForce() const { return FOptionsInForce; }
    void SetOptionsInForce(TGridOptions options) { FOptionsInForce = options; }
    bool Editing() const { return FOptionsInForce.Contains(TGridOption::goEditing); }

    // At most one observer; nullptr detaches it. An observer detaches itself or outlives the
    // grid, which tells it of its end.
    void SetObserver(TGridObserver* observer) { FObserver = observer; }

private:
    int ClampCol(int col) const;
    int ClampRow(int row) const;
    void ClampCurrent();
    template <typename Change>
    void Reset(Change change);

    TTextRows FRows;  // RowCount rows of ColCount texts each
    int FColCount = MinCount;
    int FCol = 1;
    int FRow = 1;
    TGridRect FSelection;
    // The string grid's own default: fixed and data lines, range selection.
    TGridOptions FOptions = TGridOptions::FromBits(31);
    TGridOptions FOptionsInForce = FOptions;
    TGridObserver* FObserver = nullptr;
};
