#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ExportTable.h"
#include "OutputPreferences.h"
#include "TableLayout.h"

class TGridData;
class TTableModel;

// Hands one laid-out table to writer as its slot grid: spans as the HTML table model forms them,
// the rows of thead first and of tfoot last, every cell with the column headers the header
// algorithm gives it. number is the table's place in the run. Throws what forming throws.
void ExportMarkupTable(const TMarkupTable& table, int number, TExportWriter& writer);

// Every table of the grid, in row order, laid out as the markup lays it out with preferences
// (cells keep their own text: no filler; row groups are kept whatever the basic-table
// preference says). Block elements and summaries are not tables and are left out.
void ExportGridTables(const TGridData& grid, const TTableModel& model,
                      const TOutputPreferences& preferences, TExportWriter& writer);

// The column headers of a plain table's columns, as the header algorithm gives them to the
// body's cells when the head rows are th cells with scope="col": each column's head texts
// that are not blank, from the top down, joined with " / ".
std::vector<std::string> PlainColumnKeys(const std::vector<std::vector<std::string>>& headRows,
                                         std::size_t columns);

class TTableDocument;

// Writes every table of the document in preferences.Format (not the markup) into stream,
// with preferences.Export; the writer's notes are put in notes. False when the stream refused
// bytes. Whatever would fail is found before the first byte is written.
bool WriteExport(const TTableDocument& table, const TOutputPreferences& preferences,
                 TStream& stream, std::vector<std::string>& notes);
// The bytes WriteExport writes, and its notes.
struct TExportBytes {
    std::string Bytes;
    std::vector<std::string> Notes;
};
TExportBytes ExportBytes(const TTableDocument& table, const TOutputPreferences& preferences);
