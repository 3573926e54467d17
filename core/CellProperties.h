#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "AttributeList.h"
#include "GridData.h"

class TTableDocument;
struct TTableCell;

// The record of grid cell (gridCol, gridRow), or nullptr when the model does not hold it.
TTableCell* FindCell(TTableDocument& table, int gridCol, int gridRow);
const TTableCell* FindCell(const TTableDocument& table, int gridCol, int gridRow);

// The property edits write every cell of the rectangle that the model holds, covered cells
// included; cells missing from the model are skipped.
void SetCellsTh(TTableDocument& table, const TGridRect& rect, bool th);
void SetCellsEm(TTableDocument& table, const TGridRect& rect, bool em);
void SetCellsHref(TTableDocument& table, const TGridRect& rect, const std::string& href);

// Replaces the attribute lines of the current cell, but only when the rectangle is that
// single cell and the model holds it. Returns whether anything was stored.
bool StoreCellAttributes(TTableDocument& table, const TGridRect& rect, int gridCol, int gridRow,
                         const TAttributeLines& lines);

// Applies the set rule (name, value) to every cell of the rectangle, covered cells included;
// the name is used as given. Missing records are created first.
void SetAttributeInCells(TTableDocument& table, const TGridRect& rect, std::string_view name,
                         std::string_view value);

// The union of the attribute names of the rectangle's cells, row by row, in order of first
// appearance and in the letter case first seen; a line without "=" gives the empty name.
std::vector<std::string> AttributeNamesInCells(const TTableDocument& table, const TGridRect& rect);

// For each name in turn, deletes the first line of that name from every cell of the rectangle.
void DeleteAttributesInCells(TTableDocument& table, const TGridRect& rect,
                             const std::vector<std::string>& names);
