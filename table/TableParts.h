#pragma once

#include "GridData.h"
#include "TableModel.h"

struct TTableCell;
struct TTableRow;

// The grid and the model of one document, open for change. Only the document makes one and
// hands it to the command implementations; everyone else sees the document as const.
struct TTableParts {
    TGridData& Grid;
    TTableModel& Model;
};

// The record of grid cell (gridCol, gridRow), or nullptr outside the data cells.
TTableCell* FindCell(TTableParts table, int gridCol, int gridRow);
const TTableCell* FindCell(const TGridData& grid, const TTableModel& model, int gridCol,
                           int gridRow);
