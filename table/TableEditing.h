#pragma once

struct TTableParts;

// The structural commands, carried out by the document. Each moves the grid's texts and the
// model's records together, so every cell keeps its properties as it moves. Merged areas stay
// whole: a row, column or cell inserted inside one widens it (covered), one deleted inside it
// narrows it, deleting the anchor frees the cells it covered, and a cell change that would
// shear a span of several rows unmerges it first. Tables without merges see none of this.
// Coordinates are grid coordinates of the current cell (data cells from 1); a position outside the
// data cells does nothing. A command that would take the table past the model's ceiling throws
// ERangeError before it changes anything. Each says what it is about to change to the parts' watch
// (see TChangeScope) and returns whether it changed the table.

// Inserts an empty tbody row with fresh cells before gridRow; role captions follow their rows.
bool InsertRow(TTableParts table, int gridRow);
// Inserts an empty column of fresh cells before gridCol.
bool InsertCol(TTableParts table, int gridCol);
// Removes gridRow; does nothing while it is the only data row.
bool DeleteRow(TTableParts table, int gridRow);
// Removes gridCol; does nothing while it is the only data column.
bool DeleteCol(TTableParts table, int gridCol);
// Within gridRow: inserts an empty fresh cell at gridCol; the last cell's text and record
// are pushed out of the row and lost.
bool InsertCell(TTableParts table, int gridCol, int gridRow);
// Within gridRow: removes the cell at gridCol; the row ends in an empty fresh cell.
bool DeleteCell(TTableParts table, int gridCol, int gridRow);
// Appends the text of (gridCol, gridRow) to its left neighbour, which keeps its properties;
// the cell itself comes back empty and fresh. Does nothing in column 1.
bool ConcatCell(TTableParts table, int gridCol, int gridRow);

// Inserts an empty tbody row after gridRow: before the next row, or at the end below the last
// row, where no span reaches.
bool InsertRowBelow(TTableParts table, int gridRow);
// Inserts an empty column of fresh cells after gridCol, at the end after the last column.
bool InsertColRight(TTableParts table, int gridCol);
// Grows the table to at least colCount × rowCount (grid counts, the fixed ones included) with
// empty fresh cells and tbody rows at the right and the bottom; never shrinks it. Returns
// whether it grew.
bool GrowTable(TTableParts table, int colCount, int rowCount);
