#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AttributeList.h"
#include "DataPouring.h"
#include "DelimitedReader.h"
#include "GridData.h"
#include "TableChange.h"
#include "TableContent.h"
#include "TableModel.h"
#include "TableStep.h"

// Takes every step the document makes, to keep a history of them.
class TStepSink {
public:
    virtual ~TStepSink() = default;
    virtual void StepTaken(TTableStep step) = 0;
    // The whole table was replaced: every step taken so far is of records that are gone, and
    // taking one back would write into the new table's. Heard before the listeners hear of it.
    virtual void TableReplaced() = 0;
};

// Owns the grid data and the table model for the whole run and is the one door through which
// the table changes: every command is a method here, and after each one the listeners hear,
// once, what it changed. Everyone else sees the table as const.
//
// Invariant: the model covers the grid. Every data row has its record with a cell record for
// every data column, from construction on, so no reader or command ever tops the model up.
class TTableDocument {
public:
    TTableDocument();
    TTableDocument(const TTableDocument&) = delete;
    TTableDocument& operator=(const TTableDocument&) = delete;

    const TGridData& Grid() const { return FGrid; }
    const TTableModel& Model() const { return FModel; }
    // For the grid widget alone: it moves the current cell and the selection and sets the
    // options, which are the view's state and not the table's. Texts typed into the widget
    // come back through SetCellText.
    TGridData& ViewState() { return FGrid; }

    // A listener stays registered until removed; it must be removed before it is destroyed.
    void AddListener(TTableListener& listener);
    void RemoveListener(TTableListener& listener);
    // At most one sink hears every command that changed something as one step; nullptr stops.
    void SetStepSink(TStepSink* sink) { FStepSink = sink; }

    // Take a step back or do it again; the table must be where the step left it (Undo) or
    // found it (Redo). Listeners hear the step's command.
    void Undo(const TTableStep& step);
    void Redo(const TTableStep& step);

    // Replaces the whole table with the lines split by kind, quotes read as asked. A table the
    // model cannot hold is refused with ETableTooLarge before the grid or the model changes.
    // The step sink forgets every earlier step (see TStepSink::TableReplaced), so no caller can
    // leave a history behind that points into the old table. Returns what the quotes showed.
    TQuoteFindings LoadTableText(const std::vector<std::string>& lines, TDelimiterKind kind,
                                 TCsvQuotes quotes = TCsvQuotes::cqClassic);
    // Replaces the whole table with content: texts, records and roles. Refused like
    // LoadTableText when it does not fit.
    void LoadContent(const TTableContent& content);
    // The same, the content's texts and records moved in rather than copied: a large table is
    // not held twice while it loads.
    void LoadContent(TTableContent&& content);
    // New texts in the table as it is marked up (see PourData in DataPouring.h): the table
    // takes the data's size, each position keeping its markup. Refused like LoadContent when
    // the result does not fit. Returns the texts that fell on covered cells and were left out.
    // With layout, the data goes into that table instead of the one the document holds (to
    // pour again what an earlier pour replaced), still as one step.
    std::vector<TCoveredText> PourData(const TSplitTable& data,
                                       const TTableContent* layout = nullptr);
    // The whole table as values; LoadContent of it gives the same table again.
    TTableContent Content() const;

    // The structural commands at the current cell's coordinates (see TableEditing.h).
    void InsertRow(int gridRow);
    void InsertCol(int gridCol);
    void DeleteRow(int gridRow);
    void DeleteCol(int gridCol);
    void InsertCell(int gridCol, int gridRow);
    void DeleteCell(int gridCol, int gridRow);
    void ConcatCell(int gridCol, int gridRow);
    // A row after the current one and a column after it, at the end past the last ones too.
    void InsertRowBelow(int gridRow);
    void InsertColRight(int gridCol);

    // Merging (see CellMerging.h).
    void MergeCells(const TGridRect& rect);
    void UnmergeCells(int gridCol, int gridRow);

    // Cell properties and attributes of a rectangle (see CellProperties.h).
    void SetCellsTh(const TGridRect& rect, bool th);
    void SetCellsEm(const TGridRect& rect, bool em);
    void SetCellsHref(const TGridRect& rect, const std::string& href);
    bool StoreCellAttributes(const TGridRect& rect, int gridCol, int gridRow,
                             const TAttributeLines& lines);
    void SetAttributeInCells(const TGridRect& rect, std::string_view name, std::string_view value);
    void SetScopeOfHeaderCells(const TGridRect& rect, std::string_view scope);
    void DeleteAttributesInCells(const TGridRect& rect, const std::vector<std::string>& names);

    // Row roles (see RowRoles.h).
    void ApplyRowKind(int top, int bottom, TRowKind kind, const std::string& elementName = {});
    void ApplyTheadRule(int top, int bottom, bool scopeCol);
    void SetRowsNewGroup(int top, int bottom, bool newGroup);

    // The in-place edit: the text of one data cell. Positions outside the data cells and an
    // unchanged text do nothing.
    void SetCellText(int gridCol, int gridRow, std::string text);
    // Empties the texts of the rectangle's cells; records are kept, covered cells keep their
    // arrows.
    void ClearTexts(const TGridRect& rect);
    // Writes data's texts from (gridCol, gridRow) on, rightwards and downwards, growing the
    // table with fresh cells where they run past its edge. Refused with ETableTooLarge before
    // anything changes when the table would pass the ceiling. A cell a span covers
    // takes no text: such texts are returned, with their places, as left out.
    std::vector<TCoveredText> PasteTexts(int gridCol, int gridRow, const TSplitTable& data);

private:
    // Runs change, then tells every listener once and hands the step to the sink. A change that
    // fails is taken back whole before the failure goes on, and the listeners hear that too.
    // scope is what the command can touch (see TStepRecorder); nullopt is the whole table.
    template <typename Change>
    void Carry(TTableCommand command, TChangeKind kind, std::optional<TGridRect> scope,
               Change change);
    // A structural command, which says what it is about to change (see TChangeScope).
    template <typename Change>
    void CarryStructure(TTableCommand command, TChangeKind kind, Change change);
    template <typename Change>
    void Record(TTableCommand command, TChangeKind kind, TStepRecorder& recorder, Change change);
    void Notify(const TTableChange& change);
    void NotifyStep(const TTableStep& step);
    void TableReplaced();
    TGridRect Clipped(const TGridRect& rect) const;
    TGridRect WholeTable() const;
    TGridRect FromOn(int gridCol, int gridRow) const;
    void Replace(std::vector<std::vector<std::string>> rows, int colCount);
    // Replaces the whole table with content, which fits; its texts and records are moved out.
    void Fill(TTableContent content);
    // Puts content into the records the table has, taking new ones only for what it adds.
    void Refill(const TTableContent& content);

    TGridData FGrid;
    TTableModel FModel{FGrid};
    std::vector<TTableListener*> FListeners;
    TStepSink* FStepSink = nullptr;
};
