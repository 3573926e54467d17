/*
 * Ties the grid's texts and the model's row and cell records into one table document that
 * listeners hear about and whose changes can be taken back. Each editing command runs through
 * Carry or CarryStructure and then Record. There a TStepRecorder watches the parts, and a failure
 * is undone and rethrown. A command that changes nothing records nothing; otherwise listeners get
 * a TTableChange and the step sink gets the step. Loads replace the whole table outside that path
 * and tell the sink through TableReplaced. Content and Refill turn the table into values and back,
 * so PourData can rebuild it as one step.
 */
#include "TableDocument.h"

#include <algorithm>
#include <optional>

#include "CellMerging.h"
#include "CellProperties.h"
#include "Errors.h"
#include "RowRoles.h"
#include "TableEditing.h"
#include "TableParts.h"

namespace {

// The rectangle and the cell together.
TGridRect Spanning(const TGridRect& rect, int gridCol, int gridRow) {
    // Example: rect {2, 2, 3, 3} and cell (5, 1) give {2, 1, 5, 3}.
    return {std::min(rect.Left, gridCol), std::min(rect.Top, gridRow),
            std::max(rect.Right, gridCol), std::max(rect.Bottom, gridRow)};
}

}  // namespace

TTableDocument::TTableDocument() {
    // The grid starts with one data cell, and so does the model.
    FModel.RebuildModel();
}

// No duplicate check: a listener added twice hears each change twice, and one RemoveListener takes
// out every entry.
void TTableDocument::AddListener(TTableListener& listener) {
    FListeners.push_back(&listener);
}

void TTableDocument::RemoveListener(TTableListener& listener) {
    std::erase(FListeners, &listener);
}

void TTableDocument::Notify(const TTableChange& change) {
    // A listener may remove itself while it hears the change.
    const std::vector<TTableListener*> listeners = FListeners;
    for (TTableListener* listener : listeners) {
        // Listeners removed by an earlier one during this round are skipped; ones added during it
        // hear only later changes.
        if (std::find(FListeners.begin(), FListeners.end(), listener) != FListeners.end()) {
            listener->TableChanged(change);
        }
    }
}

// Carry gives the recorder the area the command may change; CarryStructure gives it none, for
// commands that can move cells anywhere after their position.
template <typename Change>
void TTableDocument::Carry(TTableCommand command, TChangeKind kind, std::optional<TGridRect> scope,
                           Change change) {
    TStepRecorder recorder(TTableParts{FGrid, FModel}, scope);
    Record(command, kind, recorder, change);
}

template <typename Change>
void TTableDocument::CarryStructure(TTableCommand command, TChangeKind kind, Change change) {
    TStepRecorder recorder(TTableParts{FGrid, FModel});
    Record(command, kind, recorder, change);
}

// change returns the area it changed, in grid coordinates after the change, or nullopt when it
// changed nothing; then no step is finished, no listener hears and the sink gets nothing.
template <typename Change>
void TTableDocument::Record(TTableCommand command, TChangeKind kind, TStepRecorder& recorder,
                            Change change) {
    const TTableParts parts = recorder.Parts();
    std::optional<TGridRect> area;
    try {
        area = change(parts);
    } catch (...) {
        // Whatever the command did before it failed is taken back: a failed command changes
        // nothing.
        recorder.Finish(command).Undo(parts);
        // Listeners hear the whole table, since the failed command may have touched anything
        // before it was taken back.
        Notify({command, TChangeKind::ckEverything, WholeTable()});
        throw;
    }
    if (!area) {
        return;
    }
    TTableStep step = recorder.Finish(command);
    Notify({command, kind, *area});
    // Listeners hear even a change whose step came out empty; only the sink is spared it.
    if (FStepSink && !step.Empty()) {
        FStepSink->StepTaken(std::move(step));
    }
}

// Loads record no step; the sink hears that the table was replaced instead.
void TTableDocument::TableReplaced() {
    if (FStepSink) {
        FStepSink->TableReplaced();
    }
}

void TTableDocument::Undo(const TTableStep& step) {
    step.Undo(TTableParts{FGrid, FModel});
    NotifyStep(step);
}

void TTableDocument::Redo(const TTableStep& step) {
    step.Redo(TTableParts{FGrid, FModel});
    NotifyStep(step);
}

// Cell steps report their area clipped to the table as it now is, and row steps the full width of
// their rows. Structure and whole-table steps report the whole table as ckEverything, not
// ckStructure.
void TTableDocument::NotifyStep(const TTableStep& step) {
    switch (step.Kind()) {
        case TChangeKind::ckCells:
            Notify({step.Command(), TChangeKind::ckCells, Clipped(step.Area())});
            break;
        case TChangeKind::ckRows: {
            const TGridRect rows = step.Area();
            Notify({step.Command(), TChangeKind::ckRows,
                    Clipped({1, rows.Top, FGrid.ColCount() - 1, rows.Bottom})});
            break;
        }
        default:
            Notify({step.Command(), TChangeKind::ckEverything, WholeTable()});
    }
}

// Data cells only: column 0 and row 0 are the fixed ones.
TGridRect TTableDocument::WholeTable() const {
    return {1, 1, FGrid.ColCount() - 1, FGrid.RowCount() - 1};
}

// Example: {0, 3, 9, 4} in a grid of 5 columns and 6 rows gives {1, 3, 4, 4}.
TGridRect TTableDocument::Clipped(const TGridRect& rect) const {
    return {std::max(rect.Left, 1), std::max(rect.Top, 1),
            std::min(rect.Right, FGrid.ColCount() - 1),
            std::min(rect.Bottom, FGrid.RowCount() - 1)};
}

// From (gridCol, gridRow) to the table's last data column and row: the area a structure change
// reports.
TGridRect TTableDocument::FromOn(int gridCol, int gridRow) const {
    return Clipped({gridCol, gridRow, FGrid.ColCount() - 1, FGrid.RowCount() - 1});
}

void TTableDocument::Replace(std::vector<std::vector<std::string>> rows, int colCount) {
    // Every earlier row leaves the table and both pools start over, so loads never exhaust them.
    FModel.Restart();
    FGrid.LoadRows(std::move(rows), colCount);
    FModel.RebuildModel();
}

// Returns what the split found of the quotes. The load is not a recorded step: TableReplaced tells
// the sink instead.
TQuoteFindings TTableDocument::LoadTableText(const std::vector<std::string>& lines,
                                             TDelimiterKind kind, TCsvQuotes quotes) {
    // The capacity is checked row by row: a table far too large stops at its first row or
    // cell too many instead of being split whole first.
    TSplitTable table = SplitLines(lines, kind, TTableModel::CheckCapacity, quotes);
    TTableModel::CheckCapacity(static_cast<long long>(table.Rows.size()), table.MaxFields);
    // MaxFields + 1 makes room for the fixed column: a text whose longest line has 3 fields gives
    // ColCount 4.
    Replace(std::move(table.Rows), table.MaxFields + 1);
    TableReplaced();
    Notify({TTableCommand::tcLoad, TChangeKind::ckEverything, WholeTable()});
    return table.Quotes;
}

void TTableDocument::LoadContent(const TTableContent& content) {
    // Checked before the copy: a table too large is refused before it is copied.
    TTableModel::CheckCapacity(static_cast<long long>(content.Rows.size()), content.ColCount);
    LoadContent(TTableContent(content));
}

void TTableDocument::LoadContent(TTableContent&& content) {
    // Checked again here for callers that pass an rvalue directly.
    TTableModel::CheckCapacity(static_cast<long long>(content.Rows.size()), content.ColCount);
    Fill(std::move(content));
    TableReplaced();
    Notify({TTableCommand::tcLoad, TChangeKind::ckEverything, WholeTable()});
}

// ::PourData computes new content from layout, or from the table's own content when layout is
// null, and the data. Refill puts that content in as one undoable step, and the texts returned in
// Covered go back to the caller.
std::vector<TCoveredText> TTableDocument::PourData(const TSplitTable& data,
                                                   const TTableContent* layout) {
    TTableModel::CheckCapacity(static_cast<long long>(data.Rows.size()), data.MaxFields);
    TPouredTable poured = ::PourData(layout ? *layout : Content(), data);
    Carry(TTableCommand::tcPourData, TChangeKind::ckEverything, std::nullopt, [&](TTableParts) {
        Refill(poured.Content);
        return std::optional(WholeTable());
    });
    return std::move(poured.Covered);
}

// Unlike Refill, this goes through Replace, which restarts the model's pools; only LoadContent
// calls it, and LoadContent then tells the sink TableReplaced.
void TTableDocument::Fill(TTableContent content) {
    // A content of ColCount 0 still gets one data column.
    const int dataCols = std::max(content.ColCount, 1);
    std::vector<std::vector<std::string>> texts;
    texts.reserve(content.Rows.size());
    for (TTableRowContent& row : content.Rows) {
        if (row.Texts.size() > static_cast<std::size_t>(dataCols)) {
            row.Texts.resize(dataCols);
        }
        texts.push_back(std::move(row.Texts));
    }
    Replace(std::move(texts), dataCols + 1);
    for (std::size_t r = 0; r < content.Rows.size(); ++r) {
        TTableRowContent& source = content.Rows[r];
        // Grid row r + 1 belongs to model row r; ShowRowKind below takes the grid row.
        TTableRow& row = FModel.Row(static_cast<int>(r));
        row.Kind = source.Kind;
        row.ElementName = std::move(source.ElementName);
        row.NewGroup = source.NewGroup;
        const std::size_t cells = std::min<std::size_t>(source.Cells.size(), dataCols);
        for (std::size_t c = 0; c < cells; ++c) {
            // A record whose link and attributes are empty is copied, which leaves their block
            // behind; the others are moved.
            TTableCell& cell = source.Cells[c];
            *row.Cells[c] = cell.Href().empty() && cell.Attributes().empty() ? TTableCell(cell)
                                                                             : std::move(cell);
        }
        FModel.ShowRowKind(static_cast<int>(r) + 1);
    }
}

// Example: with 5 data rows and a content of 3, rows 4 and 5 leave the row list and rows 1–3 keep
// their records; with a content of 7, NewRow appends records for rows 6 and 7.
void TTableDocument::Refill(const TTableContent& content) {
    const int dataCols = std::max(content.ColCount, 1);
    // An empty content still leaves one data row, which takes the values of a default row.
    const std::size_t dataRows = std::max<std::size_t>(content.Rows.size(), 1);
    // The records stay where they are and new ones come only for new rows and cells, so that
    // the steps before this one can still be taken back.
    std::vector<TTableRow*>& rows = FModel.RowList();
    if (rows.size() > dataRows) {
        rows.resize(dataRows);
    }
    while (rows.size() < dataRows) {
        FModel.NewRow(static_cast<int>(rows.size()), dataCols);
    }
    std::vector<std::vector<std::string>> texts(dataRows);
    for (std::size_t r = 0; r < dataRows; ++r) {
        std::vector<TTableCell*>& cells = rows[r]->Cells;
        if (cells.size() > static_cast<std::size_t>(dataCols)) {
            cells.resize(dataCols);
        }
        while (cells.size() < static_cast<std::size_t>(dataCols)) {
            FModel.NewCell(static_cast<int>(r), static_cast<int>(cells.size()));
        }
        // Index 0 is the row's fixed cell, left empty; data texts start at index 1, and texts past
        // dataCols are left out.
        texts[r].assign(dataCols + 1, std::string());
        if (r < content.Rows.size()) {
            const TTableRowContent& source = content.Rows[r];
            std::copy_n(source.Texts.begin(), std::min<std::size_t>(source.Texts.size(), dataCols),
                        texts[r].begin() + 1);
        }
    }
    // By now the row and cell records match the new counts, before the grid takes its texts.
    FGrid.ReplaceDataRows(std::move(texts), dataCols + 1);
    for (std::size_t r = 0; r < dataRows; ++r) {
        TTableRow& row = *rows[r];
        const TTableRowContent source =
            r < content.Rows.size() ? content.Rows[r] : TTableRowContent{};
        row.Kind = source.Kind;
        row.ElementName = source.ElementName;
        row.NewGroup = source.NewGroup;
        for (std::size_t c = 0; c < static_cast<std::size_t>(dataCols); ++c) {
            *row.Cells[c] = c < source.Cells.size() ? source.Cells[c] : TTableCell{};
        }
        FModel.ShowRowKind(static_cast<int>(r) + 1);
    }
}

// Snapshots the table as values: texts from the grid and copies of the row and cell records,
// leaving out the fixed row and column.
TTableContent TTableDocument::Content() const {
    TTableContent content;
    content.ColCount = FGrid.ColCount() - 1;
    content.Rows.reserve(FGrid.RowCount() - 1);
    for (int r = 1; r < FGrid.RowCount(); ++r) {
        const TTableRow& source = FModel.Row(r - 1);
        TTableRowContent& row = content.Rows.emplace_back();
        row.Kind = source.Kind;
        row.ElementName = source.ElementName;
        row.NewGroup = source.NewGroup;
        row.Texts.reserve(content.ColCount);
        row.Cells.reserve(content.ColCount);
        for (int c = 1; c < FGrid.ColCount(); ++c) {
            row.Texts.push_back(FGrid.Cells(c, r));
            row.Cells.push_back(*source.Cells[c - 1]);
        }
    }
    return content;
}

// A false from the editing function means nothing changed, so there is no step and no notice;
// otherwise listeners hear from the new row to the table's end.
void TTableDocument::InsertRow(int gridRow) {
    CarryStructure(TTableCommand::tcInsertRow, TChangeKind::ckStructure,
                   [&](TTableParts parts) -> std::optional<TGridRect> {
                       if (!::InsertRow(parts, gridRow)) {
                           return std::nullopt;
                       }
                       return FromOn(1, gridRow);
                   });
}

void TTableDocument::InsertCol(int gridCol) {
    CarryStructure(TTableCommand::tcInsertCol, TChangeKind::ckStructure,
                   [&](TTableParts parts) -> std::optional<TGridRect> {
                       if (!::InsertCol(parts, gridCol)) {
                           return std::nullopt;
                       }
                       return FromOn(gridCol, 1);
                   });
}

void TTableDocument::DeleteRow(int gridRow) {
    CarryStructure(TTableCommand::tcDeleteRow, TChangeKind::ckStructure,
                   [&](TTableParts parts) -> std::optional<TGridRect> {
                       if (!::DeleteRow(parts, gridRow)) {
                           return std::nullopt;
                       }
                       // After the last row is deleted gridRow may lie past the end: with 5 data
                       // rows, deleting row 5 reports from row 4.
                       return FromOn(1, std::min(gridRow, FGrid.RowCount() - 1));
                   });
}

void TTableDocument::DeleteCol(int gridCol) {
    CarryStructure(TTableCommand::tcDeleteCol, TChangeKind::ckStructure,
                   [&](TTableParts parts) -> std::optional<TGridRect> {
                       if (!::DeleteCol(parts, gridCol)) {
                           return std::nullopt;
                       }
                       // Likewise for the last column.
                       return FromOn(std::min(gridCol, FGrid.ColCount() - 1), 1);
                   });
}

// The reported area is the rest of that row, from gridCol to the last column, as ckCells; the
// recorder gets no scope.
void TTableDocument::InsertCell(int gridCol, int gridRow) {
    CarryStructure(TTableCommand::tcInsertCell, TChangeKind::ckCells,
                   [&](TTableParts parts) -> std::optional<TGridRect> {
                       if (!::InsertCell(parts, gridCol, gridRow)) {
                           return std::nullopt;
                       }
                       return Clipped({gridCol, gridRow, FGrid.ColCount() - 1, gridRow});
                   });
}

void TTableDocument::DeleteCell(int gridCol, int gridRow) {
    CarryStructure(TTableCommand::tcDeleteCell, TChangeKind::ckCells,
                   [&](TTableParts parts) -> std::optional<TGridRect> {
                       if (!::DeleteCell(parts, gridCol, gridRow)) {
                           return std::nullopt;
                       }
                       return Clipped({gridCol, gridRow, FGrid.ColCount() - 1, gridRow});
                   });
}

void TTableDocument::ConcatCell(int gridCol, int gridRow) {
    CarryStructure(TTableCommand::tcConcat, TChangeKind::ckCells,
                   [&](TTableParts parts) -> std::optional<TGridRect> {
                       if (!::ConcatCell(parts, gridCol, gridRow)) {
                           return std::nullopt;
                       }
                       // The cell and its left neighbour.
                       return TGridRect{gridCol - 1, gridRow, gridCol, gridRow};
                   });
}

void TTableDocument::InsertRowBelow(int gridRow) {
    CarryStructure(TTableCommand::tcInsertRowBelow, TChangeKind::ckStructure,
                   [&](TTableParts parts) -> std::optional<TGridRect> {
                       if (!::InsertRowBelow(parts, gridRow)) {
                           return std::nullopt;
                       }
                       // Reported from the row below gridRow on.
                       return FromOn(1, gridRow + 1);
                   });
}

void TTableDocument::InsertColRight(int gridCol) {
    CarryStructure(TTableCommand::tcInsertColRight, TChangeKind::ckStructure,
                   [&](TTableParts parts) -> std::optional<TGridRect> {
                       if (!::InsertColRight(parts, gridCol)) {
                           return std::nullopt;
                       }
                       return FromOn(gridCol + 1, 1);
                   });
}

void TTableDocument::MergeCells(const TGridRect& rect) {
    // A merge changes nothing outside its rectangle.
    Carry(TTableCommand::tcMerge, TChangeKind::ckCells, rect,
          [&](TTableParts parts) -> std::optional<TGridRect> {
              if (!::MergeCells(parts, rect)) {
                  return std::nullopt;
              }
              return Clipped(rect);
          });
}

void TTableDocument::UnmergeCells(int gridCol, int gridRow) {
    // An unmerge changes its span and the cells the walk to its anchor passes.
    Carry(TTableCommand::tcUnmerge, TChangeKind::ckCells,
          UnmergeExtent(FGrid, FModel, gridCol, gridRow),
          [&](TTableParts parts) -> std::optional<TGridRect> {
              // No cell record there means nothing to unmerge and no step.
              if (!FindCell(parts, gridCol, gridRow)) {
                  return std::nullopt;
              }
              return Clipped(::UnmergeCells(parts, gridCol, gridRow));
          });
}

// These setters always report their rectangle as changed; a step that recorded no difference still
// never reaches the sink, as Record skips empty steps.
void TTableDocument::SetCellsTh(const TGridRect& rect, bool th) {
    Carry(TTableCommand::tcTh, TChangeKind::ckCells, rect, [&](TTableParts parts) {
        ::SetCellsTh(parts, rect, th);
        return std::optional(Clipped(rect));
    });
}

void TTableDocument::SetCellsEm(const TGridRect& rect, bool em) {
    Carry(TTableCommand::tcEm, TChangeKind::ckCells, rect, [&](TTableParts parts) {
        ::SetCellsEm(parts, rect, em);
        return std::optional(Clipped(rect));
    });
}

void TTableDocument::SetCellsHref(const TGridRect& rect, const std::string& href) {
    Carry(TTableCommand::tcHref, TChangeKind::ckCells, rect, [&](TTableParts parts) {
        ::SetCellsHref(parts, rect, href);
        return std::optional(Clipped(rect));
    });
}

// The scope is the rectangle and the given cell together; listeners hear only the given cell, and
// a false result (nothing stored) records no step.
bool TTableDocument::StoreCellAttributes(const TGridRect& rect, int gridCol, int gridRow,
                                         const TAttributeLines& lines) {
    bool stored = false;
    Carry(TTableCommand::tcAttributes, TChangeKind::ckCells, Spanning(rect, gridCol, gridRow),
          [&](TTableParts parts) -> std::optional<TGridRect> {
              stored = ::StoreCellAttributes(parts, rect, gridCol, gridRow, lines);
              if (!stored) {
                  return std::nullopt;
              }
              return TGridRect{gridCol, gridRow, gridCol, gridRow};
          });
    return stored;
}

void TTableDocument::SetAttributeInCells(const TGridRect& rect, std::string_view name,
                                         std::string_view value) {
    Carry(TTableCommand::tcSetAttribute, TChangeKind::ckCells, rect, [&](TTableParts parts) {
        ::SetAttributeInCells(parts, rect, name, value);
        return std::optional(Clipped(rect));
    });
}

// Recorded under tcSetAttribute, the same command as SetAttributeInCells.
void TTableDocument::SetScopeOfHeaderCells(const TGridRect& rect, std::string_view scope) {
    Carry(TTableCommand::tcSetAttribute, TChangeKind::ckCells, rect, [&](TTableParts parts) {
        ::SetScopeOfHeaderCells(parts, rect, scope);
        return std::optional(Clipped(rect));
    });
}

void TTableDocument::DeleteAttributesInCells(const TGridRect& rect,
                                             const std::vector<std::string>& names) {
    Carry(TTableCommand::tcDeleteAttributes, TChangeKind::ckCells, rect, [&](TTableParts parts) {
        ::DeleteAttributesInCells(parts, rect, names);
        return std::optional(Clipped(rect));
    });
}

// The scope starts at column 0, so each row's fixed cell is inside it along with its data cells;
// listeners hear only the data columns.
void TTableDocument::ApplyRowKind(int top, int bottom, TRowKind kind,
                                  const std::string& elementName) {
    Carry(TTableCommand::tcRowKind, TChangeKind::ckRows,
          TGridRect{0, top, FGrid.ColCount() - 1, bottom}, [&](TTableParts parts) {
              ::ApplyRowKind(parts, top, bottom, kind, elementName);
              return std::optional(Clipped({1, top, FGrid.ColCount() - 1, bottom}));
          });
}

void TTableDocument::SetRowsNewGroup(int top, int bottom, bool newGroup) {
    Carry(TTableCommand::tcNewGroup, TChangeKind::ckRows,
          TGridRect{0, top, FGrid.ColCount() - 1, bottom}, [&](TTableParts parts) {
              ::SetRowsNewGroup(parts, top, bottom, newGroup);
              return std::optional(Clipped({1, top, FGrid.ColCount() - 1, bottom}));
          });
}

void TTableDocument::ApplyTheadRule(int top, int bottom, bool scopeCol) {
    Carry(TTableCommand::tcTheadRule, TChangeKind::ckRows,
          TGridRect{0, top, FGrid.ColCount() - 1, bottom}, [&](TTableParts parts) {
              ::ApplyTheadRule(parts, top, bottom, scopeCol);
              return std::optional(Clipped({1, top, FGrid.ColCount() - 1, bottom}));
          });
}

// Out-of-range cells and an unchanged text record no step. The lambda runs once, so moving text
// inside it leaves nothing that is used again.
void TTableDocument::SetCellText(int gridCol, int gridRow, std::string text) {
    Carry(TTableCommand::tcText, TChangeKind::ckCells,
          TGridRect{gridCol, gridRow, gridCol, gridRow},
          [&](TTableParts parts) -> std::optional<TGridRect> {
              if (gridCol < 1 || gridCol >= parts.Grid.ColCount() || gridRow < 1 ||
                  gridRow >= parts.Grid.RowCount() || parts.Grid.Cells(gridCol, gridRow) == text) {
                  return std::nullopt;
              }
              parts.Grid.SetCells(gridCol, gridRow, std::move(text));
              return TGridRect{gridCol, gridRow, gridCol, gridRow};
          });
}

void TTableDocument::ClearTexts(const TGridRect& rect) {
    // Clipped first so that the loop walks data cells only.
    const TGridRect area = Clipped(rect);
    Carry(TTableCommand::tcClearTexts, TChangeKind::ckCells, area,
          [&](TTableParts parts) -> std::optional<TGridRect> {
              bool changed = false;
              for (int r = area.Top; r <= area.Bottom; ++r) {
                  for (int c = area.Left; c <= area.Right; ++c) {
                      const TTableCell* cell = FindCell(parts, c, r);
                      // Only cells with a record, no cover and some text are cleared; covered
                      // cells keep their text, and if none is cleared no step is recorded.
                      if (cell && cell->Cover == TCellCover::ccNone &&
                          !parts.Grid.Cells(c, r).empty()) {
                          parts.Grid.SetCells(c, r, {});
                          changed = true;
                      }
                  }
              }
              return changed ? std::optional(area) : std::nullopt;
          });
}

std::vector<TCoveredText> TTableDocument::PasteTexts(int gridCol, int gridRow,
                                                     const TSplitTable& data) {
    std::vector<TCoveredText> covered;
    // A paste that starts outside the data cells, or has no rows, does nothing and returns no
    // covered texts.
    if (data.Rows.empty() || gridCol < 1 || gridRow < 1 || gridCol >= FGrid.ColCount() ||
        gridRow >= FGrid.RowCount()) {
        return covered;
    }
    // The far sides are computed in long long so that a huge paste cannot overflow int before
    // CheckCapacity sees it. Example: 3 rows of up to 4 fields at (2, 5) in a grid of 4 columns
    // and 6 rows give right 5 and bottom 7, so the table grows.
    const long long right = gridCol + static_cast<long long>(std::max(data.MaxFields, 1)) - 1;
    const long long bottom = gridRow + static_cast<long long>(data.Rows.size()) - 1;
    // The larger of the pasted extent and the current data extent is checked, since the table
    // never shrinks here.
    TTableModel::CheckCapacity(std::max<long long>(bottom, FGrid.RowCount() - 1),
                               std::max<long long>(right, FGrid.ColCount() - 1));
    const bool grows = right >= FGrid.ColCount() || bottom >= FGrid.RowCount();
    const TGridRect area{gridCol, gridRow, static_cast<int>(right), static_cast<int>(bottom)};
    const auto paste = [&](TTableParts parts) -> std::optional<TGridRect> {
        // Only the existing cells the texts fall on change in place; the table grows
        // around them.
        TChangeScope scope;
        scope.Areas.push_back(Clipped(area));
        Expect(parts, scope);
        // In the example above, GrowTable gets counts 6 and 8, fixed column and row included.
        GrowTable(parts, area.Right + 1, area.Bottom + 1);
        for (std::size_t i = 0; i < data.Rows.size(); ++i) {
            const int r = gridRow + static_cast<int>(i);
            const std::vector<std::string>& fields = data.Rows[i];
            for (std::size_t k = 0; k < fields.size(); ++k) {
                const int c = gridCol + static_cast<int>(k);
                const TTableCell* cell = FindCell(parts, c, r);
                // A field landing on a covered cell is not written; a non-empty one is returned
                // with its row and column so that the caller can deal with it.
                if (cell && cell->Cover != TCellCover::ccNone) {
                    if (!fields[k].empty()) {
                        covered.push_back({r, c, fields[k]});
                    }
                    continue;
                }
                parts.Grid.SetCells(c, r, fields[k]);
            }
        }
        // A growing paste reports the whole table as a structure change; otherwise only the pasted
        // rectangle.
        return grows ? FromOn(1, 1) : area;
    };
    if (grows) {
        CarryStructure(TTableCommand::tcPaste, TChangeKind::ckStructure, paste);
    } else {
        Carry(TTableCommand::tcPaste, TChangeKind::ckCells, area, paste);
    }
    return covered;
}

std::string_view TableCommandCaption(TTableCommand command) {
    switch (command) {
        case TTableCommand::tcLoad:
            return "読み込み";
        case TTableCommand::tcInsertRow:
            return "行の挿入";
        case TTableCommand::tcInsertCol:
            return "列の挿入";
        case TTableCommand::tcDeleteRow:
            return "行の削除";
        case TTableCommand::tcDeleteCol:
            return "列の削除";
        case TTableCommand::tcInsertCell:
            return "セルを挿入して右詰め";
        case TTableCommand::tcDeleteCell:
            return "セルを削除して左詰め";
        case TTableCommand::tcConcat:
            return "左のセルに続ける";
        case TTableCommand::tcMerge:
            return "セルを結合";
        case TTableCommand::tcUnmerge:
            return "結合を解除";
        case TTableCommand::tcTh:
            return "th";
        case TTableCommand::tcEm:
            return "em";
        case TTableCommand::tcHref:
            return "ハイパーリンク";
        case TTableCommand::tcAttributes:
            return "属性の編集";
        case TTableCommand::tcSetAttribute:
            return "属性を設定";
        case TTableCommand::tcDeleteAttributes:
            return "属性を削除";
        case TTableCommand::tcRowKind:
            return "行の種類";
        case TTableCommand::tcTheadRule:
            return "thead";
        case TTableCommand::tcText:
            return "セル内テキストの編集";
        case TTableCommand::tcPourData:
            return "データだけを読み込む";
        case TTableCommand::tcClearTexts:
            return "内容の削除";
        case TTableCommand::tcPaste:
            return "貼り付け";
        case TTableCommand::tcInsertRowBelow:
            return "行を下に挿入";
        case TTableCommand::tcInsertColRight:
            return "列を右に挿入";
        case TTableCommand::tcNewGroup:
            return "ここから新しい行グループ";
    }
    // A value outside the enum gets an empty caption.
    return {};
}
