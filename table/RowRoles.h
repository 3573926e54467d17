#pragma once

#include <string>

#include "TableModel.h"

class TTableDocument;
struct TTableParts;

// Gives grid rows top … bottom the kind (and, for rkBlock, the element name) and rewrites
// their captions. Rows outside the data rows are skipped.
void ApplyRowKind(TTableParts table, int top, int bottom, TRowKind kind,
                  const std::string& elementName = {});

// Sets or clears the mark that makes a tbody row open a row group of its own, and rewrites the
// rows' captions. Rows outside the data rows are skipped.
void SetRowsNewGroup(TTableParts table, int top, int bottom, bool newGroup);

// Makes every data cell of grid rows top … bottom a header cell, whatever columns are selected,
// and with scopeCol sets scope=col on it.
void ApplyTheadRule(TTableParts table, int top, int bottom, bool scopeCol);

// The record of grid row gridRow, or nullptr when the model does not hold it.
const TTableRow* FindRow(const TTableDocument& table, int gridRow);
