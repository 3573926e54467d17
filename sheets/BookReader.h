#pragma once

#include <string>
#include <vector>

#include "SheetGrid.h"

// What the book formats have in common: the sheets, the active one, a sheet's cells.
class TBookReader {
public:
    virtual ~TBookReader() = default;
    virtual std::vector<std::string> SheetNames() const = 0;
    virtual int ActiveSheet() const = 0;
    virtual TSheetGrid ReadSheet(int index) = 0;
    // The active sheet, in one reading where the format allows it.
    virtual TSheetGrid ReadActiveSheet() { return ReadSheet(ActiveSheet()); }
};

// Cells a reader holds at most before the table is laid out: the window's ceiling.
void CheckHeldCells(long long cells);
