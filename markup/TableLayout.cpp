/*
 * Groups grid rows into tables, row groups, captions and block elements, one row at a time,
 * following the placement rules of PlaceRow. A row can come as a copied TTableRowContent or be
 * read straight from the grid and the model; both go through the one template AddRowFrom, which
 * asks PlaceRow where the row belongs and then updates the current table and group. FPrevious,
 * FHasCurrent and FCurrentGroup carry that state from one row to the next, so rows must be added
 * in grid order.
 */
#include "TableLayout.h"

#include <algorithm>
#include <span>

#include "GridData.h"
#include "MarkupProfile.h"

// Only the kinds of this row and the row before decide the placement; block rows never start a
// table or a group.
TRowPlacement PlaceRow(TRowKind previous, TRowKind kind, bool newGroup) {
    using enum TRowKind;
    TRowPlacement placement;
    switch (kind) {
        case rkSummary:
            // A summary run or a caption followed by a summary belongs to one table; any other
            // summary opens a new one.
            placement.NewTable = previous != rkSummary && previous != rkCaption;
            break;
        case rkCaption:
            placement.NewTable = previous != rkSummary;
            break;
        case rkThead:
        case rkTfoot:
        case rkTbody: {
            // A foot right after body rows stays in the same table even though it may come earlier
            // in TRowKind's order; any other group kind earlier than the one before it starts a
            // new table.
            const bool footAfterBody = kind == rkTfoot && previous == rkTbody;
            placement.NewTable = kind < previous && !footAfterBody;
            // Any change of group kind opens a group; a run of body rows splits only where a row
            // carries its new-group mark.
            placement.NewGroup = kind != previous || (newGroup && kind == rkTbody);
            placement.BeforeFirstTbody = footAfterBody;
            break;
        }
        case rkBlock:
            break;
    }
    return placement;
}

std::string_view GroupName(TRowKind kind) {
    switch (kind) {
        case TRowKind::rkThead:
            return "thead";
        case TRowKind::rkTfoot:
            return "tfoot";
        default:
            return "tbody";
    }
}

// Creates the table lazily, on the first summary, caption or group row after a new-table
// placement, so block rows between tables never make an empty table. Number counts from 1.
TMarkupTable& TTableLayout::CurrentTable(int gridRow) {
    if (!FHasCurrent) {
        TMarkupTable table;
        table.Number = static_cast<int>(FTables.size()) + 1;
        table.FirstRow = gridRow;
        table.Basic = FPreferences.BasicTable;
        FTables.push_back(std::move(table));
        FHasCurrent = true;
    }
    return FTables.back();
}

namespace {

// A row held as values.
class TContentRow {
public:
    explicit TContentRow(const TTableRowContent& row) : FRow(row) {}
    TRowKind Kind() const { return FRow.Kind; }
    const std::string& ElementName() const { return FRow.ElementName; }
    bool NewGroup() const { return FRow.NewGroup; }
    std::size_t Count() const { return FRow.Cells.size(); }
    const std::vector<std::string>& Texts() const { return FRow.Texts; }
    const std::string& Text(std::size_t c) const {
        return c < FRow.Texts.size() ? FRow.Texts[c] : kNoText;
    }
    const TTableCell& Cell(std::size_t c) const { return FRow.Cells[c]; }

private:
    static inline const std::string kNoText;
    const TTableRowContent& FRow;
};

// A row read where it lives, in the grid and the model, without copying it first: laying out
// a table of a million cells then costs the layout alone. Rows and cells the model lacks read
// as fresh records, as GridRowContent gives them.
class TGridRow {
public:
    // Grid row r reads model row r-1, and grid column 0 is not a data column, so a grid of 6
    // columns gives 5 data columns; a row past the model's list reads as nullptr and then as a
    // fresh body row.
    TGridRow(const TGridData& grid, const TTableModel& model, int gridRow)
        : FTexts(grid.RowTexts(gridRow)),
          FColumns(static_cast<std::size_t>(std::max(grid.ColCount() - 1, 0))),
          FRow(gridRow - 1 < static_cast<int>(model.RowList().size())
                   ? model.RowList()[gridRow - 1]
                   : nullptr) {}
    TRowKind Kind() const { return FRow ? FRow->Kind : TRowKind::rkTbody; }
    const std::string& ElementName() const { return FRow ? FRow->ElementName : kNoText; }
    bool NewGroup() const { return FRow && FRow->NewGroup; }
    std::size_t Count() const { return FColumns; }
    // Skips the first text (grid column 0) and keeps at most FColumns texts. With 4 texts and 5
    // columns this is subspan(1, 3).
    std::span<const std::string> Texts() const {
        return std::span<const std::string>(FTexts).subspan(
            std::min<std::size_t>(1, FTexts.size()),
            std::min(FColumns, FTexts.size() - std::min<std::size_t>(1, FTexts.size())));
    }
    const std::string& Text(std::size_t c) const {
        // Data column c is grid text c+1; a column past the row's texts reads as empty.
        return c + 1 < FTexts.size() ? FTexts[c + 1] : kNoText;
    }
    const TTableCell& Cell(std::size_t c) const {
        return FRow && c < FRow->Cells.size() ? *FRow->Cells[c] : kFresh;
    }

private:
    static inline const std::string kNoText;
    static inline const TTableCell kFresh;
    const std::vector<std::string>& FTexts;
    std::size_t FColumns;
    const TTableRow* FRow;
};

}  // namespace

void TTableLayout::AddRow(int gridRow, const TTableRowContent& row) {
    AddRowFrom(gridRow, TContentRow(row));
}

void TTableLayout::AddGridRow(const TGridData& grid, const TTableModel& model, int gridRow) {
    AddRowFrom(gridRow, TGridRow(grid, model, gridRow));
}

template <typename Row>
void TTableLayout::AddRowFrom(int gridRow, const Row& row) {
    const TRowPlacement placement = PlaceRow(FPrevious, row.Kind(), row.NewGroup());
    // Dropping the current table makes the next CurrentTable call create one. A new-table
    // placement of a group row always comes with NewGroup as well, so the reset group index is
    // replaced before any row is stored in it.
    if (placement.NewTable) {
        FHasCurrent = false;
        FCurrentGroup = -1;
    }
    switch (row.Kind()) {
        case TRowKind::rkSummary: {
            TMarkupTable& table = CurrentTable(gridRow);
            const std::string text = JoinRowTexts(row.Texts());
            // Consecutive summary rows add up: each row's joined text is appended to the trimmed
            // value so far and the whole is trimmed again. SummaryFirstRow marks the first row of
            // the run, SummaryRow the last.
            table.Summary = std::string(
                TrimControls(FPrevious == TRowKind::rkSummary ? table.Summary + text : text));
            table.HasSummary = true;
            if (FPrevious != TRowKind::rkSummary) {
                table.SummaryFirstRow = gridRow;
            }
            table.SummaryRow = gridRow;
            break;
        }
        case TRowKind::rkCaption:
        case TRowKind::rkBlock: {
            if (row.Kind() == TRowKind::rkCaption) {
                TMarkupTable& table = CurrentTable(gridRow);
                table.Captions.emplace_back(gridRow,
                                            std::string(TrimControls(JoinRowTexts(row.Texts()))));
            }
            // The element keeps the value of the last cell that sets the attribute.
            std::optional<TElementId> last;
            // Block rows use the row's own element name. The element is kept only when some cell
            // gives it attribute lines, and the id comes from the last cell that writes one.
            TRowElement element{
                gridRow, row.Kind() == TRowKind::rkCaption ? "caption" : row.ElementName(), {}};
            for (std::size_t c = 0; c < row.Count(); ++c) {
                if (!row.Cell(c).Attributes().empty()) {
                    element.Cells.emplace_back(static_cast<int>(c) + 1, row.Cell(c).Attributes());
                }
                if (const auto id = WrittenAttribute(row.Cell(c).Attributes(), "id")) {
                    last = TElementId{gridRow, static_cast<int>(c) + 1, std::string(*id)};
                }
            }
            if (last) {
                FElementIds.push_back(std::move(*last));
            }
            if (!element.Cells.empty()) {
                FRowElements.push_back(std::move(element));
            }
            break;
        }
        case TRowKind::rkThead:
        case TRowKind::rkTfoot:
        case TRowKind::rkTbody: {
            TMarkupTable& table = CurrentTable(gridRow);
            if (placement.NewGroup) {
                // A basic table has a single group for all its rows, created by the first group
                // row; later new-group placements only point back to it.
                if (FPreferences.BasicTable) {
                    if (table.Groups.empty()) {
                        table.Groups.push_back({row.Kind(), {}});
                    }
                    FCurrentGroup = 0;
                } else {
                    // XHTML puts a foot that follows body rows before the first body, HTML
                    // every body before the foot.
                    const bool footLast = FootGoesLast(FPreferences);
                    // With the foot last, every non-foot group goes before the first existing
                    // tfoot and a foot is appended. Otherwise only a foot that follows body rows
                    // goes before the first tbody. When no such group exists, find_if gives end
                    // and the group is appended. FCurrentGroup is the insert position, so it names
                    // the new group even when later groups shift.
                    const bool before =
                        footLast ? row.Kind() != TRowKind::rkTfoot : placement.BeforeFirstTbody;
                    const TRowKind mark = footLast ? TRowKind::rkTfoot : TRowKind::rkTbody;
                    auto at = table.Groups.end();
                    if (before) {
                        at = std::find_if(table.Groups.begin(), table.Groups.end(),
                                          [mark](const TMarkupGroup& g) { return g.Kind == mark; });
                    }
                    FCurrentGroup = static_cast<int>(at - table.Groups.begin());
                    table.Groups.insert(at, TMarkupGroup{row.Kind(), {}});
                }
            }
            TMarkupRow markupRow{gridRow, {}};
            markupRow.Cells.reserve(row.Count());
            for (std::size_t c = 0; c < row.Count(); ++c) {
                const TTableCell& cell = row.Cell(c);
                // Cells covered by a span give no element.
                if (cell.Cover != TCellCover::ccNone) {
                    continue;
                }
                const std::string& text = row.Text(c);
                // GridCol is 1-based. An empty text takes the filler, and a cell counts as holding
                // elements when it is emphasised or has a link.
                markupRow.Cells.push_back({static_cast<int>(c) + 1, cell.Th, cell.Attributes(),
                                           text.empty() ? FPreferences.EmptyCells : text,
                                           cell.Em || !cell.Href().empty(), cell.Em});
            }
            table.Groups[FCurrentGroup].Rows.push_back(std::move(markupRow));
            break;
        }
    }
    // Updated for every row, block rows included, so the next placement sees a block as the
    // previous kind.
    FPrevious = row.Kind();
}

// Copies what TGridRow reads in place: the same row and column mapping, with fresh records for
// rows and cells the model lacks.
TTableRowContent GridRowContent(const TGridData& grid, const TTableModel& model, int gridRow) {
    TTableRowContent content;
    const int columns = grid.ColCount() - 1;
    const auto& rows = model.RowList();
    const TTableRow* row =
        gridRow - 1 < static_cast<int>(rows.size()) ? rows[gridRow - 1] : nullptr;
    if (row) {
        content.Kind = row->Kind;
        content.ElementName = row->ElementName;
        content.NewGroup = row->NewGroup;
    }
    content.Texts.reserve(columns);
    content.Cells.reserve(columns);
    for (int c = 1; c <= columns; ++c) {
        content.Texts.push_back(grid.Cells(c, gridRow));
        content.Cells.push_back(
            row && c - 1 < static_cast<int>(row->Cells.size()) ? *row->Cells[c - 1] : TTableCell());
    }
    return content;
}

TTableLayout LayoutTables(const TGridData& grid, const TTableModel& model,
                          const TOutputPreferences& preferences) {
    TTableLayout layout(preferences);
    // Grid row 0 is not read; rows 1 to RowCount-1 are added in order.
    for (int r = 1; r < grid.RowCount(); ++r) {
        layout.AddGridRow(grid, model, r);
    }
    return layout;
}

std::optional<std::string_view> WrittenAttribute(const TAttributeLines& lines,
                                                 std::string_view name) {
    for (const std::string& line : lines) {
        // A line counts only when it holds '=' and its name is exactly name; the value itself is
        // then looked up by AttributeValue over all the lines.
        if (line.find('=') != std::string::npos && AttributeLineName(line) == name) {
            return AttributeValue(lines, name);
        }
    }
    return std::nullopt;
}
