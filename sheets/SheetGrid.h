#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TableContent.h"

// A rectangle of a sheet, rows and columns from 0, both ends included.
struct TSheetRange {
    long long Top = 0;
    long long Left = 0;
    long long Bottom = 0;
    long long Right = 0;
};

// What a reader found in one sheet, in the sheet's own coordinates, before it becomes a table:
// only the cells that show something are held.
class TSheetGrid {
public:
    struct TCell {
        long long Col;
        std::string Text;
    };
    struct TRow {
        long long Row;
        std::vector<TCell> Cells;  // columns ascending
    };
    struct TLink {
        long long Row;
        long long Col;
        std::string Href;
    };

    // Rows must come in ascending order, and cells in a row likewise; an empty text is not kept.
    void AddCell(long long row, long long col, std::string text);
    void AddMerge(const TSheetRange& range) { FMerges.push_back(range); }
    void AddLink(long long row, long long col, std::string href);
    void HideRows(long long first, long long last);
    void HideCols(long long first, long long last);
    // Rows from top (count of them) are header rows of th; the first cols columns of the other
    // rows are row headers.
    void SetFrozen(long long top, long long rows, long long left, long long cols);
    // An Excel table on the sheet: its header rows and its totals rows.
    void AddTablePart(const TSheetRange& range, int headerRows, int totalsRows);
    // A line for the left-out note, once however often it comes.
    void LeaveOut(std::string what);
    // The table: the used range, hidden rows and columns left out, merges as spans, header
    // rows and columns as th. Throws ETableTooLarge before the table is built when it would
    // pass the window's ceiling. leftOut receives the note's lines.
    TTableContent BuildContent(std::vector<std::string>& leftOut);
    // The used range's size (rows, columns), hidden ones left out; (0, 0) for an empty sheet.
    std::pair<long long, long long> ShownSize() const;

private:
    std::optional<TSheetRange> UsedRange() const;
    bool RowHidden(long long row) const;
    bool ColHidden(long long col) const;

    std::vector<TRow> FRows;
    std::vector<TSheetRange> FMerges;
    std::vector<TLink> FLinks;
    std::vector<std::pair<long long, long long>> FHiddenRows;
    std::vector<std::pair<long long, long long>> FHiddenCols;
    struct TTablePart {
        TSheetRange Range;
        int HeaderRows;
        int TotalsRows;
    };
    std::vector<TTablePart> FTables;
    long long FFrozenTop = 0;
    long long FFrozenRows = 0;
    long long FFrozenLeft = 0;
    long long FFrozenCols = 0;
    std::vector<std::string> FLeftOut;
};
