// Taking steps back and doing them again: exact restoring of texts, records (by identity),
// roles, spans, the grid's size and the view, for every command and random sequences of them.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "CellMerging.h"
#include "Convert.h"
#include "DomException.h"
#include "Errors.h"
#include "MarkupOutput.h"
#include "RandomEditor.h"
#include "TableFiles.h"
#include "TableTestSupport.h"

namespace {

// Everything undo must give back, compared as values; records also by identity, since a
// restored deletion puts the very record back.
struct TTableState {
    // The document's content as plain values; SameState compares its row roles and each cell's
    // record field by field, while texts are checked through the grid instead.
    TTableContent Content;
    // Filled from grid row 0 up to RowCount, so the fixed row is taken as well.
    std::vector<std::vector<std::string>> Texts;  // fixed column included
    // Compared by address, so a restore that builds an equal but new record in place of the old
    // one fails as "other records".
    std::vector<const TTableRow*> Rows;
    std::vector<std::vector<const TTableCell*>> Cells;
    // The current cell, checked only when SameState is asked to; the random test checks it on its
    // own instead.
    TViewPoint View;
    // Empty when taken without markup; otherwise the writer's bytes, or the error text if writing
    // failed.
    std::string Markup;

    // Without markup for long tables, whose markup tells nothing the values do not.
    static TTableState Of(const TTableDocument& doc, bool withMarkup = true) {
        // Texts, Rows and Cells start empty and are filled below; Markup stays empty unless
        // withMarkup is set.
        TTableState state{doc.Content(), {}, {}, {}, TViewPoint::Of(doc.Grid()), {}};
        for (int r = 0; r < doc.Grid().RowCount(); ++r) {
            state.Texts.push_back(doc.Grid().RowTexts(r));
        }
        for (const TTableRow* row : doc.Model().RowList()) {
            state.Rows.push_back(row);
            state.Cells.emplace_back(row->Cells.begin(), row->Cells.end());
        }
        // A writer failure is kept as its message, so a table that cannot be written still
        // compares: before and after must then fail with the same text.
        try {
            if (withMarkup) {
                state.Markup = TMarkupWriter().MarkupBytes(doc, TOutputPreferences());
            }
        } catch (const EdomException& e) {
            state.Markup = e.what();
        }
        return state;
    }
};

// Compares the record fields a cell keeps besides its text (attributes, th, em, link, cover); the
// text is checked through the grid texts.
bool SameCell(const TTableCell& a, const TTableCell& b) {
    return a.Attributes() == b.Attributes() && a.Th == b.Th && a.Em == b.Em && a.Href() == b.Href() &&
           a.Cover == b.Cover;
}

::testing::AssertionResult SameState(const TTableState& expected, const TTableState& actual,
                                     bool view = true) {
    // Checks run from the whole to the parts, and the first difference found names the failure.
    if (actual.Markup != expected.Markup) {
        return ::testing::AssertionFailure() << "markup differs";
    }
    if (actual.Texts != expected.Texts) {
        return ::testing::AssertionFailure() << "grid texts differ";
    }
    // Pointer vectors: equal only when the very same row and cell records sit in the same order.
    if (actual.Rows != expected.Rows || actual.Cells != expected.Cells) {
        return ::testing::AssertionFailure() << "other records in the table";
    }
    const auto& a = actual.Content.Rows;
    const auto& e = expected.Content.Rows;
    // Column count and row count must agree before rows are compared pair by pair below.
    if (actual.Content.ColCount != expected.Content.ColCount || a.size() != e.size()) {
        return ::testing::AssertionFailure() << "size differs";
    }
    for (std::size_t r = 0; r < a.size(); ++r) {
        if (a[r].Kind != e[r].Kind || a[r].ElementName != e[r].ElementName ||
            a[r].NewGroup != e[r].NewGroup) {
            // Rows are reported from 1.
            return ::testing::AssertionFailure() << "role of row " << r + 1 << " differs";
        }
        for (std::size_t c = 0; c < a[r].Cells.size(); ++c) {
            if (!SameCell(a[r].Cells[c], e[r].Cells[c])) {
                return ::testing::AssertionFailure()
                       << "record of cell (" << c + 1 << ", " << r + 1 << ") differs";
            }
        }
    }
    // Without the view, a state matches whatever the current cell is.
    if (!view) {
        return ::testing::AssertionSuccess();
    }
    if (actual.View != expected.View) {
        return ::testing::AssertionFailure()
               << "current cell (" << actual.View.Col << ", " << actual.View.Row << ") instead of ("
               << expected.View.Col << ", " << expected.View.Row << ")";
    }
    return ::testing::AssertionSuccess();
}

// The history as the window keeps it: each user action's steps together.
class THistory : public TStepSink {
public:
    // The history hears every step the document takes while it lives; the destructor unregisters
    // it so the document keeps no pointer to it after it is gone.
    explicit THistory(TTableDocument& doc) : FDoc(doc) { FDoc.SetStepSink(this); }
    ~THistory() override { FDoc.SetStepSink(nullptr); }

    // Steps gather in FOpen until Close ends the action.
    void StepTaken(TTableStep step) override { FOpen.push_back(std::move(step)); }
    // Loading a new table empties undo, redo and any open steps.
    void TableReplaced() override { Clear(); }
    // Ends one action; false when it changed nothing.
    bool Close() {
        if (FOpen.empty()) {
            return false;
        }
        // Closing after undos drops the actions that could have been redone. With 3 actions and 1
        // undone, FDone is 2: the third is cut off, the new one takes its place and FDone becomes
        // 3.
        FActions.resize(FDone);
        FActions.push_back(std::move(FOpen));
        FOpen.clear();
        ++FDone;
        return true;
    }
    void Clear() {
        FActions.clear();
        FOpen.clear();
        FDone = 0;
    }
    // Steps are taken back last first, so each is undone on the table it left behind.
    bool Undo() {
        if (FDone == 0) {
            return false;
        }
        const auto& steps = FActions[--FDone];
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            FDoc.Undo(*step);
        }
        return true;
    }
    // Steps are done again in the order they were first taken.
    bool Redo() {
        if (FDone == FActions.size()) {
            return false;
        }
        for (const TTableStep& step : FActions[FDone++]) {
            FDoc.Redo(step);
        }
        return true;
    }
    std::size_t Done() const { return FDone; }
    // Needs at least one closed action.
    const std::vector<TTableStep>& Last() const { return FActions.back(); }

private:
    TTableDocument& FDoc;
    // One entry per closed action, each holding that action's steps in order.
    std::vector<std::vector<TTableStep>> FActions;
    std::vector<TTableStep> FOpen;
    // Actions before this index are done and can be undone; those from it on can be redone.
    std::size_t FDone = 0;
};

// A small table with a bit of everything: a caption, a head row, a merge, a link, attributes.
void MarkedUp(TTableDocument& doc) {
    // The commands in the tests below aim at these rows, the merge, the link and the attributes
    // set up here, so changing this setup changes what each case meets.
    doc.LoadTableText({"表", "a,b,c,d", "1,2,3,4", "5,6,7,8", "合計,,,x"}, TDelimiterKind::dkComma);
    doc.ApplyRowKind(1, 1, TRowKind::rkCaption);
    doc.ApplyTheadRule(2, 2, true);
    doc.ApplyRowKind(2, 2, TRowKind::rkThead);
    doc.ApplyRowKind(5, 5, TRowKind::rkTfoot);
    doc.MergeCells({2, 3, 3, 4});
    doc.SetCellsHref({4, 3, 4, 3}, "a.html");
    doc.SetCellsEm({1, 4, 1, 4}, true);
    SetCellAttributes(doc, 4, 4, {"class=num", "title=t"});
    doc.ViewState().SelectRange(1, 3, 2, 4);
}

}  // namespace

// For each command on a fresh copy of the small table: undo gives back the state before, redo the
// state after, and a second undo the state before again.
TEST(TableHistory, EveryCommandUndoesAndRedoesExactly) {
    struct TCase {
        const char* name;
        std::function<void(TTableDocument&)> command;
    };
    const TCase cases[] = {
        {"insert row in a merge", [](TTableDocument& d) { d.InsertRow(4); }},
        {"insert column in a merge", [](TTableDocument& d) { d.InsertCol(3); }},
        {"delete row of an anchor", [](TTableDocument& d) { d.DeleteRow(3); }},
        {"delete column of an anchor", [](TTableDocument& d) { d.DeleteCol(2); }},
        {"delete the caption row", [](TTableDocument& d) { d.DeleteRow(1); }},
        {"delete the last column", [](TTableDocument& d) { d.DeleteCol(4); }},
        {"insert cell", [](TTableDocument& d) { d.InsertCell(1, 3); }},
        {"delete cell", [](TTableDocument& d) { d.DeleteCell(4, 3); }},
        {"concat an anchor", [](TTableDocument& d) { d.ConcatCell(2, 3); }},
        {"merge over a merge",
         [](TTableDocument& d) {
             d.MergeCells({1, 3, 4, 5});
         }},
        {"unmerge", [](TTableDocument& d) { d.UnmergeCells(3, 4); }},
        {"th",
         [](TTableDocument& d) {
             d.SetCellsTh({1, 3, 4, 5}, true);
         }},
        {"em off",
         [](TTableDocument& d) {
             d.SetCellsEm({1, 1, 4, 5}, false);
         }},
        {"href",
         [](TTableDocument& d) {
             d.SetCellsHref({1, 5, 2, 5}, "b.html");
         }},
        {"attribute list", [](TTableDocument& d) { SetCellAttributes(d, 4, 4, {"id=x"}); }},
        {"set attribute",
         [](TTableDocument& d) {
             d.SetAttributeInCells({1, 2, 4, 3}, "class", "k");
         }},
        {"delete attributes",
         [](TTableDocument& d) {
             d.DeleteAttributesInCells({1, 1, 4, 5}, {"class", "scope"});
         }},
        {"row kind", [](TTableDocument& d) { d.ApplyRowKind(3, 5, TRowKind::rkBlock, "p"); }},
        {"thead rule", [](TTableDocument& d) { d.ApplyTheadRule(3, 4, false); }},
        {"new row group", [](TTableDocument& d) { d.SetRowsNewGroup(2, 4, true); }},
        {"typed text", [](TTableDocument& d) { d.SetCellText(2, 3, "新しい\tテキスト"); }},
        {"more data poured in",
         [](TTableDocument& d) {
             d.PourData(
                 SplitTableData({"1,2,3,4,5", "6", "7", "8", "9", "10"}, TDelimiterKind::dkComma));
         }},
        {"less data poured in",
         [](TTableDocument& d) { d.PourData(SplitTableData({"x,y"}, TDelimiterKind::dkComma)); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTableDocument doc;
        MarkedUp(doc);
        // Made after the setup, so the setup is not part of the history and the first undo takes
        // back only the command.
        THistory history(doc);
        const TTableState before = TTableState::Of(doc);
        c.command(doc);
        // Close is false when no step was taken; such a case would test nothing.
        ASSERT_TRUE(history.Close()) << "the command changed nothing";
        const TTableState after = TTableState::Of(doc);
        // Slot counts right after the command; undo and redo must reuse records rather than take
        // new ones.
        const int cellsUsed = doc.Model().CellsUsed();
        const int rowsUsed = doc.Model().RowsUsed();

        ASSERT_TRUE(history.Undo());
        EXPECT_TRUE(SameState(before, TTableState::Of(doc)));
        EXPECT_TRUE(ModelCoversGrid(doc));
        ASSERT_TRUE(history.Redo());
        EXPECT_TRUE(SameState(after, TTableState::Of(doc)));
        // A second undo proves that redo left the step able to be taken back again.
        ASSERT_TRUE(history.Undo());
        EXPECT_TRUE(SameState(before, TTableState::Of(doc)));
        // Taking back and doing again never takes a slot.
        EXPECT_EQ(doc.Model().CellsUsed(), cellsUsed);
        EXPECT_EQ(doc.Model().RowsUsed(), rowsUsed);
    }
}

// The recorder is added only after the command, so it hears just the undo and the redo, each
// reported as the deleting command with everything changed.
TEST(TableHistory, ListenersHearUndoAndRedoAsTheStepsCommand) {
    TTableDocument doc;
    MarkedUp(doc);
    THistory history(doc);
    doc.DeleteCol(2);
    history.Close();
    struct TRecorder : TTableListener {
        std::vector<TTableChange> changes;
        void TableChanged(const TTableChange& change) override { changes.push_back(change); }
    } recorder;
    doc.AddListener(recorder);
    history.Undo();
    history.Redo();
    doc.RemoveListener(recorder);
    // One change per history move.
    ASSERT_EQ(recorder.changes.size(), 2u);
    for (const TTableChange& change : recorder.changes) {
        EXPECT_EQ(change.Command, TTableCommand::tcDeleteCol);
        EXPECT_EQ(change.Kind, TChangeKind::ckEverything);
    }
}

// Any prefix of undos and redos after any sequence of commands gives the table of the matching
// point in the sequence.
TEST(TableHistory, RandomSequencesUndoAndRedoToTheMatchingPoint) {
    // The editor and the chooser share the seed, so a failing seed replays the same sequence.
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TTableDocument doc;
        MarkedUp(doc);
        THistory history(doc);
        TRandomEditor editor(seed);
        std::mt19937 random(seed);
        // Both bounds are included.
        const auto between = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        // points[i]: the table after i actions of the present history; the view is the one of
        // the moment action i+1 was given (what undo restores) and the one right after action i
        // (what redo restores).
        std::vector<TTableState> points{TTableState::Of(doc)};
        std::vector<TViewPoint> viewsBefore{TViewPoint::Of(doc.Grid())};
        std::vector<TViewPoint> viewsAfter{TViewPoint::Of(doc.Grid())};
        // Compares the table at the history's present point with the recorded one, the view apart:
        // after an undo it must be the view from before that action, after a redo the one right
        // after it.
        const auto atPoint = [&](bool undone) {
            const std::size_t i = history.Done();
            const TTableState now = TTableState::Of(doc);
            const TViewPoint& view = undone ? viewsBefore[i] : viewsAfter[i];
            return SameState(points[i], now, false) && now.View == view;
        };
        std::string trail;
        for (int action = 0; action < 120; ++action) {
            // Choices 0 and 1 undo (two in ten), 2 redoes (one in ten), 3 to 9 give a command.
            const int choice = between(0, 9);
            if (choice < 2) {
                trail += "undo; ";
                if (history.Undo()) {
                    ASSERT_TRUE(atPoint(true)) << trail;
                }
                continue;
            }
            if (choice < 3) {
                trail += "redo; ";
                if (history.Redo()) {
                    ASSERT_TRUE(atPoint(false)) << trail;
                }
                continue;
            }
            const TGridData& grid = doc.Grid();
            // Corners are drawn from 1 up to one less than the counts, so the selection never
            // starts in the fixed row or column.
            doc.ViewState().SelectRange(
                between(1, grid.ColCount() - 1), between(1, grid.RowCount() - 1),
                between(1, grid.ColCount() - 1), between(1, grid.RowCount() - 1));
            const TViewPoint viewBefore = TViewPoint::Of(doc.Grid());
            std::string command;
            // The errors caught here are ones a random command may meet; the trail names them and
            // the run goes on, since Close then shows whether anything changed.
            try {
                command = editor.Step(doc);
            } catch (const EConvertError&) {
                command = "unmerge of a span that is not an integer";
            } catch (const ERangeError&) {
                command = "pool exhausted";
            } catch (const ECellCovered&) {
                command = "concat refused beside a merge";
            }
            trail += command + "; ";
            if (command == "load") {
                // A load starts a fresh history.
                history.Clear();
                points.assign(1, TTableState::Of(doc));
                viewsBefore.assign(1, TViewPoint::Of(doc.Grid()));
                viewsAfter.assign(1, TViewPoint::Of(doc.Grid()));
                continue;
            }
            // Trace with Done 2 before the action: Close makes it 3; points keep indices 0 to 2
            // and gain point 3; viewsBefore[2] becomes the view when this action was given, and
            // index 3 holds the present view until the next action overwrites it.
            if (history.Close()) {
                points.resize(history.Done());
                points.push_back(TTableState::Of(doc));
                viewsBefore.resize(history.Done());
                viewsBefore.back() = viewBefore;
                viewsBefore.push_back(TViewPoint::Of(doc.Grid()));
                viewsAfter.resize(history.Done());
                viewsAfter.push_back(TViewPoint::Of(doc.Grid()));
            }
            // Checked after every turn, not only after undo and redo.
            ASSERT_TRUE(ModelCoversGrid(doc)) << trail;
        }
        // All the way back and forth again.
        while (history.Undo()) {
            ASSERT_TRUE(atPoint(true)) << trail;
        }
        while (history.Redo()) {
            ASSERT_TRUE(atPoint(false)) << trail;
        }
    }
}

// Each case prepares a table, starts the history after that, and expects the command to throw,
// record no step and leave the state as it was.
TEST(TableHistory, AFailedCommandChangesNothing) {
    struct TCase {
        const char* name;
        std::function<void(TTableDocument&)> prepare;
        std::function<void(TTableDocument&)> command;
    };
    const TCase cases[] = {
        {"a paste that would take the table past the ceiling",
         [](TTableDocument& d) {
             // Two thousand rows of one cell each.
             d.LoadTableText(std::vector<std::string>(2'000, "a"), TDelimiterKind::dkComma);
             d.SetCellText(1, 5, "x");
         },
         [](TTableDocument& d) {
             // 2,000 rows of 10,001 cells.
             d.PasteTexts(1, 1,
                          SplitLines({std::string(10'000, ',') + "x"}, TDelimiterKind::dkComma));
         }},
        {"an unmerge that meets a span typed by hand half-way",
         [](TTableDocument& d) {
             MarkedUp(d);
             // A column span of 2 beside a row span that is not a number, so the unmerge fails
             // after it has begun.
             SetCellAttributes(d, 2, 3, {"colspan=2", "rowspan=x"});
         },
         [](TTableDocument& d) { d.UnmergeCells(2, 3); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTableDocument doc;
        c.prepare(doc);
        THistory history(doc);
        const TTableState before = TTableState::Of(doc);
        EXPECT_ANY_THROW(c.command(doc));
        // A thrown command must leave no open steps behind.
        EXPECT_FALSE(history.Close());
        EXPECT_TRUE(SameState(before, TTableState::Of(doc)));
    }
}

// The table has 300 rows of 1,000 cells (999 commas each); three small edits form one action, and
// each of its steps must cost under 2,000.
TEST(TableHistory, AStepCostsWhatItChanged) {
    TTableDocument doc;
    std::vector<std::string> lines(300, std::string(999, ','));
    doc.LoadTableText(lines, TDelimiterKind::dkComma);
    THistory history(doc);
    doc.SetCellsTh({3, 3, 4, 4}, true);
    doc.SetCellText(7, 7, "x");
    doc.ApplyRowKind(2, 2, TRowKind::rkThead);
    history.Close();
    for (const TTableStep& step : history.Last()) {
        EXPECT_LT(step.Cost(), 2'000u) << TableCommandCaption(step.Command());
    }
    // A column costs a cell per row, not a copy of the 300,000 cells.
    const int colCount = doc.Grid().ColCount();
    // 300 × 400 = 120,000, well under the 300,000 a copy of every cell would cost.
    doc.InsertCol(500);
    history.Close();
    EXPECT_LT(history.Last().front().Cost(), 300u * 400u);
    EXPECT_TRUE(history.Undo());
    // Undo gives back the column count from before the insert.
    EXPECT_EQ(doc.Grid().ColCount(), colCount);
}

// Each structural command on a long table keeps only what it changed, and its step still takes
// the table back exactly, records by identity, spans crossing the command included.
TEST(TableHistory, StructuralStepsOnALongTableRestoreExactly) {
    // A hundred thousand rows of three cells.
    constexpr int kRows = 100'000;
    TTableDocument doc;
    std::vector<std::string> lines;
    lines.reserve(kRows);
    for (int r = 1; r <= kRows; ++r) {
        // Row r reads "r", "br", "c", so every row's texts differ.
        lines.push_back(std::to_string(r) + ",b" + std::to_string(r) + ",c");
    }
    doc.LoadTableText(lines, TDelimiterKind::dkComma);
    // A span across the middle rows and columns, and a row with a role below it.
    doc.MergeCells({1, 49'999, 2, 50'002});
    doc.SetCellsTh({3, 50'000, 3, 50'000}, true);
    doc.ApplyRowKind(50'003, 50'003, TRowKind::rkThead);
    THistory history(doc);
    // Taken once: every case below ends with an undo, so each starts from this same table and is
    // compared with it.
    const TTableState before = TTableState::Of(doc, false);

    struct TCase {
        const char* name;
        std::function<void(TTableDocument&)> command;
    };
    const TCase cases[] = {
        {"insert a row inside the span", [](auto& d) { d.InsertRow(50'001); }},
        {"insert a row at the top", [](auto& d) { d.InsertRow(1); }},
        {"delete a row inside the span", [](auto& d) { d.DeleteRow(50'001); }},
        {"delete the span's first row", [](auto& d) { d.DeleteRow(49'999); }},
        {"insert a column inside the span", [](auto& d) { d.InsertCol(2); }},
        {"delete a column of the span", [](auto& d) { d.DeleteCol(1); }},
        {"insert a cell in a row of the span", [](auto& d) { d.InsertCell(2, 50'000); }},
        {"delete a cell", [](auto& d) { d.DeleteCell(1, 7); }},
        {"join a cell to its left", [](auto& d) { d.ConcatCell(3, 60'000); }},
        {"insert a row below the last", [](auto& d) { d.InsertRowBelow(kRows); }},
        {"insert a column right of the last", [](auto& d) { d.InsertColRight(3); }},
        {"paste past the table's edge",
         [](auto& d) {
             d.PasteTexts(2, kRows - 1, SplitLines({"x,y,z", "u,v,w,t"}, TDelimiterKind::dkComma));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.command(doc);
        // Closing after the earlier case's undo drops that case's redo, so the history holds one
        // action at a time.
        ASSERT_TRUE(history.Close());
        const TTableState after = TTableState::Of(doc, false);
        ASSERT_TRUE(history.Undo());
        EXPECT_TRUE(SameState(before, TTableState::Of(doc, false)));
        ASSERT_TRUE(history.Redo());
        EXPECT_TRUE(SameState(after, TTableState::Of(doc, false)));
        ASSERT_TRUE(history.Undo());
        EXPECT_TRUE(ModelCoversGrid(doc));
    }
    // After all cases, the table is still the one taken before them.
    EXPECT_TRUE(SameState(before, TTableState::Of(doc, false)));
}
