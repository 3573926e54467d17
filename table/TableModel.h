#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TGridData;

enum class TCellCover : std::uint8_t { ccNone, ccLeft, ccAbove };

// The order matters: a group row of a kind earlier than the row before it starts a new table
// (thead after tbody, say), and the stored settings and recovery files hold the numbers.
enum class TRowKind : std::uint8_t { rkSummary, rkCaption, rkThead, rkTfoot, rkTbody, rkBlock };

// A row of a row group: thead, tfoot or tbody.
constexpr bool IsGroupKind(TRowKind kind) {
    return kind == TRowKind::rkThead || kind == TRowKind::rkTfoot || kind == TRowKind::rkTbody;
}

// Everything about a cell except its text, which lives in the grid. Most cells of a large
// table have neither a link nor attributes, so those two are kept apart, in a store all records
// share, and only where given: a record is 8 bytes, however the table is marked up.
class TTableCell {
public:
    bool Th = false;
    bool Em = false;
    TCellCover Cover = TCellCover::ccNone;

    TTableCell() = default;
    TTableCell(const TTableCell& other);
    TTableCell& operator=(const TTableCell& other);
    TTableCell(TTableCell&& other) noexcept
        : Th(other.Th), Em(other.Em), Cover(other.Cover), FMore(std::exchange(other.FMore, 0)) {}
    TTableCell& operator=(TTableCell&& other) noexcept;
    ~TTableCell();

    const std::string& Href() const;
    void SetHref(std::string href);
    // name=value lines, in markup order
    const std::vector<std::string>& Attributes() const;
    std::vector<std::string>& EditAttributes();
    void SetAttributes(std::vector<std::string> lines);
    // Whether any record anywhere holds a link or attributes: while none does, a scan for
    // merged areas (attributes) of a large table has nothing to find.
    static bool AnyHasLinkOrAttributes();

private:
    // Let go of once both are empty, so that a cleared cell costs no more than a fresh one.
    void DropEmpty();
    void Release() noexcept;

    // The cell's link and attributes in the shared store; 0 while it has neither.
    std::uint32_t FMore = 0;
};

static_assert(sizeof(TTableCell) == 8);

// The small members come last, so that a row record takes 64 bytes.
struct TTableRow {
    std::string ElementName;  // used only while Kind is rkBlock
    std::vector<TTableCell*> Cells;
    TRowKind Kind = TRowKind::rkTbody;
    // A tbody row that opens a group of its own even after tbody rows; thead and tfoot stay
    // one group each, so the flag means nothing on their rows.
    bool NewGroup = false;
};

// The records behind the grid. Grid cell (c, r) with c, r ≥ 1 is Cell(r−1, c−1).
// Records are never freed while a table is loaded, so references stay valid until the next
// Restart. Rows and columns have no limit of their own; the table as a whole has a ceiling.
class TTableModel {
public:
    static constexpr long long kCellCeiling = 20'000'000;

    // Throws ETableTooLarge when dataRows × dataCols cells exceed the ceiling.
    static void CheckCapacity(long long dataRows, long long dataCols);
    // Whether a table of dataRows × dataCols cells stays within the ceiling.
    static bool Fits(long long dataRows, long long dataCols);

    explicit TTableModel(TGridData& grid);
    TTableModel(const TTableModel&) = delete;
    TTableModel& operator=(const TTableModel&) = delete;

    // Takes a row record and inserts it at index (appends past the end) with cellCount
    // fresh cells.
    int NewRow(int index, int cellCount);
    // Takes a cell record and inserts it at colIndex of the row (appends past the end).
    int NewCell(int rowIndex, int colIndex);
    // Creates missing rows and cells up to (rowIndex, colIndex); colIndex −1 ensures the row.
    // Once a table is loaded every grid cell has its record, so NewRow and NewCell are its
    // only callers: they use it for the cells before the position they fill.
    bool EnsureCell(int rowIndex, int colIndex);
    // Writes the row's role caption into the fixed column of gridRow.
    void ShowRowKind(int gridRow);
    // Gives every data row of the grid a fresh row record with fresh cells.
    void RebuildModel();
    // Drops every row from the row list and every record.
    void Restart();

    // Throw EListError for a row or cell that does not exist.
    TTableRow& Row(int rowIndex);
    const TTableRow& Row(int rowIndex) const;
    TTableCell& Cell(int rowIndex, int colIndex);
    const TTableCell& Cell(int rowIndex, int colIndex) const;

    const std::vector<TTableRow*>& RowList() const { return FRowList; }
    std::vector<TTableRow*>& RowList() { return FRowList; }
    int RowsUsed() const { return FRowsUsed; }
    int CellsUsed() const { return FCellsUsed; }

    static std::string_view RowKindCaption(TRowKind kind, const std::string& elementName);
    // The caption of the row's role in the fixed column; a tbody row that opens a new group
    // is marked there.
    static std::string RowCaption(TRowKind kind, const std::string& elementName, bool newGroup);

private:
    TTableRow& TakeRowSlot();
    TTableCell& TakeCellSlot();

    TGridData& FGrid;
    // Deques keep every record where it is as the pool grows, and cost nothing until used.
    std::deque<TTableCell> FCells;
    int FCellsUsed = 0;
    std::deque<TTableRow> FRows;
    int FRowsUsed = 0;
    std::vector<TTableRow*> FRowList;
};
