/*
 * Holds a table of text cells as a vector of rows, each row a vector of strings one per column,
 * together with a current cell and a selection rectangle. Every change to the shape or bulk
 * contents goes through Reset, which tells the observer before and after and pulls the current
 * cell and selection back into the data area. A single cell edit reports only that cell. Data rows
 * and columns start at FixedRows and FixedCols, and the resizing, loading and removing paths shown
 * here keep both counts at MinCount or more.
 */
#include "GridData.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "RoomToGrow.h"

namespace {
// Out-of-range reads get a reference to this shared empty string, so Cells can return by reference
// without a stored cell.
const std::string kEmpty;
}

TGridData::TGridData() : FRows(MinCount, std::vector<std::string>(MinCount)) {}

TGridData::~TGridData() {
    if (FObserver) {
        FObserver->GridDestroyed();
    }
}

// Reads outside the grid quietly give an empty string, while SetCells throws for the same
// coordinates.
const std::string& TGridData::Cells(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0 || col >= FColCount) {
        return kEmpty;
    }
    return FRows[row][col];
}

void TGridData::SetCells(int col, int row, std::string text) {
    if (row < 0 || row >= RowCount() || col < 0 || col >= FColCount) {
        throw std::out_of_range("grid cell (" + std::to_string(col) + ", " + std::to_string(row) +
                                ") is outside the grid");
    }
    FRows[row][col] = std::move(text);
    if (FObserver) {
        FObserver->CellChanged(col, row);
    }
}

// The observer hears GridAboutToReset before the change runs and GridReset after the clamp, so it
// never sees a current cell outside the new bounds.
template <typename Change>
void TGridData::Reset(Change change) {
    if (FObserver) {
        FObserver->GridAboutToReset();
    }
    change();
    ClampCurrent();
    if (FObserver) {
        FObserver->GridReset();
    }
}

void TGridData::SetColCount(int count) {
    // Counts below MinCount are raised to it, and an unchanged count returns without any
    // notification.
    count = std::max(count, MinCount);
    if (count == FColCount) {
        return;
    }
    Reset([&] {
        for (auto& row : FRows) {
            row.resize(count);
        }
        FColCount = count;
    });
}

void TGridData::SetRowCount(int count) {
    count = std::max(count, MinCount);
    if (count == RowCount()) {
        return;
    }
    Reset([&] { FRows.resize(count, std::vector<std::string>(FColCount)); });
}

// One empty row is placed first, and each loaded row gets an empty leading cell, so field i lands
// in column i+1. Fields past FColCount-1 are dropped: with colCount 3, the fields {a,b,c,d} become
// the row {"",a,b}.
void TGridData::LoadRows(std::vector<std::vector<std::string>> rows, int colCount) {
    Reset([&] {
        FColCount = std::max(colCount, MinCount);
        FRows.clear();
        // The extra slot is for the empty row added in front of the loaded ones.
        FRows.reserve(std::max<std::size_t>(rows.size() + 1, MinCount));
        FRows.emplace_back(FColCount);
        // Each row is made at its final size: the fields grew one by one as they were read,
        // and a large table would keep that slack for as long as it is open.
        for (auto& fields : rows) {
            std::vector<std::string>& row = FRows.emplace_back();
            row.reserve(FColCount);
            row.emplace_back();
            const std::size_t kept = std::min<std::size_t>(fields.size(), FColCount - 1);
            std::move(fields.begin(), fields.begin() + kept, std::back_inserter(row));
            row.resize(FColCount);
            // Swapping with an empty vector frees the emptied source row's storage now rather than
            // when the argument dies.
            std::vector<std::string>().swap(fields);
        }
        while (RowCount() < MinCount) {
            FRows.emplace_back(FColCount);
        }
        // Reset's clamp afterwards brings this cell and the cleared selection inside the grid.
        FCol = 1;
        FRow = 1;
        FSelection = TGridRect{};
    });
}

void TGridData::FillFixedColumn(const std::string& text) {
    Reset([&] {
        for (std::size_t r = FixedRows; r < FRows.size(); ++r) {
            FRows[r].front() = text;
        }
    });
}

const std::vector<std::string>& TGridData::RowTexts(int row) const {
    static const std::vector<std::string> kNoRow;
    return row < 0 || row >= RowCount() ? kNoRow : FRows[row];
}

void TGridData::ReplaceDataRows(TTextRows rows, int colCount) {
    // The old data rows handed to the lambda are discarded and the given rows take their place.
    ArrangeDataRows([&](TTextRows) { return std::move(rows); }, colCount);
}

void TGridData::ArrangeDataRows(const std::function<TTextRows(TTextRows)>& arrange, int colCount) {
    Reset([&] {
        // The data rows are moved out so that arrange owns them, and only the fixed rows stay
        // behind. Whatever arrange returns is cut or padded to the new width.
        TTextRows rows(std::make_move_iterator(FRows.begin() + FixedRows),
                       std::make_move_iterator(FRows.end()));
        FRows.resize(FixedRows);
        rows = arrange(std::move(rows));
        FColCount = std::max(colCount, MinCount);
        FRows.front().resize(FColCount);
        for (auto& texts : rows) {
            texts.resize(FColCount);
            FRows.push_back(std::move(texts));
        }
        while (RowCount() < MinCount) {
            FRows.emplace_back(FColCount);
        }
    });
}

void TGridData::InsertDataRow(int row) {
    // A row equal to RowCount() appends at the end.
    if (row < FixedRows || row > RowCount()) {
        throw std::out_of_range("grid row " + std::to_string(row) + " is outside the grid");
    }
    Reset([&] { FRows.emplace(FRows.begin() + row, FColCount); });
}

void TGridData::RemoveDataRow(int row) {
    // Removal is refused once only MinCount rows remain.
    if (row < FixedRows || row >= RowCount() || RowCount() <= MinCount) {
        throw std::out_of_range("grid row " + std::to_string(row) + " cannot be removed");
    }
    Reset([&] { FRows.erase(FRows.begin() + row); });
}

void TGridData::InsertDataCol(int col) {
    if (col < FixedCols || col > FColCount) {
        throw std::out_of_range("grid column " + std::to_string(col) + " is outside the grid");
    }
    Reset([&] {
        for (auto& texts : FRows) {
            MakeRoom(texts, 1);
            texts.emplace(texts.begin() + col);
        }
        ++FColCount;
    });
}

void TGridData::RemoveDataCol(int col) {
    if (col < FixedCols || col >= FColCount || FColCount <= MinCount) {
        throw std::out_of_range("grid column " + std::to_string(col) + " cannot be removed");
    }
    Reset([&] {
        for (auto& texts : FRows) {
            texts.erase(texts.begin() + col);
        }
        --FColCount;
    });
}

// Clamping keeps the current cell and the selection off the fixed columns and rows.
int TGridData::ClampCol(int col) const {
    return std::clamp(col, FixedCols, FColCount - 1);
}

int TGridData::ClampRow(int row) const {
    return std::clamp(row, FixedRows, RowCount() - 1);
}

void TGridData::ClampCurrent() {
    FCol = ClampCol(FCol);
    FRow = ClampRow(FRow);
    FSelection = TGridRect{ClampCol(FSelection.Left), ClampRow(FSelection.Top),
                           ClampCol(FSelection.Right), ClampRow(FSelection.Bottom)};
}

void TGridData::SetCurrent(int col, int row) {
    SelectRange(col, row, col, row);
}

// The observer is asked only when the current cell actually moves. If it refuses, nothing changes
// and no SelectionChanged is sent. The rectangle is normalised: an anchor at (5,2) and a target at
// (3,4) give Left 3, Top 2, Right 5, Bottom 4.
void TGridData::SelectRange(int anchorCol, int anchorRow, int col, int row) {
    anchorCol = ClampCol(anchorCol);
    anchorRow = ClampRow(anchorRow);
    col = ClampCol(col);
    row = ClampRow(row);
    if ((col != FCol || row != FRow) && FObserver && !FObserver->CanMoveCurrent(col, row)) {
        return;
    }
    FCol = col;
    FRow = row;
    FSelection = TGridRect{std::min(anchorCol, FCol), std::min(anchorRow, FRow),
                           std::max(anchorCol, FCol), std::max(anchorRow, FRow)};
    if (FObserver) {
        FObserver->SelectionChanged();
    }
}
