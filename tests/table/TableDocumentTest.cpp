/*
 * Exercises the document that keeps a display grid, whose row 0 and column 0 are fixed, together
 * with a model of row and cell records. Loading delimited text sizes the grid to the data plus the
 * fixed row and column, replaces everything loaded or set before, and refuses oversized input
 * before touching the current table. Every command tells each listener once, with its command,
 * change kind and changed area, or tells nothing when it changes nothing. Grid and model must
 * agree after every step, which GridAndModelAgree checks and DataRow helps compare. Where a test
 * loads a starting table first, its recorders are added afterwards, so that load is never
 * recorded.
 */
#include "TableDocument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "Errors.h"

using ::testing::HasSubstr;

namespace {

// Grid and model agree: every data row has a record with at least ColCount−1 cells.
::testing::AssertionResult GridAndModelAgree(const TTableDocument& doc) {
    // Model row r stands for grid row r + 1 and record cells for grid columns from 1, so a 3 × 3
    // grid needs 2 records of at least 2 cells each; longer records still pass.
    const TGridData& grid = doc.Grid();
    const auto& rows = doc.Model().RowList();
    // The count is checked first because the loop below indexes rows[r] for every data row.
    if (static_cast<int>(rows.size()) < grid.RowCount() - 1) {
        return ::testing::AssertionFailure() << rows.size() << " rows for " << grid.RowCount();
    }
    for (int r = 0; r < grid.RowCount() - 1; ++r) {
        if (static_cast<int>(rows[r]->Cells.size()) < grid.ColCount() - 1) {
            return ::testing::AssertionFailure() << "row " << r << " is short";
        }
    }
    return ::testing::AssertionSuccess();
}

// Reads one grid row from column 1, leaving out the fixed column, so a grid of 3 columns gives 2
// texts.
std::vector<std::string> DataRow(const TGridData& grid, int row) {
    std::vector<std::string> texts;
    for (int c = 1; c < grid.ColCount(); ++c) {
        texts.push_back(grid.Cells(c, row));
    }
    return texts;
}

}  // namespace

// The blank and whitespace-only lines make no rows, so two data rows remain; the widest line sets
// 2 data columns, and the shorter line "c" is padded with an empty text. Both counts add the fixed
// row or column: 2 + 1 = 3.
TEST(TableDocument, LoadSizesGridAndBuildsModel) {
    TTableDocument doc;
    doc.LoadTableText({"a,b", "", "   ", "c"}, TDelimiterKind::dkComma);
    EXPECT_EQ(doc.Grid().RowCount(), 3);
    EXPECT_EQ(doc.Grid().ColCount(), 3);
    EXPECT_EQ(DataRow(doc.Grid(), 1), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(DataRow(doc.Grid(), 2), (std::vector<std::string>{"c", ""}));
    EXPECT_TRUE(GridAndModelAgree(doc));
    EXPECT_EQ(doc.Model().RowList().size(), 2u);
}

// With every line blank the table still keeps one empty data cell: a 2 × 2 grid and one record of
// one cell, in place of the earlier table of 3 columns.
TEST(TableDocument, LoadWithoutLinesLeavesOneEmptyCell) {
    TTableDocument doc;
    doc.LoadTableText({"a,b,c", "d"}, TDelimiterKind::dkComma);
    doc.LoadTableText({"", "  "}, TDelimiterKind::dkTab);
    EXPECT_EQ(doc.Grid().RowCount(), 2);
    EXPECT_EQ(doc.Grid().ColCount(), 2);
    EXPECT_EQ(doc.Grid().Cells(1, 1), "");
    ASSERT_EQ(doc.Model().RowList().size(), 1u);
    EXPECT_EQ(doc.Model().Row(0).Cells.size(), 1u);
}

// The first table had 5 columns, 3 rows, a th rule and a thead row; after loading "a,b" none of it
// remains, down to the row kind and the th flag of the single record.
TEST(TableDocument, SecondLoadKeepsNothingOfTheFirst) {
    TTableDocument doc;
    doc.LoadTableText({"1,2,3,4,5", "6,7,8,9,10", "11"}, TDelimiterKind::dkComma);
    doc.ApplyTheadRule(1, 1, true);
    doc.ApplyRowKind(1, 1, TRowKind::rkThead);
    doc.LoadTableText({"a,b"}, TDelimiterKind::dkComma);

    EXPECT_EQ(doc.Grid().ColCount(), 3);
    EXPECT_EQ(doc.Grid().RowCount(), 2);
    EXPECT_EQ(doc.Model().RowList().size(), 1u);
    EXPECT_EQ(doc.Model().Row(0).Kind, TRowKind::rkTbody);
    EXPECT_FALSE(doc.Model().Cell(0, 0).Th);
    // Grown again by commands, the grid shows nothing of the first table.
    for (int i = 0; i < 3; ++i) {
        doc.InsertCol(2);
    }
    doc.InsertRow(1);
    doc.InsertRow(1);
    // Three inserted columns and two inserted rows grow the grid to 6 × 4, exactly what this loop
    // covers, fixed row and column included.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 6; ++c) {
            const std::string& text = doc.Grid().Cells(c, r);
            EXPECT_TRUE(text.empty() || text == "a" || text == "b") << c << "," << r << " " << text;
        }
    }
}

// Each line is 99 commas and "x", so 100 fields; 1000 loads of 200 × 100 cells would total
// 20,000,000 records if loads added up, but the used counts match only the last table.
TEST(TableDocument, RepeatedLoadsNeverExhaustThePools) {
    TTableDocument doc;
    std::vector<std::string> lines(200, std::string(99, ',') + "x");  // 200 rows × 100 cells
    for (int i = 0; i < 1000; ++i) {
        doc.LoadTableText(lines, TDelimiterKind::dkComma);
    }
    EXPECT_EQ(doc.Model().RowsUsed(), 200);
    EXPECT_EQ(doc.Model().CellsUsed(), 20000);
    EXPECT_TRUE(GridAndModelAgree(doc));
}

// Each line becomes x, 3333 commas and y: 3334 fields, so the grid has 3334 + 1 columns and 301 +
// 1 rows, and the last field lands at column 3334, row 301; 301 × 3334 is 1,003,534 cells.
TEST(TableDocument, TablePastTheOldPoolsLoads) {
    TTableDocument doc;
    // 301 rows × 3,334 cells: past 300 rows and past a million cells, which no pool limits.
    std::vector<std::string> lines(301, std::string(3333, ','));
    for (auto& line : lines) {
        line.insert(0, "x");
        line.push_back('y');
    }
    doc.LoadTableText(lines, TDelimiterKind::dkComma);
    EXPECT_EQ(doc.Grid().RowCount(), 302);
    EXPECT_EQ(doc.Grid().ColCount(), 3335);
    EXPECT_EQ(doc.Grid().Cells(3334, 301), "y");
    EXPECT_TRUE(GridAndModelAgree(doc));
}

TEST(TableDocument, TooLargeTableIsRefusedWithTheOldTableIntact) {
    // Reading stops at the first row too many: a far larger file is never split whole first.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* reached;
    };
    // A first row of width fields, then rows of one field.
    const auto wideThenNarrow = [](int width, int rows) {
        std::vector<std::string> lines(rows, "a");
        lines.front() = std::string(width - 1, ',') + "a";
        return lines;
    };
    // 4000 × 5000 and 2000 × 10000 are both exactly 20,000,000, so each expected row count is the
    // first whose product with the width passes that figure; the second case is refused some
    // 98,000 lines before its last.
    const Case cases[] = {
        {"OneRowPastTheCeiling", wideThenNarrow(5'000, 4'001), "少なくとも 4001 行 × 5000 列"},
        {"FarPastTheCeiling", wideThenNarrow(10'000, 100'000), "少なくとも 2001 行 × 10000 列"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTableDocument doc;
        // A caption row kind is set so the checks after the refusal cover the model as well as the
        // grid texts and width.
        doc.LoadTableText({"keep,me"}, TDelimiterKind::dkComma);
        doc.ApplyRowKind(1, 1, TRowKind::rkCaption);
        try {
            doc.LoadTableText(c.lines, TDelimiterKind::dkComma);
            FAIL() << "no exception";
        } catch (const ETableTooLarge& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.reached));
            EXPECT_THAT(e.what(), HasSubstr("20,000,000"));
        }
        EXPECT_EQ(doc.Grid().Cells(1, 1), "keep");
        EXPECT_EQ(doc.Grid().ColCount(), 3);
        EXPECT_EQ(doc.Model().Row(0).Kind, TRowKind::rkCaption);
    }
}

namespace {

// Records every change a document tells.
struct TChangeRecorder : TTableListener {
    // Keeps a copy of each change, in the order told.
    std::vector<TTableChange> changes;
    void TableChanged(const TTableChange& change) override { changes.push_back(change); }
};

// One command run on the starting table of 4 columns and 3 rows, with the single change it must
// tell; the area is in grid coordinates, so data starts at 1.
struct DoorCase {
    const char* name;
    std::function<void(TTableDocument&)> command;
    TTableCommand expectedCommand;
    TChangeKind kind;
    TGridRect area;  // after the change
};

}  // namespace

// Nothing but the document's own commands may change the table.
static_assert(
    std::is_const_v<std::remove_reference_t<decltype(std::declval<TTableDocument&>().Grid())>>);
// remove_reference_t strips the reference so is_const_v sees the returned type itself; an accessor
// returning a non-const reference fails to compile here, as for Grid() above.
static_assert(
    std::is_const_v<std::remove_reference_t<decltype(std::declval<TTableDocument&>().Model())>>);

TEST(TableDocumentDoor, EveryCommandTellsEachListenerOnceWhatItChanged) {
    using K = TChangeKind;
    using C = TTableCommand;
    // Structural areas run from the command's position to the new last row or column: InsertRow(2)
    // gives rows 2 to 4, InsertCol(3) columns 3 to 5, DeleteRow(2) rows 2 to 2, and DeleteCol(4)
    // leaves column 3 as both ends. InsertCell and DeleteCell name the rest of their row from the
    // cell on.
    const DoorCase cases[] = {
        {"Load",
         [](auto& d) { d.LoadTableText({"x,y"}, TDelimiterKind::dkComma); },
         C::tcLoad,
         K::ckEverything,
         {1, 1, 2, 1}},
        {"InsertRow",
         [](auto& d) { d.InsertRow(2); },
         C::tcInsertRow,
         K::ckStructure,
         {1, 2, 4, 4}},
        {"InsertCol",
         [](auto& d) { d.InsertCol(3); },
         C::tcInsertCol,
         K::ckStructure,
         {3, 1, 5, 3}},
        {"DeleteRow",
         [](auto& d) { d.DeleteRow(2); },
         C::tcDeleteRow,
         K::ckStructure,
         {1, 2, 4, 2}},
        {"DeleteLastCol",
         [](auto& d) { d.DeleteCol(4); },
         C::tcDeleteCol,
         K::ckStructure,
         {3, 1, 3, 3}},
        {"InsertCell",
         [](auto& d) { d.InsertCell(2, 3); },
         C::tcInsertCell,
         K::ckCells,
         {2, 3, 4, 3}},
        {"DeleteCell",
         [](auto& d) { d.DeleteCell(1, 1); },
         C::tcDeleteCell,
         K::ckCells,
         {1, 1, 4, 1}},
        {"Concat", [](auto& d) { d.ConcatCell(3, 2); }, C::tcConcat, K::ckCells, {2, 2, 3, 2}},
        {"Merge",
         [](auto& d) {
             // Right 9 lies past the 4 columns, and the told area is clipped to column 4.
             d.MergeCells({2, 1, 9, 2});
         },
         C::tcMerge,
         K::ckCells,
         {2, 1, 4, 2}},
        {"Th",
         [](auto& d) {
             d.SetCellsTh({1, 1, 2, 2}, true);
         },
         C::tcTh,
         K::ckCells,
         {1, 1, 2, 2}},
        {"Em",
         [](auto& d) {
             d.SetCellsEm({3, 3, 3, 3}, true);
         },
         C::tcEm,
         K::ckCells,
         {3, 3, 3, 3}},
        {"Href",
         [](auto& d) {
             d.SetCellsHref({1, 2, 4, 2}, "h");
         },
         C::tcHref,
         K::ckCells,
         {1, 2, 4, 2}},
        {"AttributeList",
         [](auto& d) {
             // The single cell at 2,2 is named both as the rectangle and as the position.
             d.StoreCellAttributes({2, 2, 2, 2}, 2, 2, {"a=1"});
         },
         C::tcAttributes,
         K::ckCells,
         {2, 2, 2, 2}},
        {"SetAttribute",
         [](auto& d) {
             d.SetAttributeInCells({1, 1, 4, 3}, "class", "x");
         },
         C::tcSetAttribute,
         K::ckCells,
         {1, 1, 4, 3}},
        {"DeleteAttributes",
         [](auto& d) {
             d.DeleteAttributesInCells({1, 1, 1, 1}, {"class"});
         },
         C::tcDeleteAttributes,
         K::ckCells,
         {1, 1, 1, 1}},
        {"RowKind",
         [](auto& d) { d.ApplyRowKind(2, 3, TRowKind::rkTfoot); },
         C::tcRowKind,
         K::ckRows,
         {1, 2, 4, 3}},
        {"TheadRule",
         [](auto& d) { d.ApplyTheadRule(1, 1, true); },
         C::tcTheadRule,
         K::ckRows,
         {1, 1, 4, 1}},
        {"Text",
         [](auto& d) { d.SetCellText(4, 3, "typed"); },
         C::tcText,
         K::ckCells,
         {4, 3, 4, 3}},
        {"PourData",
         [](auto& d) {
             // PourData takes lines already split; the told area is the 2 × 2 extent of that data
             // from 1,1, and the kind is everything.
             d.PourData(SplitLines({"x,y", "z"}, TDelimiterKind::dkComma));
         },
         C::tcPourData,
         K::ckEverything,
         {1, 1, 2, 2}},
    };
    // Each case gets a fresh table so no earlier command shifts its areas; two recorders show that
    // every listener hears the change, not only the first one added.
    for (const DoorCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTableDocument doc;
        doc.LoadTableText({"a,b,c,d", "e,f,g,h", "i,j,k,l"}, TDelimiterKind::dkComma);
        TChangeRecorder first;
        TChangeRecorder second;
        doc.AddListener(first);
        doc.AddListener(second);
        c.command(doc);
        for (const TChangeRecorder* recorder : {&first, &second}) {
            ASSERT_EQ(recorder->changes.size(), 1u);
            const TTableChange& change = recorder->changes.front();
            EXPECT_EQ(change.Command, c.expectedCommand);
            EXPECT_EQ(change.Kind, c.kind);
            EXPECT_EQ(change.Area, c.area) << change.Area.Left << "," << change.Area.Top << " – "
                                           << change.Area.Right << "," << change.Area.Bottom;
        }
        // A command must leave every data row with a record at least as wide as the grid.
        EXPECT_TRUE(GridAndModelAgree(doc));
        doc.RemoveListener(second);
        doc.RemoveListener(first);
    }
}

// 2,2 is a covered cell of the 2 × 2 merge at 1,1; the unmerge names the whole merged area, not
// only the cell it was given.
TEST(TableDocumentDoor, UnmergeNamesTheWholeSpanFromAnyOfItsCells) {
    TTableDocument doc;
    doc.LoadTableText({"a,b,c", "d,e,f", "g,h,i"}, TDelimiterKind::dkComma);
    doc.MergeCells({1, 1, 2, 2});
    TChangeRecorder recorder;
    doc.AddListener(recorder);
    doc.UnmergeCells(2, 2);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes.front().Command, TTableCommand::tcUnmerge);
    EXPECT_EQ(recorder.changes.front().Area, (TGridRect{1, 1, 2, 2}));
    doc.RemoveListener(recorder);
}

TEST(TableDocumentDoor, CommandsThatChangeNothingTellNothing) {
    TTableDocument doc;
    doc.LoadTableText({"a,b"}, TDelimiterKind::dkComma);
    TChangeRecorder recorder;
    // Added after the load, so only the commands below could record anything.
    doc.AddListener(recorder);
    doc.DeleteRow(1);                                      // the only data row
    doc.ConcatCell(1, 1);                                  // nothing to the left
    doc.MergeCells({2, 1, 2, 1});                          // a single cell
    doc.SetCellText(1, 1, "a");                            // the same text
    doc.SetCellText(0, 1, "x");                            // a fixed cell is no table cell
    doc.StoreCellAttributes({1, 1, 2, 1}, 1, 1, {"a=1"});  // only for a single cell
    EXPECT_TRUE(recorder.changes.empty());
    doc.RemoveListener(recorder);
}

// The command is taken back whole, and the listeners hear that as a change of everything.
TEST(TableDocumentDoor, ACommandThatFailsHalfWayStillTellsItsChange) {
    TTableDocument doc;
    doc.LoadTableText({"a,b", "c,d"}, TDelimiterKind::dkComma);
    doc.MergeCells({1, 1, 2, 2});
    // The anchor of the merge gets these two attribute lines in place of its own, and unmerging it
    // then throws.
    doc.StoreCellAttributes({1, 1, 1, 1}, 1, 1, {"colspan=2", "rowspan=x"});
    TChangeRecorder recorder;
    doc.AddListener(recorder);
    // EXPECT_THROW with std::exception accepts any error derived from it, whichever type the
    // unmerge raises.
    EXPECT_THROW(doc.UnmergeCells(1, 1), std::exception);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes.front().Kind, TChangeKind::ckEverything);
    doc.RemoveListener(recorder);
}

// The source table mixes a block row with an element name, a th rule with a thead row, a merge and
// a link, so one round trip covers row kinds, element names, spans and hrefs together.
TEST(TableDocumentDoor, ContentLoadsBackToTheSameTable) {
    TTableDocument doc;
    doc.LoadTableText({"t", "a,b,c", "d,e,f"}, TDelimiterKind::dkComma);
    doc.ApplyRowKind(1, 1, TRowKind::rkBlock, "h2");
    doc.ApplyTheadRule(2, 2, true);
    doc.ApplyRowKind(2, 2, TRowKind::rkThead);
    doc.MergeCells({1, 3, 2, 3});
    doc.SetCellsHref({3, 3, 3, 3}, "x.html");
    const TTableContent content = doc.Content();

    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved" : "copied");
        TTableDocument copy;
        TChangeRecorder recorder;
        copy.AddListener(recorder);
        if (moved) {
            // TTableContent(content) makes a temporary, so the rvalue form of LoadContent is
            // chosen; the other branch passes the lvalue.
            copy.LoadContent(TTableContent(content));  // moved in, as the converter loads
        } else {
            copy.LoadContent(content);
        }
        ASSERT_EQ(recorder.changes.size(), 1u);
        EXPECT_EQ(recorder.changes.front().Kind, TChangeKind::ckEverything);
        EXPECT_TRUE(GridAndModelAgree(copy));
        // Starting at row 0 compares the fixed header row as well, and column 0 carries the
        // row-kind labels.
        for (int r = 0; r < doc.Grid().RowCount(); ++r) {
            EXPECT_EQ(DataRow(copy.Grid(), r), DataRow(doc.Grid(), r)) << r;
            EXPECT_EQ(copy.Grid().Cells(0, r), doc.Grid().Cells(0, r)) << r;
        }
        // Content taken back from the copy must match the first content record for record, cover
        // state included.
        const TTableContent again = copy.Content();
        ASSERT_EQ(again.Rows.size(), content.Rows.size());
        for (std::size_t r = 0; r < content.Rows.size(); ++r) {
            EXPECT_EQ(again.Rows[r].Kind, content.Rows[r].Kind);
            EXPECT_EQ(again.Rows[r].ElementName, content.Rows[r].ElementName);
            for (std::size_t c = 0; c < content.Rows[r].Cells.size(); ++c) {
                const TTableCell& a = again.Rows[r].Cells[c];
                const TTableCell& b = content.Rows[r].Cells[c];
                EXPECT_EQ(a.Attributes(), b.Attributes());
                EXPECT_EQ(a.Th, b.Th);
                EXPECT_EQ(a.Em, b.Em);
                EXPECT_EQ(a.Href(), b.Href());
                EXPECT_EQ(a.Cover, b.Cover);
            }
        }
        copy.RemoveListener(recorder);
    }
}
