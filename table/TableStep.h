#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "GridData.h"
#include "TableChange.h"
#include "TableModel.h"
#include "TableParts.h"

// Where the user was: the current cell and the selection.
struct TViewPoint {
    int Col = 1;
    int Row = 1;
    TGridRect Selection;

    static TViewPoint Of(const TGridData& grid) {
        return {grid.Col(), grid.Row(), grid.Selection()};
    }
    bool operator==(const TViewPoint&) const = default;
};

// The middle of one row that a structural command replaced; Front and Back count the entries
// that stayed in front of and behind it. The middles before and after lie in the step's pool
// of their kind: a column command splices every row of the table, and a vector of its own for
// each would cost an allocation a row.
struct TStepSplice {
    std::size_t Front = 0;
    std::size_t Back = 0;
    std::size_t BeforeAt = 0;
    std::size_t BeforeCount = 0;
    std::size_t AfterAt = 0;
    std::size_t AfterCount = 0;
    bool Empty() const { return BeforeCount == 0 && AfterCount == 0; }
};

// What one command changed, kept so that it can be taken back and done again exactly.
//
// Records are kept by identity: a record a command took out of the table stays in its pool
// slot, and taking the command back puts that same record back, so undo and redo never take a
// slot. A step holds only what changed: the texts and records a property command touched, or
// for a structural command the part of each row between what stayed in front and behind.
class TTableStep {
public:
    TTableCommand Command() const { return FCommand; }
    bool Empty() const;
    // The bytes the step keeps, roughly: what the history's bound counts.
    std::size_t Cost() const;
    // How listeners hear an undo or a redo of the step.
    TChangeKind Kind() const;
    TGridRect Area() const;

    // The table must be as the step left it (Undo) or found it (Redo).
    void Undo(TTableParts table) const;
    void Redo(TTableParts table) const;
    const TViewPoint& Before() const { return FBefore; }
    const TViewPoint& After() const { return FAfter; }

private:
    friend class TStepRecorder;

    struct TTextChange {
        int Col;
        int Row;
        std::string Before;
        std::string After;
    };
    struct TRecordChange {
        TTableCell* Record;
        TTableCell Before;
        TTableCell After;
    };
    struct TRoleChange {
        TTableRow* Row;
        TRowKind KindBefore;
        std::string NameBefore;
        TRowKind KindAfter;
        std::string NameAfter;
        bool NewGroupBefore;
        bool NewGroupAfter;
    };
    struct TRowSplice {
        TTableRow* Row;
        std::size_t At = 0;  // the row's place while the table keeps its rows
        TStepSplice Cells;
        TStepSplice Texts;       // grid texts, fixed column included
    };
    struct TLayout {
        int ColCountBefore = 0;
        int ColCountAfter = 0;
        // Empty both when the table kept its rows (SameRows): only some rows' cells changed.
        std::vector<TTableRow*> RowsBefore;
        std::vector<TTableRow*> RowsAfter;
        std::vector<TRowSplice> Splices;
        std::vector<TTableCell*> CellPool;  // the splices' middles
        std::vector<std::string> TextPool;
        // Records that left or came into the table, with their values on each side.
        std::vector<std::pair<TTableCell*, TTableCell>> LeftRecords;
        std::vector<std::pair<TTableCell*, TTableCell>> CameRecords;
        bool SameRows = false;
    };

    void Apply(TTableParts table, bool redo) const;
    void ApplyLayout(TTableParts table, bool redo) const;

    TTableCommand FCommand = TTableCommand::tcLoad;
    TViewPoint FBefore;
    TViewPoint FAfter;
    std::vector<TTextChange> FTexts;  // only when the layout stayed
    std::vector<TRecordChange> FRecords;
    std::vector<TRoleChange> FRoles;
    std::optional<TLayout> FLayout;
};

// Watches one command: made before it runs, finished after it. A scope limits what is watched
// to the rows and columns a property command can touch (grid coordinates, the fixed column
// included when Left is 0); without one the whole table is watched. A structural command is
// watched through Parts(): it says what it is about to change, and only that is kept, so its
// step costs what it changes.
class TStepRecorder : private TChangeWatch {
public:
    TStepRecorder(TTableParts table, std::optional<TGridRect> scope);
    // For a structural command run on Parts().
    explicit TStepRecorder(TTableParts table);
    TStepRecorder(const TStepRecorder&) = delete;
    TStepRecorder& operator=(const TStepRecorder&) = delete;

    // The parts to run the command on.
    TTableParts Parts();
    TTableStep Finish(TTableCommand command);

private:
    enum class TMode : std::uint8_t { tmScoped, tmWhole, tmDeclared };
    // A row as it was, within a range of its cells (and the texts one column to the right of
    // them, the fixed column taken only with the whole row). The cells, their values and the
    // texts lie in the recorder's pools, so that shooting every row of a long table allocates
    // nothing a row.
    struct TRowShot {
        TTableRow* Row;
        TRowKind Kind;
        std::string ElementName;
        bool NewGroup;
        std::size_t Index = 0;  // the row's place in the table then
        std::size_t CellLo = 0;
        std::size_t CellCount = 0;  // the row's cells then
        std::size_t TextLo = 0;
        std::size_t TextCount = 0;  // the row's texts then
        std::size_t CellsAt = 0;    // in FShotCells and FShotValues
        std::size_t Cells = 0;
        std::size_t TextsAt = 0;  // in FShotTexts
        std::size_t Texts = 0;
    };

    // Adds the change of the shot row's role to the step, when it changed.
    static void AddRoleChange(TTableStep& step, const TRowShot& shot);
    void Expect(const TChangeScope& scope) override;
    TRowShot Shoot(int rowIndex, std::size_t lo, std::size_t hi, bool whole);
    std::span<TTableCell* const> CellsOf(const TRowShot& shot) const {
        return std::span<TTableCell* const>(FShotCells).subspan(shot.CellsAt, shot.Cells);
    }
    std::span<const TTableCell> ValuesOf(const TRowShot& shot) const {
        return std::span<const TTableCell>(FShotValues).subspan(shot.CellsAt, shot.Cells);
    }
    std::span<const std::string> TextsOf(const TRowShot& shot) const {
        return std::span<const std::string>(FShotTexts).subspan(shot.TextsAt, shot.Texts);
    }
    void FinishScoped(TTableStep& step) const;
    void FinishLayout(TTableStep& step) const;

    TTableParts FTable;
    TMode FMode;
    std::optional<TGridRect> FScope;
    TViewPoint FBefore;
    int FColCount;
    std::vector<TTableRow*> FRowList;
    // Whole table: every row; scoped: the rows of the scope; declared: the rows expected to
    // change, found by FShotOf.
    std::vector<TRowShot> FRows;
    std::vector<int> FShotOf;  // by row index: the row's shot in FRows, −1 for none
    std::vector<TTableCell*> FShotCells;
    std::vector<TTableCell> FShotValues;
    std::vector<std::string> FShotTexts;
};
