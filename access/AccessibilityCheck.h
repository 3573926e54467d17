#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "OutputPreferences.h"

class TGridData;
class TTableModel;
class TTableLayout;

enum class TSeverity : std::uint8_t { svError, svWarning, svInfo };

// "エラー", "警告" or "情報".
std::string_view SeverityName(TSeverity severity);

// What 修正 does for a finding whose mending is mechanical.
enum class TRepairKind : std::uint8_t {
    rpNone,
    rpSetScope,       // Cells get scope=Value ("col" or "row")
    rpTheadRow,       // row Top becomes a thead row by the thead rule (th, scope=col)
    rpCaptionRow,     // the merge at Cells[0] is undone and row Top becomes the caption
    rpClearSummary,   // the texts of the summary rows Top … Bottom are cleared
    rpHeadersIds,     // the output preference 複雑な表に headers/id を付ける is turned on
    rpHeadersTokens,  // the headers of Cells[0] keep only Value's tokens (none: removed)
};

// Grid cells (col, row) that a repair mends. The list is shared, never changed once made: a
// line of thousands of headers gives each of them the same repair, which then costs its cells
// once, not once for every finding.
class TCellList {
public:
    using TCell = std::pair<int, int>;

    TCellList() = default;
    TCellList(std::initializer_list<TCell> cells) : TCellList(std::vector<TCell>(cells)) {}
    explicit TCellList(std::vector<TCell> cells)
        : FCells(cells.empty() ? nullptr
                               : std::make_shared<const std::vector<TCell>>(std::move(cells))) {}

    bool empty() const { return !FCells; }
    std::size_t size() const { return FCells ? FCells->size() : 0; }
    const TCell& front() const { return FCells->front(); }
    const TCell* begin() const { return FCells ? FCells->data() : nullptr; }
    const TCell* end() const { return FCells ? FCells->data() + FCells->size() : nullptr; }

    // A shared list is not walked to be compared with itself.
    bool operator==(const TCellList& other) const {
        return FCells == other.FCells || std::equal(begin(), end(), other.begin(), other.end());
    }
    bool operator<(const TCellList& other) const {
        return FCells != other.FCells &&
               std::lexicographical_compare(begin(), end(), other.begin(), other.end());
    }

private:
    std::shared_ptr<const std::vector<TCell>> FCells;
};

struct TRepair {
    TRepairKind Kind = TRepairKind::rpNone;
    std::string Caption;  // what it does, naming its button and undo step
    TCellList Cells;
    int Top = 0;
    int Bottom = 0;
    std::string Value;

    bool operator==(const TRepair&) const = default;
};

// One thing the check found, at grid cell (Col, Row); Col 0 stands for the whole row.
struct TFinding {
    TSeverity Severity = TSeverity::svInfo;
    int Col = 0;
    int Row = 0;
    std::string Message;  // says what is wrong and how to mend it in the program
    std::string Rule;     // short rule id, as the manual lists it
    TRepair Repair = {};  // rpNone when only the user can mend it

    bool operator==(const TFinding&) const = default;
};

// Findings of one rule, with one message and one repair, that cover a block of cells: Col …
// LastCol of rows Row … LastRow (Col 0: whole rows). A finding on its own is a group of one.
struct TFindingGroup {
    TFinding First;  // at the block's first cell
    int LastCol = 0;
    int LastRow = 0;
    int Count = 1;  // findings in the group

    bool operator==(const TFindingGroup&) const = default;
};

// Gathers findings of one rule that cover whole rows, columns or blocks of a table into one
// group each, so that a table of thousands of rows says "this column's headers have no scope"
// once instead of thousands of times. A rule whose message names the cell keeps its own
// message per cell unless a general one stands in for the group. The groups come in the order
// of their first cells.
std::vector<TFindingGroup> GroupFindings(std::vector<TFinding> findings);

// Checks the markup that the table gives with these preferences, table by table as the
// builder forms them, and the ids of the whole output. Findings come in row order, then
// column order; a table with nothing to mend gives none. Reads only; rows and cells the
// model lacks read as fresh ones.
std::vector<TFinding> CheckAccessibility(const TGridData& grid, const TTableModel& model,
                                         const TOutputPreferences& preferences);

// The same for a layout made row by row.
std::vector<TFinding> CheckLayout(const TTableLayout& layout,
                                  const TOutputPreferences& preferences);

// The same check for a table of plain texts taken a row at a time, as the converter reads a
// CSV file: rows 1 … theadRows are thead rows of th with scope=col, the others tbody rows of td,
// each columns cells wide (a row's missing texts are empty, and empty cells show the filler the
// preferences give them). It gives what CheckAccessibility
// gives for that table loaded in the window, holding only a few counts a column, not the
// table: the head's texts only until the first body row.
class TPlainTableCheck {
public:
    TPlainTableCheck(int theadRows, std::size_t columns, const TOutputPreferences& preferences);

    void Row(std::span<const std::string_view> texts);
    // What was found, once every row has come.
    std::vector<TFinding> Findings() &&;

private:
    void HeadRow(std::span<const std::string_view> texts);
    void BodyRow(std::span<const std::string_view> texts);
    // The text the table shows in cell x of the row: an empty one shows the filler of empty
    // cells, which is what the markup holds.
    std::string_view Shown(std::span<const std::string_view> texts, std::size_t x) const;

    int FTheadRows;
    std::size_t FColumns;
    bool FHeadersIds;
    std::string FEmptyCells;
    int FRows = 0;
    std::vector<char> FHeaded;            // by column: a head cell above it is not blank
    std::vector<TFinding> FHeadFindings;  // empty headers
    std::vector<TFinding> FUnheaded;      // head cells, until a body row heads them
    std::vector<TFinding> FBodyFindings;  // data cells without a header
    // For a table without a head: whether the first row and the first column read as headers.
    bool FFirstRowSolid = true;  // no cell blank
    bool FFirstRowWords = true;  // no cell a number
    bool FFirstColumnSolid = true;
    bool FFirstColumnWords = true;
    long long FNumbersBelow = 0;  // cells past the first row that are numbers
    long long FOthersBelow = 0;   // … and that are other texts
    long long FNumbersRight = 0;  // the same for cells past the first column
    long long FOthersRight = 0;
};
