#pragma once

#include <string>
#include <vector>

#include "DelimitedReader.h"
#include "GridData.h"
#include "TableModel.h"

// Owns the grid data and the table model for the whole run and carries the commands that
// change them together. The main window holds one and only asks the user and calls it.
class TTableDocument {
public:
    TTableDocument() = default;
    TTableDocument(const TTableDocument&) = delete;
    TTableDocument& operator=(const TTableDocument&) = delete;

    TGridData& Grid() { return FGrid; }
    const TGridData& Grid() const { return FGrid; }
    TTableModel& Model() { return FModel; }
    const TTableModel& Model() const { return FModel; }

    // Replaces the whole table with the lines split by kind. A table the model cannot hold is
    // refused with ETableTooLarge before the grid or the model changes.
    void LoadTableText(const std::vector<std::string>& lines, TDelimiterKind kind);

    // Throws ETableTooLarge when dataRows × dataCols cells cannot be held.
    static void CheckCapacity(long long dataRows, long long dataCols);

private:
    TGridData FGrid;
    TTableModel FModel{FGrid};
};
