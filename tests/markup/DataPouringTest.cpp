/*
 * Pours new comma-separated data into a finished table layout and checks that only cell texts
 * change, while the table grows or shrinks to the data's size. The fixture builds the layout once,
 * and each case restores it with `LoadContent` before pouring. `PourData` returns the texts that
 * landed on merge-covered cells as (row, column, text), and `CoveredTextMessage` turns them into
 * the user's message. Further tests cover refusal of oversized data, reading a CSV file, and the
 * content-level `PourData`, which only touches table rows.
 */
#include "DataPouring.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Errors.h"
#include "FileErrors.h"
#include "MarkupOutput.h"
#include "TableFiles.h"
#include "TableTestSupport.h"
#include "TestEnv.h"

using ::testing::HasSubstr;
using Lines = std::vector<std::string>;
using K = TRowKind;

namespace {

// A finished layout: a thead row of th cells, a tbody row and a tfoot row; a 2 × 2 span
// anchored at (2, 2) with a class before its span entries, an em and a link.
//   h1 | h2 | h3
//   a  | b  | →
//   d  | ↓  | →
struct PourFixture : ::testing::Test {
    // The layout every fixture test pours into; each test starts from the constructor's state.
    TTableDocument doc;
    PourFixture() {
        doc.LoadTableText({"h1,h2,h3", "a,b,c", "d,e,f"}, TDelimiterKind::dkComma);
        // Makes the first row's cells th; the later test expects this to leave `scope=col` on cell
        // (1, 1).
        doc.ApplyTheadRule(1, 1, true);
        doc.ApplyRowKind(1, 1, K::rkThead);
        doc.ApplyRowKind(3, 3, K::rkTfoot);
        // The class is set before `MergeCells`, so the anchor's attribute list reads "class=n"
        // first and the span entries after it.
        SetCellAttributes(doc, 2, 2, {"class=n"});
        // A 2 × 2 merge anchored at (2, 2); it covers the cells that hold c, e and f in the loaded
        // text.
        doc.MergeCells({2, 2, 3, 3});
        doc.SetCellsEm({1, 2, 1, 2}, true);
        doc.SetCellsHref({1, 3, 1, 3}, "x.html");
    }
    // Splits the lines as comma data, pours them into `doc` and returns what fell on covered
    // cells.
    std::vector<TCoveredText> Pour(const Lines& lines) {
        return doc.PourData(SplitTableData(lines, TDelimiterKind::dkComma));
    }
    // Reads one role per model row. The loop bound assumes the grid holds one row more than the
    // model; the roles test reads the first table row's role at grid row 1 of column 0.
    std::vector<K> Kinds() const {
        std::vector<K> kinds;
        for (int r = 0; r < doc.Grid().RowCount() - 1; ++r) {
            kinds.push_back(doc.Model().Row(r).Kind);
        }
        return kinds;
    }
    // Yields an empty list when no cell stands at (2, 2), so the no-data case can compare without
    // dereferencing null.
    TAttributeLines AnchorAttributes() const {
        const TTableCell* anchor = FindCell(doc, 2, 2);
        return anchor ? anchor->Attributes() : TAttributeLines{};
    }
};

}  // namespace

// Texts are joined with "|". In covers, "." marks an open cell, and ">" and "v" mark the cells
// drawn → and ↓ in the fixture's picture. A short data row such as "3" or "7" is padded with empty
// texts, and the extra rows take the last row's role (tfoot). The span shrinks to what the data
// leaves: with two rows, the rowspan goes and only colspan=2 stays.
TEST_F(PourFixture, TextsReplaceTextsWhileTheLayoutFollowsTheDataSize) {
    struct PourCase {
        const char* name;
        Lines data;
        Lines texts;
        Lines covers;
        std::vector<K> kinds;
        TAttributeLines anchor;
        std::vector<TCoveredText> covered;
    };
    const TAttributeLines whole = {"class=n", "colspan=2", "rowspan=2"};
    const PourCase cases[] = {
        {"SameSize",
         {"H1,H2,H3", "1,2,", "3"},
         {"H1|H2|H3", "1|2|→", "3|↓|→"},
         {"...", "..>", ".v>"},
         {K::rkThead, K::rkTbody, K::rkTfoot},
         whole,
         {}},
        {"MoreRowsAndColumnsTakeTheLastRole",
         {"H1,H2,H3,H4", "1,2,,x", "3,,,y", "4,5,6,z", "7"},
         {"H1|H2|H3|H4", "1|2|→|x", "3|↓|→|y", "4|5|6|z", "7|||"},
         {"....", "..>.", ".v>.", "....", "...."},
         {K::rkThead, K::rkTbody, K::rkTfoot, K::rkTfoot, K::rkTfoot},
         whole,
         {}},
        {"FewerRowsShortenTheSpan",
         {"H1,H2,H3", "1,2"},
         {"H1|H2|H3", "1|2|→"},
         {"...", "..>"},
         {K::rkThead, K::rkTbody},
         {"class=n", "colspan=2"},
         {}},
        {"FewerColumnsNarrowTheSpan",
         {"H1,H2", "1,2", "3"},
         {"H1|H2", "1|2", "3|↓"},
         {"..", "..", ".v"},
         {K::rkThead, K::rkTbody, K::rkTfoot},
         {"class=n", "rowspan=2"},
         {}},
        {"NoDataLeavesTheFirstCell", {}, {""}, {"."}, {K::rkThead}, {}, {}},
        {"TextsOnCoveredCellsAreReported",
         {"H1,H2,H3", "1,2,hidden", "3,↓,→", "4,5"},
         {"H1|H2|H3", "1|2|→", "3|↓|→", "4|5|"},
         {"...", "..>", ".v>", "..."},
         {K::rkThead, K::rkTbody, K::rkTfoot, K::rkTfoot},
         whole,
         {{2, 3, "hidden"}}},
        {"EveryCoveredCellIsNamed",
         {"H1,H2,H3", "1,2,x", "3,y,z"},
         {"H1|H2|H3", "1|2|→", "3|↓|→"},
         {"...", "..>", ".v>"},
         {K::rkThead, K::rkTbody, K::rkTfoot},
         whole,
         {{2, 3, "x"}, {3, 2, "y"}, {3, 3, "z"}}},
    };
    // Snapshot of the finished layout; reloading it on each pass keeps one case's pour from
    // reaching the next.
    const TTableContent layout = doc.Content();
    for (const PourCase& c : cases) {
        SCOPED_TRACE(c.name);
        doc.LoadContent(layout);
        // A data text that lands on a covered position is not kept in the table but is returned
        // here; an arrow in the data at such a place, as in "3,↓,→", is not reported.
        EXPECT_EQ(Pour(c.data), c.covered);
        EXPECT_EQ(AllRowTexts(doc), c.texts);
        EXPECT_EQ(AllRowCovers(doc), c.covers);
        EXPECT_EQ(Kinds(), c.kinds);
        EXPECT_EQ(AnchorAttributes(), c.anchor);
        // Whatever the data size, every grid position must still map to a model cell.
        EXPECT_TRUE(ModelCoversGrid(doc));
    }
}

// Four fields and four rows make a new column 4 and a new row 4. The old positions keep th, em and
// link, and the new last row takes the tfoot role.
TEST_F(PourFixture, PositionsKeepTheirMarkingsAndNewCellsAreFresh) {
    Pour({"H1,H2,H3,H4", "1", "2", "3"});
    EXPECT_TRUE(FindCell(doc, 1, 1)->Th);
    EXPECT_EQ(FindCell(doc, 1, 1)->Attributes(), TAttributeLines{"scope=col"});
    EXPECT_TRUE(FindCell(doc, 1, 2)->Em);
    EXPECT_EQ(FindCell(doc, 1, 3)->Href(), "x.html");
    EXPECT_EQ(doc.Grid().Cells(0, 1), "thead");
    EXPECT_EQ(doc.Grid().Cells(0, 4), "tfoot");
    // (4, 1) is a new cell in the thead row, and (1, 4) and (2, 4) are in the new row; (2, 4) sits
    // below the merge, yet must not be covered.
    for (const auto& [col, row] : {std::pair{4, 1}, {1, 4}, {2, 4}}) {
        SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
        const TTableCell* cell = FindCell(doc, col, row);
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->Th);
        EXPECT_TRUE(cell->Attributes().empty());
        EXPECT_EQ(cell->Cover, TCellCover::ccNone);
    }
}

// A new month's figures in last month's table: pouring the table's own texts back must give
// the very same markup, so nothing but the texts ever changes.
TEST_F(PourFixture, PouringTheTablesOwnTextsChangesNoByteOfItsMarkup) {
    TMarkupWriter writer;
    const TOutputPreferences preferences;
    const std::string before = writer.MarkupBytes(doc, preferences);
    // `ContentTexts` gives covered cells as empty texts, so pouring them back reports nothing
    // covered.
    EXPECT_TRUE(doc.PourData(ContentTexts(doc.Content())).empty());
    EXPECT_EQ(writer.MarkupBytes(doc, preferences), before);
}

// Both data sets must be refused, which holds only if the size check looks at the widest row
// anywhere and not just the first.
TEST_F(PourFixture, ATableTooLargeIsRefusedWithTheTableUnchanged) {
    const Lines before = AllRowTexts(doc);
    // 4,001 rows under a first row of 5,000 cells, in either order: one row past the ceiling.
    Lines wideFirst(4'001, "x");
    // 4,999 commas followed by "x" split into 5,000 fields.
    wideFirst.front() = std::string(4'999, ',') + "x";
    Lines wideLast(wideFirst.rbegin(), wideFirst.rend());
    for (const Lines* data : {&wideFirst, &wideLast}) {
        EXPECT_THROW(Pour(*data), ETableTooLarge);
        // Refusal happens before any change: texts and the merge's attributes are as they were.
        EXPECT_EQ(AllRowTexts(doc), before);
        EXPECT_EQ(AnchorAttributes(), (TAttributeLines{"class=n", "colspan=2", "rowspan=2"}));
    }
}

TEST_F(PourFixture, CsvFileIsReadAsTheOpenCommandReadsItAndNamedInTheMessage) {
    const std::filesystem::path path = TestRoot() / "april.csv";
    // A UTF-8 byte order mark and CRLF line ends; the texts must come out as "H1" and "lost"
    // without either.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBFH1,H2,H3\r\n1,2,lost\r\n";
    const std::string message = PourCsvFile(doc, path.string());
    // "lost" falls on the covered cell at row 2, column 3, so it is not kept but is named in the
    // message with the file's path.
    EXPECT_EQ(AllRowTexts(doc), (Lines{"H1|H2|H3", "1|2|→"}));
    EXPECT_THAT(message, HasSubstr("ファイル " + path.string()));
    EXPECT_THAT(message, HasSubstr("2 行、3 列: 「lost」"));

    const Lines before = AllRowTexts(doc);
    // A missing file throws `EFOpenError` and leaves the table as it was.
    EXPECT_THROW(PourCsvFile(doc, (TestRoot() / "none.csv").string()), EFOpenError);
    EXPECT_EQ(AllRowTexts(doc), before);
}

// A layout whose table has a summary, a caption and a note below it: the data's rows go into
// the table rows only, and the other rows keep their places and texts.
TEST(DataPouring, DataGoesOntoTheTableRowsOnly) {
    TTableDocument doc;
    doc.LoadTableText({"概要", "売上表", "月,金額", "4月,100", "5月,200", "注: 税込"},
                      TDelimiterKind::dkComma);
    doc.ApplyRowKind(1, 1, K::rkSummary);
    doc.ApplyRowKind(2, 2, K::rkCaption);
    doc.ApplyRowKind(3, 3, K::rkThead);
    // A `p` block row after the table; with summary and caption it is a non-table row that pouring
    // must leave in place.
    doc.ApplyRowKind(6, 6, K::rkBlock, "p");
    struct Case {
        const char* name;
        Lines data;
        std::vector<Lines> rows;
        std::vector<K> kinds;
    };
    const Case cases[] = {
        {"AsManyRows",
         {"月,金額", "6月,300", "7月,400"},
         {{"概要", ""}, {"売上表", ""}, {"月", "金額"}, {"6月", "300"}, {"7月", "400"},
          {"注: 税込", ""}},
         {K::rkSummary, K::rkCaption, K::rkThead, K::rkTbody, K::rkTbody, K::rkBlock}},
        {"FewerRowsDropTableRowsOnly",
         {"月,金額", "6月,300"},
         {{"概要", ""}, {"売上表", ""}, {"月", "金額"}, {"6月", "300"}, {"注: 税込", ""}},
         {K::rkSummary, K::rkCaption, K::rkThead, K::rkTbody, K::rkBlock}},
        {"MoreRowsFollowTheLastTableRow",
         {"月,金額", "6月,300", "7月,400", "8月,500"},
         {{"概要", ""}, {"売上表", ""}, {"月", "金額"}, {"6月", "300"}, {"7月", "400"},
          {"8月", "500"}, {"注: 税込", ""}},
         {K::rkSummary, K::rkCaption, K::rkThead, K::rkTbody, K::rkTbody, K::rkTbody,
          K::rkBlock}},
    };
    const TTableContent layout = doc.Content();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pours into a copy of the content rather than a document. The data's first row lands on
        // the thead row, a missing row drops a tbody row, and an extra row is inserted after the
        // last tbody row, still before the block.
        const TPouredTable poured = PourData(layout, SplitLines(c.data, TDelimiterKind::dkComma));
        std::vector<Lines> rows;
        std::vector<K> kinds;
        for (const TTableRowContent& row : poured.Content.Rows) {
            rows.push_back(row.Texts);
            kinds.push_back(row.Kind);
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(kinds, c.kinds);
    }
    // The table's own data is its table rows.
    EXPECT_EQ(ContentTexts(layout).Rows,
              (std::vector<Lines>{{"月", "金額"}, {"4月", "100"}, {"5月", "200"}}));
}

TEST(DataPouring, ContentTextsLeaveCoveredCellsEmpty) {
    TTableDocument doc;
    doc.LoadTableText({"a,b", "c,d"}, TDelimiterKind::dkComma);
    doc.MergeCells({1, 1, 2, 2});
    // The 2 × 2 merge anchored at (1, 1) leaves three covered cells, each read as "". The width
    // stays 2 because the covered cells still count.
    const TSplitTable data = ContentTexts(doc.Content());
    EXPECT_EQ(data.Rows, (std::vector<Lines>{{"a", ""}, {"", ""}}));
    EXPECT_EQ(data.MaxFields, 2);
}

TEST(DataPouring, MessageNamesEachPlaceAndCountsTheRest) {
    const std::string longText(60, 'x');
    // The second argument limits how many places are named: two are listed and the third is
    // counted. "  hidden\n" is trimmed, and 60 x's are cut to 40 plus "…".
    const std::string message =
        CoveredTextMessage({{2, 3, "  hidden\n"}, {4, 1, longText}, {5, 5, "z"}}, 2);
    EXPECT_THAT(message, HasSubstr("結合で隠れている"));
    EXPECT_THAT(message, HasSubstr("2 行、3 列: 「hidden」\n"));
    EXPECT_THAT(message, HasSubstr("4 行、1 列: 「" + std::string(40, 'x') + "…」\n"));
    EXPECT_THAT(message, HasSubstr("ほか 1 件"));
    // With no covered texts, the message is empty.
    EXPECT_EQ(CoveredTextMessage({}), "");
}
