/*
 * Checks loading delimited text into a table document. The grid has row 0 and column 0 beside the
 * data, so a table of R lines and C cells gives RowCount R+1 and ColCount C+1, and the model keeps
 * one row record per data row. Each load replaces everything, records come from pools that
 * repeated loads must not exhaust, and a table over the limits is refused with the previous table
 * kept.
 */
#include "TableDocument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Errors.h"

using ::testing::HasSubstr;

namespace {

// Grid and model agree: every data row has a record with at least ColCount−1 cells.
::testing::AssertionResult GridAndModelAgree(const TTableDocument& doc) {
    const TGridData& grid = doc.Grid();
    const auto& rows = doc.Model().RowList();
    // Row and column 0 of the grid hold no data, which is why the counts are compared against
    // RowCount−1 and ColCount−1.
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

std::vector<std::string> DataRow(const TGridData& grid, int row) {
    std::vector<std::string> texts;
    for (int c = 1; c < grid.ColCount(); ++c) {
        texts.push_back(grid.Cells(c, row));
    }
    return texts;
}

}  // namespace

TEST(TableDocument, LoadSizesGridAndBuildsModel) {
    TTableDocument doc;
    // The empty and blank-only lines are dropped, so four lines give two data rows (RowCount 3),
    // and the short row "c" is padded with "" to the width of two.
    doc.LoadTableText({"a,b", "", "   ", "c"}, TDelimiterKind::dkComma);
    EXPECT_EQ(doc.Grid().RowCount(), 3);
    EXPECT_EQ(doc.Grid().ColCount(), 3);
    EXPECT_EQ(DataRow(doc.Grid(), 1), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(DataRow(doc.Grid(), 2), (std::vector<std::string>{"c", ""}));
    EXPECT_TRUE(GridAndModelAgree(doc));
    EXPECT_EQ(doc.Model().RowList().size(), 2u);
}

TEST(TableDocument, LoadWithoutLinesLeavesOneEmptyCell) {
    TTableDocument doc;
    doc.LoadTableText({"a,b,c", "d"}, TDelimiterKind::dkComma);
    // Only blank lines leave a 2×2 grid holding one empty data cell and one record with one cell;
    // nothing of the earlier three-column table stays.
    doc.LoadTableText({"", "  "}, TDelimiterKind::dkTab);
    EXPECT_EQ(doc.Grid().RowCount(), 2);
    EXPECT_EQ(doc.Grid().ColCount(), 2);
    EXPECT_EQ(doc.Grid().Cells(1, 1), "");
    ASSERT_EQ(doc.Model().RowList().size(), 1u);
    EXPECT_EQ(doc.Model().Row(0).Cells.size(), 1u);
}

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
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 6; ++c) {
            const std::string& text = doc.Grid().Cells(c, r);
            EXPECT_TRUE(text.empty() || text == "a" || text == "b") << c << "," << r << " " << text;
        }
    }
}

TEST(TableDocument, RepeatedLoadsNeverExhaustThePools) {
    TTableDocument doc;
    // 99 commas before "x" make 100 cells per line; the counts staying at 200 rows and 20,000
    // cells after 1,000 loads show that each load reuses the previous records.
    std::vector<std::string> lines(200, std::string(99, ',') + "x");  // 200 rows × 100 cells
    for (int i = 0; i < 1000; ++i) {
        doc.LoadTableText(lines, TDelimiterKind::dkComma);
    }
    EXPECT_EQ(doc.Model().RowsUsed(), 200);
    EXPECT_EQ(doc.Model().CellsUsed(), 20000);
    EXPECT_TRUE(GridAndModelAgree(doc));
}

TEST(TableDocument, TableAtTheLimitsLoads) {
    TTableDocument doc;
    // 3,332 commas give 3,333 cells per line, and 300 × 3,333 = 999,900 stays under the
    // 1,000,000-cell limit; the x and y keep the line from being blank.
    std::vector<std::string> lines(300, std::string(3332, ','));  // 300 rows × 3,333 cells
    for (auto& line : lines) {
        line.insert(0, "x");
        line.push_back('y');
    }
    doc.LoadTableText(lines, TDelimiterKind::dkComma);
    EXPECT_EQ(doc.Grid().RowCount(), 301);
    EXPECT_EQ(doc.Grid().ColCount(), 3334);
    EXPECT_TRUE(GridAndModelAgree(doc));
}

TEST(TableDocument, TooLargeTableIsRefusedWithTheOldTableIntact) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    // 301 lines exceed 300 rows; 500,001 commas give 500,002 cells per line, and two lines make
    // 1,000,004, over 1,000,000.
    const Case cases[] = {
        {"TooManyRows", std::vector<std::string>(301, "a")},
        {"TooManyCells", std::vector<std::string>(2, std::string(500'001, ','))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTableDocument doc;
        doc.LoadTableText({"keep,me"}, TDelimiterKind::dkComma);
        doc.ApplyRowKind(1, 1, TRowKind::rkCaption);
        try {
            doc.LoadTableText(c.lines, TDelimiterKind::dkComma);
            FAIL() << "no exception";
        } catch (const ETableTooLarge& e) {
            EXPECT_THAT(e.what(), HasSubstr("300 行"));
            EXPECT_THAT(e.what(), HasSubstr("1,000,000"));
        }
        EXPECT_EQ(doc.Grid().Cells(1, 1), "keep");
        EXPECT_EQ(doc.Grid().ColCount(), 3);
        EXPECT_EQ(doc.Model().Row(0).Kind, TRowKind::rkCaption);
    }
}
