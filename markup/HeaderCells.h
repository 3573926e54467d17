#pragma once

#include <cstdint>
#include <vector>

#include "AsciiText.h"
#include "TableLayout.h"

// The state of a th's scope attribute; a missing or unknown value is the auto state.
enum class TScopeState : std::uint8_t { ssAuto, ssRow, ssCol, ssRowGroup, ssColGroup };

TScopeState ParseScope(std::string_view value);

// The tokens of an attribute value such as headers, in order.
std::vector<std::string> SplitOnWhiteSpace(std::string_view text);

// True when text holds only Unicode White_Space characters (or nothing).
bool IsBlankText(std::string_view text);

struct TFormedCell {
    int X = 0;
    int Y = 0;
    int Width = 1;
    int Height = 1;
    bool Header = false;
    TScopeState Scope = TScopeState::ssAuto;
    bool Empty = false;  // no elements, only white space
    int RowGroup = -1;   // the row group the cell is anchored in; −1 for none
    int GridRow = 0;     // where the cell came from
    const TMarkupCell* Source = nullptr;
};

struct TFormedRowGroup {
    int Start = 0;
    int Height = 0;
    int RowCount = 0;  // rows of tr elements; Height is larger when a rowspan ran past them
    TRowKind Kind = TRowKind::rkTbody;
};

// A table as the HTML table model forms it from the markup: the slot grid, its cells and row
// groups, with tfoot rows placed after the body. The markup table must outlive it.
class TFormedTable {
public:
    static constexpr int kNoCell = -1;
    static constexpr int kSeveralCells = -2;

    explicit TFormedTable(const TMarkupTable& table);
    // Formed a number of rows at a time, for a caller that must not stop for the whole of a
    // large table: FormRows until it answers true, then the table is as the one above.
    struct TInSteps {};
    static constexpr TInSteps kInSteps{};
    TFormedTable(const TMarkupTable& table, TInSteps);
    // Forms up to rows more rows; true once the whole table is formed. Throws what forming
    // throws (a span too large).
    bool FormRows(std::size_t rows);

    int Width() const { return FWidth; }
    int Height() const { return static_cast<int>(FSlots.size()); }
    const std::vector<TFormedCell>& Cells() const { return FCells; }
    const std::vector<TFormedRowGroup>& RowGroups() const { return FRowGroups; }
    // Index of the cell covering slot (x, y), or kNoCell / kSeveralCells.
    int CellAt(int x, int y) const;
    // Grid row of slot row y; 0 for a row that only a rowspan made.
    int GridRowOf(int y) const { return FRowGridRows[y]; }
    // Cells that cover a slot another cell covers already, in the order the model found them.
    const std::vector<int>& OverlappingCells() const { return FOverlapping; }

    // Header cells with scope=rowgroup, in markup order.
    const std::vector<int>& RowGroupHeaders() const { return FRowGroupHeaders; }

    // The next slot a scan for header cells from (x, y) needs to visit to the left (left) or
    // upwards: its column or row, −1 when there is none.
    int NextInScan(int x, int y, bool left) const;
    // Whether a scan from (x, y) to the left (left) or upwards can meet a header it would take:
    // a row header to the left, or a column header above. Without one the scan finds nothing.
    bool MayFindHeaders(int x, int y, bool left) const;

    // The text of the cell's source changed: whether it is empty is looked at again.
    void SourceTextChanged(int cell);

    bool IsColumnHeader(int cell) const;
    bool IsRowHeader(int cell) const;

private:
    int& Slot(int x, int y);
    void ProcessRow(const TMarkupRow& row);
    void GrowDownward();
    void EndRowGroup();
    void Cover(int cell, int x, int y);
    void IndexScans();

    const TMarkupTable* FTable;
    std::vector<int> FOrder;   // the groups in the order they are formed
    std::size_t FGroupAt = 0;  // where forming in steps stands
    std::size_t FRowAt = 0;
    int FGroupStart = 0;
    std::size_t FGroupFirstCell = 0;
    bool FFormed = false;
    int FWidth = 0;
    int FCurrentY = 0;
    std::vector<std::vector<int>> FSlots;
    std::vector<int> FRowGridRows;
    std::vector<char> FRowHasData;
    std::vector<char> FColumnHasData;
    std::vector<TFormedCell> FCells;
    std::vector<TFormedRowGroup> FRowGroups;
    std::vector<int> FDownward;
    std::vector<int> FOverlapping;
    std::vector<int> FRowGroupHeaders;
    std::vector<int> FNextLeft;  // by slot, row by row
    std::vector<int> FNextUp;
    std::vector<int> FFirstRowHeaderX;     // by row: the leftmost slot of a row header
    std::vector<int> FFirstColumnHeaderY;  // by column: the topmost slot of a column header
};

// The header cells the HTML standard assigns to a cell that has no headers attribute: scanning
// left and up from each of its slots, blocked by opaque headers, plus the row-group headers
// of its row group; empty cells, repeats and the cell itself left out. Indices into Cells().
std::vector<int> ImplicitHeaderCells(const TFormedTable& table, int cell);

// The same header cells by the way they were found: Column from the scans upwards, Row from
// the scans to the left and the row-group headers. Each in the order a screen reader reads
// them, the outermost first: column headers from the top down, row headers from the left.
struct THeaderAxes {
    std::vector<int> Column;
    std::vector<int> Row;
};
THeaderAxes ImplicitHeaderAxes(const TFormedTable& table, int cell);

// A header cell that makes the table complex, so that scope alone leaves assistive technology
// guessing: a header with spans, a second row of column headers or column of row headers, a
// row with a td and two or more th, a header away from the first row and column, a row-group
// or column-group scope. −1 for a simple table.
int ComplexityCause(const TFormedTable& table);
