#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "AttributeList.h"
#include "GridData.h"

class TTableDocument;
struct TTableParts;
struct TTableCell;

// The record of grid cell (gridCol, gridRow), or nullptr outside the data cells.
const TTableCell* FindCell(const TTableDocument& table, int gridCol, int gridRow);

// The property edits, carried out by the document, write every cell of the rectangle
// (clipped to the data cells), covered cells included.
void SetCellsTh(TTableParts table, const TGridRect& rect, bool th);
void SetCellsEm(TTableParts table, const TGridRect& rect, bool em);
void SetCellsHref(TTableParts table, const TGridRect& rect, const std::string& href);

// Replaces the attribute lines of the current cell, but only when the rectangle is that
// single cell. Returns whether anything was stored.
bool StoreCellAttributes(TTableParts table, const TGridRect& rect, int gridCol, int gridRow,
                         const TAttributeLines& lines);

// Sets scope (empty: removes it) on the uncovered header cells of the rectangle; a data cell
// with a scope would be an error in the markup.
void SetScopeOfHeaderCells(TTableParts table, const TGridRect& rect, std::string_view scope);

// Applies the set rule (name, value) to every cell of the rectangle, covered cells included;
// the name is used as given.
void SetAttributeInCells(TTableParts table, const TGridRect& rect, std::string_view name,
                         std::string_view value);

// The union of the attribute names of the rectangle's cells, row by row, in order of first
// appearance and in the letter case first seen; a line without "=" gives the empty name.
std::vector<std::string> AttributeNamesInCells(const TTableDocument& table, const TGridRect& rect);

// For each name in turn, deletes the first line of that name from every cell of the rectangle.
void DeleteAttributesInCells(TTableParts table, const TGridRect& rect,
                             const std::vector<std::string>& names);
