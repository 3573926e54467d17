#pragma once

#include "ExportTable.h"
#include "TableInput.h"

// Writes the input as it streams in one of the formats other programs read, as one table: the
// first theadRows rows are its head (th cells whose texts are the other cells' column
// headers), every other row its body; rows shorter than the widest get empty cells. A text
// without rows is the window's empty table, one row of one empty cell. Only the head rows are
// held. Returns false when the stream refused bytes.
bool ExportTableInput(TTableInput& input, int theadRows, TExportWriter& writer);
