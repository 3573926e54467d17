/*
 * Tests TTableModel, the row and cell records kept beside a TGridData. It covers rebuilding rows
 * from the grid's size, growing rows and cells on demand, inserting cells and rows, and writing a
 * row's kind into grid column 0. It also covers range errors, the 20,000,000-cell ceiling, heap
 * cost per cell, and how a TTableCell owns its link and attributes. ModelFixture sizes the grid
 * one column and one row larger than the data before RebuildModel, so model row r corresponds to
 * grid row r + 1.
 */
#include "TableModel.h"

#include <gmock/gmock.h>
#include <malloc.h>
#include <gtest/gtest.h>

#include "Errors.h"
#include "GridData.h"
#include "TableDocument.h"

using ::testing::HasSubstr;

namespace {

// A model over a grid of the given data size, loaded the way the loader does it.
struct ModelFixture : ::testing::Test {
    TGridData grid;
    // Declared after grid so the grid exists when the model is built on it, since members are
    // initialised in declaration order.
    TTableModel model{grid};

    void Load(int dataCols, int dataRows) {
        grid.SetColCount(dataCols + 1);
        grid.SetRowCount(dataRows + 1);
        model.RebuildModel();
    }
};

}  // namespace

TEST_F(ModelFixture, RebuildGivesFreshTbodyRows) {
    Load(4, 3);
    ASSERT_GE(model.RowList().size(), 3u);
    for (int r = 0; r < 3; ++r) {
        const TTableRow& row = model.Row(r);
        EXPECT_EQ(row.Kind, TRowKind::rkTbody);
        ASSERT_EQ(row.Cells.size(), 4u);
        for (const TTableCell* cell : row.Cells) {
            EXPECT_FALSE(cell->Th);
            EXPECT_FALSE(cell->Em);
            EXPECT_TRUE(cell->Href().empty());
            EXPECT_TRUE(cell->Attributes().empty());
            EXPECT_EQ(cell->Cover, TCellCover::ccNone);
        }
        // A fresh tbody row leaves its caption in grid column 0 empty.
        EXPECT_EQ(grid.Cells(0, r + 1), "");
    }
    EXPECT_EQ(model.RowsUsed(), 3);
    // Three rows of four cells give 12 cells in use.
    EXPECT_EQ(model.CellsUsed(), 12);
}

TEST_F(ModelFixture, RebuildWithoutRestartPushesEarlierRowsBehind) {
    Load(2, 2);
    model.Row(0).Kind = TRowKind::rkThead;
    TTableRow* earlier = model.RowList()[0];
    // Without Restart the fresh rows go ahead of the old ones: two rows become four, and the thead
    // row that was first now sits at index 2 while index 0 is a new tbody row.
    model.RebuildModel();
    ASSERT_EQ(model.RowList().size(), 4u);
    EXPECT_EQ(model.Row(0).Kind, TRowKind::rkTbody);
    EXPECT_EQ(model.RowList()[2], earlier);
}

TEST_F(ModelFixture, EnsureCellCreatesMissingRowsWithEnoughCells) {
    Load(2, 2);  // ColCount 3
    // The first argument is the row and the second the cell within it: EnsureCell(5, 2) adds rows
    // 2 to 5, and EnsureCell(1, 6) widens row 1 to index 6 plus one, seven cells.
    EXPECT_TRUE(model.EnsureCell(5, 2));
    ASSERT_EQ(model.RowList().size(), 6u);
    for (int r = 2; r <= 5; ++r) {
        EXPECT_EQ(model.Row(r).Cells.size(), 3u) << r;  // Max(ColCount−1, 3)
    }
    EXPECT_TRUE(model.EnsureCell(1, 6));
    EXPECT_EQ(model.Row(1).Cells.size(), 7u);
}

TEST_F(ModelFixture, EnsureCellWithMinusOneEnsuresOnlyTheRow) {
    // Without Load the model has no rows; a cell index of -1 asks for no particular cell, so only
    // row 0 is added.
    EXPECT_TRUE(model.EnsureCell(0, -1));
    ASSERT_EQ(model.RowList().size(), 1u);
    EXPECT_EQ(model.Row(0).Cells.size(), 1u);  // ColCount−1 of the fresh 2 × 2 grid
}

TEST_F(ModelFixture, NewCellAtFrontShiftsTheOthersRight) {
    Load(3, 1);
    const std::vector<TTableCell*> before = model.Row(0).Cells;
    // Inserting at index 0 of row 0 moves the existing records one place right; the pointers
    // compare equal, so the records themselves are kept.
    model.NewCell(0, 0);
    const auto& after = model.Row(0).Cells;
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[1], before[0]);
    EXPECT_EQ(after[3], before[2]);
}

TEST_F(ModelFixture, NewRowInsideTheListEnsuresTheDisplacedRowFirst) {
    Load(1, 2);
    // NewRow(1, 3) inserts a three-cell row at index 1. The row it pushes to index 2 is first
    // brought up to three cells, while row 0 ahead of it keeps its one.
    model.NewRow(1, 3);
    ASSERT_EQ(model.RowList().size(), 3u);
    EXPECT_EQ(model.Row(1).Cells.size(), 3u);
    EXPECT_EQ(model.Row(2).Cells.size(), 3u);  // the row pushed back was topped up
    EXPECT_EQ(model.Row(0).Cells.size(), 1u);
}

TEST_F(ModelFixture, ShowRowKindWritesEveryCaption) {
    struct Case {
        TRowKind kind;
        const char* caption;
    };
    const Case cases[] = {{TRowKind::rkSummary, "@summary"}, {TRowKind::rkCaption, "caption"},
                          {TRowKind::rkThead, "thead"},      {TRowKind::rkTfoot, "tfoot"},
                          {TRowKind::rkTbody, ""},           {TRowKind::rkBlock, "p"}};
    Load(1, 1);
    model.Row(0).ElementName = "p";
    for (const Case& c : cases) {
        model.Row(0).Kind = c.kind;
        // ShowRowKind takes the grid row, 1 for model row 0, and writes the kind's caption into
        // column 0; a tbody row writes nothing, and a block row writes its ElementName.
        model.ShowRowKind(1);
        EXPECT_EQ(grid.Cells(0, 1), c.caption);
    }
    // A value outside the named kinds shows the ElementName, as rkBlock does.
    model.Row(0).Kind = static_cast<TRowKind>(9);
    model.ShowRowKind(1);
    EXPECT_EQ(grid.Cells(0, 1), "p");
}

TEST_F(ModelFixture, MissingRowsAndCellsRaiseTheListError) {
    Load(2, 1);
    try {
        (void)model.Row(4);
        FAIL() << "no exception";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "リストのインデックスが範囲を超えています (4)");
    }
    // Cell(0, 2) and ShowRowKind(3) both reach past the single row and throw the same error.
    EXPECT_THROW((void)model.Cell(0, 2), EListError);
    EXPECT_THROW(model.ShowRowKind(3), EListError);
}

TEST_F(ModelFixture, CoveredCellKeepsItsProperties) {
    Load(2, 1);
    TTableCell& cell = model.Cell(0, 1);
    cell.Th = true;
    cell.Em = true;
    cell.SetHref("https://example.org/");
    cell.SetAttributes({"class=x"});
    cell.Cover = TCellCover::ccLeft;
    // Covering a cell and uncovering it again must leave its header flag, emphasis, link and
    // attributes untouched.
    cell.Cover = TCellCover::ccNone;
    EXPECT_TRUE(cell.Th);
    EXPECT_TRUE(cell.Em);
    EXPECT_EQ(cell.Href(), "https://example.org/");
    EXPECT_EQ(cell.Attributes(), std::vector<std::string>{"class=x"});
}

TEST_F(ModelFixture, RowsHaveNoLimitOfTheirOwn) {
    // 301 rows: one past 300, which no row pool limits.
    Load(1, 301);
    EXPECT_EQ(model.RowsUsed(), 301);
    model.NewRow(0, 1);
    EXPECT_EQ(model.RowList().size(), 302u);
    // EnsureCell(0, 1'000'000) widens row 0 to 1,000,001 cells, so cells have no fixed limit
    // either.
    EXPECT_TRUE(model.EnsureCell(0, 1'000'000));
    EXPECT_EQ(model.Row(0).Cells.size(), 1'000'001u);
}

TEST(TableModelCeiling, RefusesMoreCellsThanTheCeiling) {
    struct TCase {
        const char* name;
        long long rows;
        long long cols;
        bool fits;
    };
    // Fits tests rows × cols against 20,000,000 without overflowing. 4,000 × 5,000 is exactly the
    // ceiling and fits, 4,001 × 5,000 is 20,005,000 and does not, and 2^40 × 2^40 would overflow
    // 64 bits and is refused.
    const TCase cases[] = {
        {"one column to the ceiling", 20'000'000, 1, true},
        {"one row to the ceiling", 1, 20'000'000, true},
        {"a rectangle to the ceiling", 4'000, 5'000, true},
        {"one row past the ceiling", 4'001, 5'000, false},
        {"one cell past the ceiling", 20'000'001, 1, false},
        {"counts whose product overflows", 1LL << 40, 1LL << 40, false},
        {"nothing counts as one cell", 0, 0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TTableModel::Fits(c.rows, c.cols), c.fits);
        if (c.fits) {
            // CheckCapacity throws ETableTooLarge exactly when Fits is false, with a message
            // naming both counts and the ceiling.
            EXPECT_NO_THROW(TTableModel::CheckCapacity(c.rows, c.cols));
            continue;
        }
        try {
            TTableModel::CheckCapacity(c.rows, c.cols);
            ADD_FAILURE() << "no exception";
        } catch (const ETableTooLarge& e) {
            EXPECT_THAT(e.what(), HasSubstr("表が大きすぎるため読み込めません（少なくとも " +
                                            std::to_string(c.rows) + " 行 × " +
                                            std::to_string(c.cols) + " 列）"));
            EXPECT_THAT(e.what(), HasSubstr("20,000,000 個"));
        }
    }
}

TEST_F(ModelFixture, RestartEmptiesListAndPools) {
    Load(3, 3);
    // Restart drops every row, and the row and cell counts in use return to zero.
    model.Restart();
    EXPECT_TRUE(model.RowList().empty());
    EXPECT_EQ(model.RowsUsed(), 0);
    EXPECT_EQ(model.CellsUsed(), 0);
}

// A loaded table costs at most 64 bytes a cell on the heap beyond its texts, grid and model
// together: a table of a million cells is then some 64 MB. Narrow tables weigh the cost of
// each row most. The heap is read from the allocator; a sanitizer's allocator does not tell it.
TEST(TableMemory, ALoadedTableCostsAtMost64BytesACellBeyondItsTexts) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
#else
    const struct {
        int rows;
        int cols;
    } shapes[] = {{20'000, 20}, {40'000, 10}};
    for (const auto& shape : shapes) {
        // The source lines are built before the heap is measured, so their own memory falls
        // outside the difference.
        std::vector<std::string> lines;
        lines.reserve(shape.rows);
        for (int r = 0; r < shape.rows; ++r) {
            std::string line;
            for (int c = 0; c < shape.cols; ++c) {
                line += c > 0 ? "," : "";
                // Short texts as most tables hold, and now and then one past the string's room.
                line += (r + c) % 7 == 0 ? "東京都千代田区丸の内一丁目" : std::to_string(r * c);
            }
            lines.push_back(std::move(line));
        }
        // mallinfo2().uordblks is the bytes glibc's allocator has handed out and not yet freed;
        // its rise across LoadTableText is what the loaded table holds.
        const auto heapInUse = [] { return static_cast<long long>(mallinfo2().uordblks); };
        const long long before = heapInUse();
        TTableDocument table;
        table.LoadTableText(lines, TDelimiterKind::dkComma);
        const long long held = heapInUse() - before;
        // Summing every cell's string size from row 1 removes the characters themselves. Each
        // shape has 400,000 cells, so the limit allows some 25.6 MB beyond the texts.
        long long texts = 0;
        for (int r = 1; r < table.Grid().RowCount(); ++r) {
            for (const std::string& text : table.Grid().RowTexts(r)) {
                texts += static_cast<long long>(text.size());
            }
        }
        ASSERT_EQ(table.Grid().RowCount() - 1, shape.rows);
        EXPECT_LE(static_cast<double>(held - texts) / (shape.rows * shape.cols), 64.0)
            << shape.rows << " x " << shape.cols;
    }
#endif
}

// A record keeps its link and attributes apart from itself; copies must still be copies, a move
// must leave nothing shared behind, and a slot given back must come to the next record empty.
TEST(TableCellRecord, LinksAndAttributesBelongToOneRecordEach) {
    std::vector<TTableCell> cells(3);
    cells[0].SetHref("a.html");
    cells[0].EditAttributes() = {"class=x"};
    // Copy assignment gives cells[1] its own link and attributes, so changing its link leaves
    // cells[0] as it was.
    cells[1] = cells[0];
    cells[1].SetHref("b.html");
    EXPECT_EQ(cells[0].Href(), "a.html");
    EXPECT_EQ(cells[1].Attributes(), std::vector<std::string>{"class=x"});

    // After the move the moved-from record has an empty link, and setting one on it does not reach
    // the moved-to record.
    TTableCell moved(std::move(cells[1]));
    EXPECT_EQ(moved.Href(), "b.html");
    EXPECT_TRUE(cells[1].Href().empty());  // NOLINT(bugprone-use-after-move): moved-from is fresh
    cells[1].SetHref("c.html");
    EXPECT_EQ(moved.Href(), "b.html");

    moved = cells[0];
    // Clearing the copy's attributes and link must not touch cells[0], from which they were
    // copied.
    moved.SetAttributes({});
    moved.SetHref("");
    EXPECT_EQ(cells[0].Attributes(), std::vector<std::string>{"class=x"});
    // Cleared and dropped, the record's slot goes to the next record that takes one, empty.
    cells.emplace_back().SetHref("d.html");
    EXPECT_TRUE(cells.back().Attributes().empty());
    EXPECT_TRUE(moved.Href().empty() && moved.Attributes().empty());

    // Many records, each given and taken back in turn, keep their own values.
    std::vector<TTableCell> many(5'000);
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i].SetHref(std::to_string(i));
    }
    for (std::size_t i = 0; i < many.size(); i += 2) {
        // Every even record is reset to a fresh TTableCell and then given one attribute. The odd
        // ones must keep their own links with no attributes, so slots given back and taken again
        // carry no values across records.
        many[i] = TTableCell();
    }
    for (std::size_t i = 0; i < many.size(); i += 2) {
        many[i].EditAttributes().push_back("id=n" + std::to_string(i));
    }
    for (std::size_t i = 0; i < many.size(); ++i) {
        EXPECT_EQ(many[i].Href(), i % 2 ? std::to_string(i) : "") << i;
        EXPECT_EQ(many[i].Attributes().size(), i % 2 ? 0U : 1U) << i;
    }
}
