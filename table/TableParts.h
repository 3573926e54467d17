#pragma once

#include <vector>

#include "GridData.h"
#include "TableModel.h"

struct TTableCell;
struct TTableRow;

// What a structural command is about to change, said before it changes anything so that its
// step keeps just that. Model row indexes and grid rectangles as the table is before it.
struct TChangeScope {
    // Rows FirstRow…LastRow replace Width cells from Front on; the cells behind stay.
    int FirstRow = 0;
    int LastRow = -1;
    int Front = 0;
    int Width = 0;
    // Rows that may leave the table whole.
    std::vector<int> LeavingRows;
    // Cells whose texts and records may change where they are (spans re-covered or freed).
    std::vector<TGridRect> Areas;
};

// Hears what a structural command is about to change.
class TChangeWatch {
public:
    virtual void Expect(const TChangeScope& scope) = 0;

protected:
    ~TChangeWatch() = default;
};

// The grid and the model of one document, open for change. Only the document makes one and
// hands it to the command implementations; everyone else sees the document as const.
struct TTableParts {
    TGridData& Grid;
    TTableModel& Model;
    TChangeWatch* Watch = nullptr;  // told by structural commands what they will change
};

// Tells the parts' watch, if any, what is about to change.
inline void Expect(TTableParts table, const TChangeScope& scope) {
    if (table.Watch) {
        table.Watch->Expect(scope);
    }
}

// The record of grid cell (gridCol, gridRow), or nullptr outside the data cells.
TTableCell* FindCell(TTableParts table, int gridCol, int gridRow);
const TTableCell* FindCell(const TGridData& grid, const TTableModel& model, int gridCol,
                           int gridRow);
