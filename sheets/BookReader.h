#pragma once

#include <string>
#include <utility>
#include <vector>

#include "SheetGrid.h"

// What the book formats have in common: the sheets, the active one, a sheet's cells.
class TBookReader {
public:
    virtual ~TBookReader() = default;
    virtual std::vector<std::string> SheetNames() const = 0;
    virtual int ActiveSheet() const = 0;
    virtual TSheetGrid ReadSheet(int index) = 0;
    // A sheet's size (rows, columns) for the list of sheets; by default the sheet is read.
    virtual std::pair<long long, long long> SheetSize(int index) {
        return ReadSheet(index).ShownSize();
    }
    // The active sheet, in one reading where the format allows it.
    virtual TSheetGrid ReadActiveSheet() { return ReadSheet(ActiveSheet()); }
};

// Cells a reader holds at most before the table is laid out: the window's ceiling.
void CheckHeldCells(long long cells);
