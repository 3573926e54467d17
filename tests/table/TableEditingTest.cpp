/*
 * Checks the editing commands against a loaded document: inserting and deleting rows, columns and
 * cells, and joining a cell onto the one to its left. The fixture tags each cell record with its
 * text as loaded, so a case can tell whether records moved with their texts or were made fresh,
 * and compares how many rows and cells the model reports used before and after. Further tests
 * follow row kinds, th flags and merges through the commands, check that the written rows cover
 * the grid exactly once, and that joins involving covered cells are refused with nothing changed.
 */
#include "TableEditing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "AttributeList.h"
#include "CellMerging.h"
#include "Errors.h"
#include "RowRoles.h"
#include "TableTestSupport.h"

namespace {

using TRows = std::vector<std::string>;

// A loaded table whose every cell record carries its original text as the attribute "was",
// so that each record can be followed as the commands move it; a fresh record has none.
struct EditingFixture : ::testing::Test {
    // Reused across the cases of a test; each Load replaces whatever the last case left.
    TTableDocument doc;

    // Each data cell is tagged on its own, through a one-cell rectangle, with its text as loaded;
    // row and column 0 are fixed and left out.
    void Load(const TRows& lines) {
        doc.LoadTableText(lines, TDelimiterKind::dkComma);
        for (int r = 1; r < doc.Grid().RowCount(); ++r) {
            for (int c = 1; c < doc.Grid().ColCount(); ++c) {
                doc.SetAttributeInCells({c, r, c, r}, "was", doc.Grid().Cells(c, r));
            }
        }
    }
    // Joins each row's tags with "|" in the same shape as the row texts, so "a||b" means the
    // record tagged a, a fresh record, then the record tagged b.
    TRows Records() const {
        TRows rows;
        for (int r = 1; r < doc.Grid().RowCount(); ++r) {
            std::string joined;
            for (int c = 1; c < doc.Grid().ColCount(); ++c) {
                joined += (c > 1 ? "|" : "") +
                          std::string(AttributeValue(FindCell(doc, c, r)->Attributes(), "was"));
            }
            rows.push_back(joined);
        }
        return rows;
    }
    const TTableCell& Cell(int col, int row) const { return *FindCell(doc, col, row); }
};

// One command on the 3 × 2 table a,b,c / d,e,f; rowSlots and cellSlots are how many more rows and
// cells the model reports used afterwards.
struct EditCase {
    const char* name;
    std::function<void(TTableDocument&)> command;
    TRows texts;
    TRows records;  // the original text of the record now at each position; empty if fresh
    int rowSlots;
    int cellSlots;
};

}  // namespace

TEST_F(EditingFixture, CommandsMoveTextsAndRecordsTogether) {
    // Inserting uses one row and one cell per column, or one cell per row; deleting leaves both
    // counts as they were. A new row or column goes before the one named, so InsertCol(3) puts the
    // fresh column between b and c. InsertCell pushes the row right and its last text falls off:
    // a|b|c becomes a||b.
    const EditCase cases[] = {
        {"InsertRowOnRow1",
         [](auto& d) { d.InsertRow(1); },
         {"||", "a|b|c", "d|e|f"},
         {"||", "a|b|c", "d|e|f"},
         1,
         3},
        {"InsertRowOnLastRow",
         [](auto& d) { d.InsertRow(2); },
         {"a|b|c", "||", "d|e|f"},
         {"a|b|c", "||", "d|e|f"},
         1,
         3},
        {"InsertColOnColumn1",
         [](auto& d) { d.InsertCol(1); },
         {"|a|b|c", "|d|e|f"},
         {"|a|b|c", "|d|e|f"},
         0,
         2},
        {"InsertColOnLastColumn",
         [](auto& d) { d.InsertCol(3); },
         {"a|b||c", "d|e||f"},
         {"a|b||c", "d|e||f"},
         0,
         2},
        {"DeleteRow1", [](auto& d) { d.DeleteRow(1); }, {"d|e|f"}, {"d|e|f"}, 0, 0},
        {"DeleteLastRow", [](auto& d) { d.DeleteRow(2); }, {"a|b|c"}, {"a|b|c"}, 0, 0},
        {"DeleteMiddleColumn",
         [](auto& d) { d.DeleteCol(2); },
         {"a|c", "d|f"},
         {"a|c", "d|f"},
         0,
         0},
        {"InsertCellInColumn2LosesTheLastText",
         [](auto& d) { d.InsertCell(2, 1); },
         {"a||b", "d|e|f"},
         {"a||b", "d|e|f"},
         0,
         1},
        {"InsertCellInTheLastColumnOnlyEmptiesIt",
         [](auto& d) { d.InsertCell(3, 2); },
         {"a|b|c", "d|e|"},
         {"a|b|c", "d|e|"},
         0,
         1},
        {"DeleteCellShiftsLeft",
         [](auto& d) { d.DeleteCell(1, 2); },
         {"a|b|c", "e|f|"},
         {"a|b|c", "e|f|"},
         0,
         1},
        {"DeleteCellInTheLastColumnOnlyEmptiesIt",
         [](auto& d) { d.DeleteCell(3, 1); },
         {"a|b|", "d|e|f"},
         {"a|b|", "d|e|f"},
         0,
         1},
        {"ConcatKeepsTheLeftRecord",
         [](auto& d) { d.ConcatCell(3, 1); },
         {"a|bc|", "d|e|f"},
         {"a|b|", "d|e|f"},
         0,
         1},
        {"ConcatInColumn1DoesNothing",
         [](auto& d) { d.ConcatCell(1, 2); },
         {"a|b|c", "d|e|f"},
         {"a|b|c", "d|e|f"},
         0,
         0},
        {"OutsideTheDataCellsDoesNothing",
         [](auto& d) {
             // None of these names a data cell: row 0 and column 0 are fixed, and column 4 and row
             // 3 lie past the 3 × 2 data, so nothing moves and no record is made.
             d.InsertRow(0);
             d.InsertCol(4);
             d.DeleteCell(0, 1);
             d.InsertCell(1, 3);
         },
         {"a|b|c", "d|e|f"},
         {"a|b|c", "d|e|f"},
         0,
         0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load({"a,b,c", "d,e,f"});
        // Taken after Load, so the differences count only what the command itself used.
        const int rowsUsed = doc.Model().RowsUsed();
        const int cellsUsed = doc.Model().CellsUsed();
        c.command(doc);
        EXPECT_EQ(AllRowTexts(doc), c.texts);
        EXPECT_TRUE(ModelCoversGrid(doc));
        EXPECT_EQ(Records(), c.records);
        EXPECT_EQ(doc.Model().RowsUsed() - rowsUsed, c.rowSlots);
        EXPECT_EQ(doc.Model().CellsUsed() - cellsUsed, c.cellSlots);
    }
}

// The joined text goes to the left cell, which keeps its record and em flag; the current cell gets
// a fresh record, so its th flag and even its tag are gone.
TEST_F(EditingFixture, ConcatAppendsWithoutSeparatorAndRenewsTheCurrentCell) {
    Load({"ab,cd"});
    doc.SetCellsTh({2, 1, 2, 1}, true);
    doc.SetCellsEm({1, 1, 1, 1}, true);
    doc.ConcatCell(2, 1);
    EXPECT_EQ(RowTexts(doc, 1), "abcd|");
    EXPECT_TRUE(Cell(1, 1).Em);
    EXPECT_FALSE(Cell(2, 1).Th);
    EXPECT_TRUE(Cell(2, 1).Attributes().empty());
}

// On a 1 × 1 table both deletes do nothing, keeping the 2 × 2 grid and the single record.
TEST_F(EditingFixture, LastRowOrColumnIsNeverDeleted) {
    Load({"a"});
    doc.DeleteRow(1);
    doc.DeleteCol(1);
    EXPECT_EQ(doc.Grid().RowCount(), 2);
    EXPECT_EQ(doc.Grid().ColCount(), 2);
    EXPECT_EQ(RowTexts(doc, 1), "a");
    EXPECT_EQ(doc.Model().RowList().size(), 1u);
}

// Row 1 gets a th rule and a thead kind, row 3 a block kind named p; column 0 shows each row's
// kind.
TEST_F(EditingFixture, RowRolesAndCaptionsTravelWithTheirRows) {
    Load({"h1,h2", "b1,b2", "f1,f2"});
    doc.ApplyTheadRule(1, 1, true);
    doc.ApplyRowKind(1, 1, TRowKind::rkThead);
    doc.ApplyRowKind(3, 3, TRowKind::rkBlock, "p");

    // The fresh row at 1 pushes the others down one: its record is tbody without th, while the
    // thead row, now row 2, keeps th and scope=col.
    doc.InsertRow(1);
    EXPECT_EQ(doc.Grid().Cells(0, 1), "");
    EXPECT_EQ(doc.Grid().Cells(0, 2), "thead");
    EXPECT_EQ(doc.Grid().Cells(0, 4), "p");
    EXPECT_EQ(doc.Model().Row(0).Kind, TRowKind::rkTbody);
    EXPECT_EQ(doc.Model().Row(1).Kind, TRowKind::rkThead);
    EXPECT_TRUE(Cell(1, 2).Th);
    EXPECT_EQ(AttributeValue(Cell(2, 2).Attributes(), "scope"), "col");
    EXPECT_FALSE(Cell(1, 1).Th);

    // The first delete takes the fresh row; the b row is then row 2, and deleting it leaves the
    // thead and p rows next to each other.
    doc.DeleteRow(1);
    doc.DeleteRow(2);
    EXPECT_EQ(AllRowTexts(doc), (TRows{"h1|h2", "f1|f2"}));
    EXPECT_EQ(doc.Grid().Cells(0, 1), "thead");
    EXPECT_EQ(doc.Grid().Cells(0, 2), "p");
    EXPECT_EQ(doc.Model().Row(1).Kind, TRowKind::rkBlock);
}

// The merge anchors at a with colspan 3 and rowspan 2; covered cells show an arrow in place of
// their text.
TEST_F(EditingFixture, SpansFollowColumnsAndRowsThroughTheMergedArea) {
    Load({"a,b,c,d", "e,f,g,h"});
    doc.MergeCells({1, 1, 3, 2});

    doc.DeleteCol(2);  // runs through the merged area: it narrows
    EXPECT_EQ(AllRowTexts(doc), (TRows{"a|→|d", "↓|→|h"}));
    EXPECT_EQ(AllRowCovers(doc), (TRows{".>.", "v>."}));
    EXPECT_EQ(AttributeValue(Cell(1, 1).Attributes(), "colspan"), "2");
    EXPECT_EQ(AttributeValue(Cell(1, 1).Attributes(), "rowspan"), "2");

    // The fresh column lands inside the span, so it is covered and colspan grows back to 3; the
    // row inserted at 2 likewise raises rowspan to 3.
    doc.InsertCol(2);  // a fresh column inside the span is covered
    EXPECT_EQ(AllRowCovers(doc), (TRows{".>>.", "v>>."}));
    doc.InsertRow(2);
    EXPECT_EQ(AllRowCovers(doc), (TRows{".>>.", "v>>.", "v>>."}));
    EXPECT_EQ(AttributeValue(Cell(1, 1).Attributes(), "colspan"), "3");
    EXPECT_EQ(AttributeValue(Cell(1, 1).Attributes(), "rowspan"), "3");
}

// On a document never loaded, InsertRow(1) ends with 2 columns and 3 rows and InsertCol(1) with 3
// and 2, while the others end at 2 × 2, fixed row and column included.
TEST(TableEditingBeforeLoad, EveryCommandCreatesWhatItNeeds) {
    struct Case {
        const char* name;
        std::function<void(TTableDocument&)> command;
        int colCount;
        int rowCount;
    };
    const Case cases[] = {
        {"InsertRow", [](auto& d) { d.InsertRow(1); }, 2, 3},
        {"InsertCol", [](auto& d) { d.InsertCol(1); }, 3, 2},
        {"DeleteRow", [](auto& d) { d.DeleteRow(1); }, 2, 2},
        {"DeleteCol", [](auto& d) { d.DeleteCol(1); }, 2, 2},
        {"InsertCell", [](auto& d) { d.InsertCell(1, 1); }, 2, 2},
        {"DeleteCell", [](auto& d) { d.DeleteCell(1, 1); }, 2, 2},
        {"Concat", [](auto& d) { d.ConcatCell(1, 1); }, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTableDocument doc;
        c.command(doc);
        EXPECT_EQ(doc.Grid().ColCount(), c.colCount);
        EXPECT_EQ(doc.Grid().RowCount(), c.rowCount);
        // Deleting and concatenating on the lone cell change nothing and need no records.
        if (!doc.Model().RowList().empty()) {
            EXPECT_TRUE(ModelCoversGrid(doc));
            // Where records exist there is one per data row.
            EXPECT_EQ(doc.Model().RowList().size(), static_cast<std::size_t>(c.rowCount - 1));
        }
    }
}

TEST_F(EditingFixture, CommandsGoOnPastTheOldCellPool) {
    // 297 rows × 3,367 columns: a million cells but one; the commands take the table past a
    // million, and nothing refuses them.
    TRows lines(297, std::string(3367, ','));
    lines[0] = "a,b,c" + std::string(3365, ',');
    lines[1] = "d,e,f" + std::string(3365, ',');
    doc.LoadTableText(lines, TDelimiterKind::dkComma);
    ASSERT_EQ(doc.Model().CellsUsed(), 297 * 3367);
    // The empty column goes between a and b, and the new row at 2 pushes d,e,f down to row 3.
    doc.InsertCol(2);
    doc.InsertRow(2);
    EXPECT_EQ(RowTexts(doc, 1).substr(0, 6), "a||b|c");
    EXPECT_EQ(RowTexts(doc, 3).substr(0, 6), "d||e|f");
    // InsertCell shifts row 3 right by one, and DeleteCell at the same place shifts it back.
    doc.InsertCell(1, 3);
    EXPECT_EQ(RowTexts(doc, 3).substr(0, 7), "|d||e|f");
    doc.DeleteCell(1, 3);
    EXPECT_EQ(RowTexts(doc, 3).substr(0, 6), "d||e|f");
    // Deleting the inserted row leaves 297 data rows plus the fixed one; the columns stay one more
    // than loaded.
    doc.DeleteRow(2);
    EXPECT_EQ(doc.Grid().RowCount(), 298);
    EXPECT_EQ(doc.Grid().ColCount(), 3369);
    EXPECT_TRUE(ModelCoversGrid(doc));
}

namespace {

// A cell that carries a colspan or rowspan attribute, at its grid position; the defaulted ==
// compares all four fields, so vectors of anchors compare with EXPECT_EQ.
struct TAnchor {
    int col;
    int row;
    std::string colspan;  // empty: no entry
    std::string rowspan;
    bool operator==(const TAnchor&) const = default;
};

// Google Test finds this through argument-dependent lookup, so failing comparisons print anchors
// as fields rather than raw bytes.
void PrintTo(const TAnchor& a, std::ostream* out) {
    *out << "(" << a.col << "," << a.row << " colspan=" << a.colspan << " rowspan=" << a.rowspan
         << ")";
}

// Scans data cells row by row, left to right, so anchors come in that order, as the expected lists
// are written.
std::vector<TAnchor> Anchors(const TTableDocument& doc) {
    std::vector<TAnchor> anchors;
    for (int r = 1; r < doc.Grid().RowCount(); ++r) {
        for (int c = 1; c < doc.Grid().ColCount(); ++c) {
            const TAttributeLines& lines = FindCell(doc, c, r)->Attributes();
            const std::string colspan(AttributeValue(lines, "colspan"));
            const std::string rowspan(AttributeValue(lines, "rowspan"));
            if (!colspan.empty() || !rowspan.empty()) {
                anchors.push_back({c, r, colspan, rowspan});
            }
        }
    }
    return anchors;
}

// The table as written: every cell not covered takes its colspan × rowspan; each grid position
// must be taken exactly once, or the written rows differ in width.
::testing::AssertionResult WrittenRowsOfOneWidth(const TTableDocument& doc) {
    // taken spans the whole grid so data positions index it directly; row and column 0 stay at
    // zero and are never checked.
    const TGridData& grid = doc.Grid();
    std::vector<std::vector<int>> taken(grid.RowCount(), std::vector<int>(grid.ColCount(), 0));
    for (int r = 1; r < grid.RowCount(); ++r) {
        for (int c = 1; c < grid.ColCount(); ++c) {
            const TTableCell& cell = *FindCell(doc, c, r);
            if (cell.Cover != TCellCover::ccNone) {
                continue;
            }
            const auto span = [&](std::string_view name) {
                const std::string_view value = AttributeValue(cell.Attributes(), name);
                // A missing attribute counts as a span of 1; a present one is read as a number.
                return value.empty() ? 1 : std::stoi(std::string(value));
            };
            for (int y = r; y < r + span("rowspan"); ++y) {
                for (int x = c; x < c + span("colspan"); ++x) {
                    // Checked before incrementing, so a span reaching past the grid reports a
                    // failure rather than indexing beyond taken.
                    if (y >= grid.RowCount() || x >= grid.ColCount()) {
                        return ::testing::AssertionFailure()
                               << "cell (" << c << "," << r << ") reaches past the table";
                    }
                    ++taken[y][x];
                }
            }
        }
    }
    // The block with colspan 3 and rowspan 2 at 2,2 takes the six positions of columns 2 to 4 and
    // rows 2 to 3; its covered cells are skipped, so each position counts once, like the rest of
    // the 4 × 4 table.
    for (int r = 1; r < grid.RowCount(); ++r) {
        for (int c = 1; c < grid.ColCount(); ++c) {
            if (taken[r][c] != 1) {
                return ::testing::AssertionFailure()
                       << "position (" << c << "," << r << ") taken " << taken[r][c] << " times";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Deleting a column inside a colspan="3" once left colspan="3" in a narrower table, and a row
// inserted inside a rowspan added an uncovered cell: the written rows differed in width.
TEST(SpansUnderStructuralCommands, MergedAreasStayWhole) {
    // A merge on the 4 × 4 table, one command, and the span attributes expected afterwards.
    struct SpanCase {
        const char* name;
        TGridRect merged;
        std::function<void(TTableDocument&)> command;
        std::vector<TAnchor> anchors;
    };
    const TGridRect block{2, 2, 4, 3};  // colspan 3, rowspan 2, anchored at b2
    const TGridRect strip{1, 1, 3, 1};  // colspan 3 in the first row
    // A span shrinks or grows by a line deleted or inserted inside it and moves whole when lines
    // go before it; deleting its anchor's row or column dissolves it, leaving no anchor, as do
    // cell shifts that cut across the two-row block. A rowspan falling to 1 loses its entry, so
    // DeleteRowInside leaves rowspan empty.
    const SpanCase cases[] = {
        {"DeleteColInside", block, [](auto& d) { d.DeleteCol(3); }, {{2, 2, "2", "2"}}},
        {"DeleteColOfTheAnchor", block, [](auto& d) { d.DeleteCol(2); }, {}},
        {"InsertColInside", block, [](auto& d) { d.InsertCol(3); }, {{2, 2, "4", "2"}}},
        {"InsertColBeforeTheAnchor", block, [](auto& d) { d.InsertCol(2); }, {{3, 2, "3", "2"}}},
        {"InsertRowInside", block, [](auto& d) { d.InsertRow(3); }, {{2, 2, "3", "3"}}},
        {"InsertRowOnTheAnchorRow", block, [](auto& d) { d.InsertRow(2); }, {{2, 3, "3", "2"}}},
        {"DeleteRowInside", block, [](auto& d) { d.DeleteRow(3); }, {{2, 2, "3", ""}}},
        {"DeleteRowOfTheAnchor", block, [](auto& d) { d.DeleteRow(2); }, {}},
        {"InsertCellShearingRows", block, [](auto& d) { d.InsertCell(3, 3); }, {}},
        {"DeleteCellShearingRows", block, [](auto& d) { d.DeleteCell(1, 2); }, {}},
        {"InsertCellInsideOneRow", strip, [](auto& d) { d.InsertCell(2, 1); }, {{1, 1, "4", ""}}},
        {"InsertCellBeforeOneRow",
         {2, 1, 3, 1},
         [](auto& d) { d.InsertCell(1, 1); },
         {{3, 1, "2", ""}}},
        {"DeleteCellInsideOneRow", strip, [](auto& d) { d.DeleteCell(3, 1); }, {{1, 1, "2", ""}}},
        {"DeleteCellOfTheAnchor", strip, [](auto& d) { d.DeleteCell(1, 1); }, {}},
        {"ConcatTheAnchor", {2, 1, 3, 1}, [](auto& d) { d.ConcatCell(2, 1); }, {}},
        {"UnrelatedRowBelow", block, [](auto& d) { d.DeleteRow(4); }, {{2, 2, "3", "2"}}},
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTableDocument doc;
        doc.LoadTableText({"a1,b1,c1,d1", "a2,b2,c2,d2", "a3,b3,c3,d3", "a4,b4,c4,d4"},
                          TDelimiterKind::dkComma);
        doc.MergeCells(c.merged);
        // The merge must already give rows of one width, so a failure after the command comes from
        // the command.
        ASSERT_TRUE(WrittenRowsOfOneWidth(doc));
        c.command(doc);
        EXPECT_TRUE(WrittenRowsOfOneWidth(doc));
        EXPECT_EQ(Anchors(doc), c.anchors);
        EXPECT_TRUE(ModelCoversGrid(doc));
        // Freed cells show no arrow; covered ones show theirs.
        for (int r = 1; r < doc.Grid().RowCount(); ++r) {
            for (int col = 1; col < doc.Grid().ColCount(); ++col) {
                const TCellCover cover = FindCell(doc, col, r)->Cover;
                const std::string& text = doc.Grid().Cells(col, r);
                // Checked for every data cell after each case, whether the span shrank, moved or
                // was dissolved.
                EXPECT_EQ(cover == TCellCover::ccNone, text != "→" && text != "↓")
                    << col << "," << r << " " << text;
            }
        }
    }
}

// Joining a covered cell appended its arrow to the text on its left, and joining onto a covered
// cell hid the joined text from the markup. Both are refused; nothing changes.
TEST(SpansUnderStructuralCommands, ConcatOnOrOntoACoveredCellIsRefused) {
    struct ConcatCase {
        const char* name;
        TGridRect merged;
        int col, row;
    };
    // In the first case 2,1 is itself covered by the strip; in the second the left cell 3,1 is the
    // strip's last covered cell; in the third the one-column merge down rows 1 and 2 covers 1,2,
    // left of 2,2.
    const ConcatCase cases[] = {
        {"TheCurrentCellIsCovered", {1, 1, 3, 1}, 2, 1},
        {"TheLeftCellIsCoveredFromTheLeft", {1, 1, 3, 1}, 4, 1},
        {"TheLeftCellIsCoveredFromAbove", {1, 1, 1, 2}, 2, 2},
    };
    for (const ConcatCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTableDocument doc;
        doc.LoadTableText({"a1,b1,c1,d1", "a2,b2,c2,d2"}, TDelimiterKind::dkComma);
        doc.MergeCells(c.merged);
        // Anchors and both row texts are saved so the refusal can be shown to change nothing.
        const std::vector<TAnchor> anchors = Anchors(doc);
        const std::string row1 = RowTexts(doc, 1), row2 = RowTexts(doc, 2);
        try {
            doc.ConcatCell(c.col, c.row);
            // ADD_FAILURE, unlike FAIL, does not return, so the loop goes on and the checks below
            // still run.
            ADD_FAILURE() << "not refused";
        } catch (const ECellCovered& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("「左のセルに続ける」を使えません"));
        }
        EXPECT_EQ(RowTexts(doc, 1), row1);
        EXPECT_EQ(RowTexts(doc, 2), row2);
        EXPECT_EQ(Anchors(doc), anchors);
    }
}
