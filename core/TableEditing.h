#pragma once

class TTableDocument;

// The structural commands. Each moves the grid's texts and the model's records together, so
// every cell keeps its properties as it moves; spans are not adjusted. Coordinates are grid
// coordinates of the current cell (data cells from 1); a position outside the data cells
// does nothing. Before a command changes anything it creates the records the grid shows but
// the model lacks (only ever the case before the first load), and it checks that the record
// pools can hold what it takes: when they cannot, it throws ERangeError with nothing changed.

// Inserts an empty tbody row with fresh cells before gridRow; role captions follow their rows.
void InsertRow(TTableDocument& table, int gridRow);
// Inserts an empty column of fresh cells before gridCol.
void InsertCol(TTableDocument& table, int gridCol);
// Removes gridRow; does nothing while it is the only data row.
void DeleteRow(TTableDocument& table, int gridRow);
// Removes gridCol; does nothing while it is the only data column.
void DeleteCol(TTableDocument& table, int gridCol);
// Within gridRow: inserts an empty fresh cell at gridCol; the last cell's text and record
// are pushed out of the row and lost.
void InsertCell(TTableDocument& table, int gridCol, int gridRow);
// Within gridRow: removes the cell at gridCol; the row ends in an empty fresh cell.
void DeleteCell(TTableDocument& table, int gridCol, int gridRow);
// Appends the text of (gridCol, gridRow) to its left neighbour, which keeps its properties;
// the cell itself comes back empty and fresh. Does nothing in column 1.
void ConcatCell(TTableDocument& table, int gridCol, int gridRow);
