#pragma once

#include <string>
#include <vector>

#include "TableModel.h"

// One row of a table held as values: what a load puts into one grid row and its record.
struct TTableRowContent {
    TRowKind Kind = TRowKind::rkTbody;
    std::string ElementName;
    // Grid texts of data columns 1 …; a covered cell holds its arrow ("→" or "↓").
    std::vector<std::string> Texts;
    // The records of the same columns; as many as Texts.
    std::vector<TTableCell> Cells;
    bool NewGroup = false;  // a tbody row that opens a row group of its own
};

// A whole table held as values, independent of the grid and the pools: the readers produce
// one and the document loads it in one step.
struct TTableContent {
    int ColCount = 1;  // data columns; every row is padded to it with empty fresh cells
    std::vector<TTableRowContent> Rows;
};
