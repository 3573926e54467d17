#pragma once

#include <string>

#include "TableModel.h"

class TTableDocument;

// Gives grid rows top … bottom the kind (and, for rkBlock, the element name) and rewrites
// their captions. Rows missing from the model are skipped.
void ApplyRowKind(TTableDocument& table, int top, int bottom, TRowKind kind,
                  const std::string& elementName = {});

// Makes every data cell of grid rows top … bottom a header cell, whatever columns are selected,
// and with scopeCol sets scope=col on it. Missing cells are created first.
void ApplyTheadRule(TTableDocument& table, int top, int bottom, bool scopeCol);

// The record of grid row gridRow, or nullptr when the model does not hold it.
const TTableRow* FindRow(const TTableDocument& table, int gridRow);
