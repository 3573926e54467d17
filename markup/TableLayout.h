#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AttributeList.h"
#include "OutputPreferences.h"
#include "RowText.h"
#include "TableContent.h"
#include "TableModel.h"

class TGridData;

// What a row of a role does to the output, given the role of the row handled before it. This
// is the one statement of where tables and row groups start: the writers, the layout and the
// reader all ask it.
struct TRowPlacement {
    bool NewTable = false;  // a new table element starts with this row
    bool NewGroup = false;  // a group row that opens a new row group (or, basic, rejoins the table)
    bool BeforeFirstTbody = false;  // the new group goes before the table's first tbody
};
// newGroup is the row's mark that it opens a row group of its own, which counts on tbody rows.
TRowPlacement PlaceRow(TRowKind previous, TRowKind kind, bool newGroup = false);
// The element of a row group of the kind: "thead", "tfoot" or "tbody".
std::string_view GroupName(TRowKind kind);

// A th or td as the markup gives it.
struct TMarkupCell {
    int GridCol = 0;
    bool Th = false;
    TAttributeLines Attributes;
    std::string Text;          // the written text: the grid text, or the filler when it is empty
    bool HasElements = false;  // em or a inside the cell
    bool Em = false;
};

struct TMarkupRow {
    int GridRow = 0;
    std::vector<TMarkupCell> Cells;  // uncovered cells only, in column order
};

// A thead, tfoot or tbody element, in the order the table holds them (the profile's order). In a basic table the
// one group stands for the table itself and holds every row in row order.
struct TMarkupGroup {
    TRowKind Kind = TRowKind::rkTbody;
    std::vector<TMarkupRow> Rows;
};

struct TMarkupTable {
    int Number = 0;      // 1 for the first table of the output
    int FirstRow = 0;    // grid row of its first summary, caption or group row
    bool Basic = false;  // rows are direct children of the table, in no row group
    bool HasSummary = false;
    std::string Summary;  // the final summary value
    int SummaryRow = 0;
    int SummaryFirstRow = 0;  // the first of the summary rows that give the final value
    // Trimmed caption texts and their grid rows; a caption row after a summary row that
    // follows a caption joins the same table, so there may be more than one.
    std::vector<std::pair<int, std::string>> Captions;
    std::vector<TMarkupGroup> Groups;
};

// An id a caption or block element carries from its row's cells.
struct TElementId {
    int GridRow = 0;
    int GridCol = 0;  // the cell the value comes from
    std::string Id;
};

// A caption or block element and the attribute lines each of its row's cells gives it, by grid
// column.
struct TRowElement {
    int GridRow = 0;
    std::string Name;
    std::vector<std::pair<int, TAttributeLines>> Cells;
};

// Groups rows into tables exactly as the markup builder does, one row at a time, so a writer
// that streams rows can use it as well as a check of the whole table.
class TTableLayout {
public:
    explicit TTableLayout(const TOutputPreferences& preferences) : FPreferences(preferences) {}

    // row holds the texts and records of data columns 1 …
    void AddRow(int gridRow, const TTableRowContent& row);
    // The same for grid row gridRow as the grid and the model hold it (GridRowContent).
    void AddGridRow(const TGridData& grid, const TTableModel& model, int gridRow);

    const std::vector<TMarkupTable>& Tables() const { return FTables; }
    // The tables laid out, moved out of the layout.
    std::vector<TMarkupTable> TakeTables() { return std::move(FTables); }
    const std::vector<TElementId>& ElementIds() const { return FElementIds; }
    // The captions and block elements with attributes, in row order.
    const std::vector<TRowElement>& RowElements() const { return FRowElements; }

private:
    TMarkupTable& CurrentTable(int gridRow);
    template <typename Row>
    void AddRowFrom(int gridRow, const Row& row);

    TOutputPreferences FPreferences;
    TRowKind FPrevious = TRowKind::rkBlock;
    std::vector<TMarkupTable> FTables;
    std::vector<TElementId> FElementIds;
    std::vector<TRowElement> FRowElements;
    bool FHasCurrent = false;
    int FCurrentGroup = -1;
};

// The content of grid row gridRow; rows and cells the model lacks read as fresh records.
TTableRowContent GridRowContent(const TGridData& grid, const TTableModel& model, int gridRow);

// The layout of the whole table.
TTableLayout LayoutTables(const TGridData& grid, const TTableModel& model,
                          const TOutputPreferences& preferences);

// The value the markup gives attribute name (exactly so spelt) of a cell with these lines:
// the value of the first line of that name without regard to case, as the builder writes it.
// Empty optional when no line carries exactly that name.
std::optional<std::string_view> WrittenAttribute(const TAttributeLines& lines,
                                                 std::string_view name);
