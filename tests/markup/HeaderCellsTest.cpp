#include "HeaderCells.h"

#include <gtest/gtest.h>

#include "CellMerging.h"
#include "HeaderTables.h"
#include "MarkupTableSupport.h"
#include "RowRoles.h"
#include "TableDocument.h"

namespace {

using enum TRowKind;

int CellIndex(const TFormedTable& table, int gridCol, int gridRow) {
    for (int i = 0; i < static_cast<int>(table.Cells().size()); ++i) {
        const TFormedCell& cell = table.Cells()[i];
        if (cell.GridRow == gridRow && cell.Source->GridCol == gridCol) {
            return i;
        }
    }
    ADD_FAILURE() << "no cell at column " << gridCol << ", row " << gridRow;
    return 0;
}

struct HeaderCase {
    int Col;
    int Row;
    const char* Headers;  // texts of the assigned header cells in the order found
};

void ExpectHeaders(const TFormedTable& table, const std::vector<HeaderCase>& cases) {
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.Col) + ", row " + std::to_string(c.Row));
        EXPECT_EQ(CellTexts(table, ImplicitHeaderCells(table, CellIndex(table, c.Col, c.Row))),
                  c.Headers);
    }
}

}  // namespace

TEST(HeaderCells, StandardRowGroupExample) {
    const TMarkupTable markup = HandTable(kCatsTable);
    const TFormedTable table(markup);
    EXPECT_EQ(table.Width(), 4);
    EXPECT_EQ(table.Height(), 7);
    ExpectHeaders(table, {
                             {1, 3, "ID"},
                             {3, 3, "Legs|Average|Cats"},
                             {4, 3, "Legs|Maximum|Cats"},
                             {3, 4, "Tails|Average|Cats"},
                             {1, 6, "ID"},
                             {3, 6, "Legs|Average|English speakers"},
                             {4, 7, "Tails|Maximum|English speakers"},
                             // Header cells get headers too: the rowgroup header above blocks
                             // nothing for the column header, which no data cell hides.
                             {2, 3, "Measurement|Cats"},
                             {2, 6, "Measurement|English speakers"},
                             {2, 2, "Measurement"},
                             // An empty data cell beside a rowgroup header.
                             {3, 2, "Average|Cats"},
                             {1, 2, "ID"},
                         });
}

// The standard's example that needs headers: the row headers stand in the middle column, so
// scanning left from the first column finds none of them.
TEST(HeaderCells, StandardMiddleColumnExample) {
    const TMarkupTable markup = HandTable(kMiddleColumnTable);
    const TFormedTable table(markup);
    const int mood = CellIndex(table, 2, 2);
    EXPECT_TRUE(table.IsRowHeader(mood));
    EXPECT_FALSE(table.IsColumnHeader(mood));
    ExpectHeaders(table, {{3, 2, "Mood|Positive"}, {1, 2, "Negative"}, {3, 3, "Grade|Positive"}});
}

TEST(HeaderCells, OpaqueHeadersAndAutoScope) {
    const auto& tables = kScanTables;
    const std::vector<std::vector<HeaderCase>> expected = {
        {{1, 2, "Top"}, {1, 4, "Mid"}, {2, 4, "Mid2"}},
        {{2, 2, "R|X"}, {3, 3, "S|Y"}, {3, 2, "Y"}},
        {{1, 3, "H"}, {1, 2, "H"}},
        {{1, 3, "A|Both|B|C2|C"}, {2, 4, "B|Both"}, {3, 4, "C2|C"}},
    };
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].first);
        const TMarkupTable markup = HandTable(tables[i].second);
        const TFormedTable table(markup);
        ExpectHeaders(table, expected[i]);
    }
}

TEST(HeaderCells, TableModelFaults) {
    // The rowspan of the head runs past the end of its group and adds two rows no tr made;
    // the colspan of the last row runs into the rowspan above it.
    const TMarkupTable markup =
        HandTable({{rkThead, {{"<th rowspan=3>H", "<th>I"}}},
                   {rkTbody, {{"<td>a", "<td rowspan=2>b"}, {"<td colspan=2>c"}}}});
    const TFormedTable table(markup);
    EXPECT_EQ(table.GridRowOf(1), 0);
    EXPECT_EQ(table.GridRowOf(2), 0);
    EXPECT_EQ(table.GridRowOf(3), 2);
    EXPECT_EQ(table.OverlappingCells(), std::vector<int>{CellIndex(table, 1, 3)});
    EXPECT_EQ(table.CellAt(1, 4), TFormedTable::kSeveralCells);
}

TEST(HeaderCells, SpanValuesFollowTheTableModel) {
    struct Case {
        const char* Cell;
        int Width;
        int Height;
    };
    const Case cases[] = {
        {"<td colspan=0>", 1, 1},       {"<td colspan=x>", 1, 1}, {"<td colspan=2x>", 2, 1},
        {"<td colspan=5000>", 1000, 1}, {"<td rowspan=0>", 1, 3},  // grows to the end of its group
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Cell);
        const TMarkupTable markup = HandTable({{rkTbody, {{c.Cell, "<td>"}, {"<td>"}, {"<td>"}}}});
        const TFormedTable table(markup);
        EXPECT_EQ(table.Cells()[0].Width, c.Width);
        EXPECT_EQ(table.Cells()[0].Height, c.Height);
    }
}

// A two-row header with merged cells and row headers, made with the program's commands.
TEST(HeaderCells, TableMadeWithMergesAndRoles) {
    TTableDocument doc;
    doc.LoadTableText({"Region,Sales,", ",Q1,Q2", "East,1,2", "West,3,4"}, TDelimiterKind::dkComma);
    doc.ApplyTheadRule(1, 2, true);
    doc.ApplyRowKind(1, 2, rkThead);
    doc.MergeCells({1, 1, 1, 2});
    doc.MergeCells({2, 1, 3, 1});
    doc.SetCellsTh({1, 3, 1, 4}, true);
    doc.SetAttributeInCells({1, 3, 1, 4}, "scope", "row");
    const TTableLayout layout = LayoutTables(doc.Grid(), doc.Model(), TOutputPreferences());
    ASSERT_EQ(layout.Tables().size(), 1u);
    const TFormedTable table(layout.Tables()[0]);
    EXPECT_GE(ComplexityCause(table), 0);
    ExpectHeaders(table, {{2, 3, "East|Q1|Sales"}, {3, 4, "West|Q2|Sales"}, {1, 3, "Region"}});
}

TEST(HeaderCells, ComplexTables) {
    struct Case {
        const char* Name;
        std::vector<THandGroup> Groups;
        bool Complex;
    };
    const Case cases[] = {
        {"OneHeaderRow",
         {{rkThead, {{"<th scope=col>A", "<th scope=col>B"}}}, {rkTbody, {{"<td>1", "<td>2"}}}},
         false},
        {"HeaderRowAndColumn",
         {{rkTbody, {{"<th>", "<th>A"}, {"<th>R", "<td>1"}, {"<th>S", "<td>2"}}}},
         false},
        {"TwoHeaderRows",
         {{rkThead, {{"<th>A", "<th>B"}, {"<th>C", "<th>D"}}}, {rkTbody, {{"<td>1", "<td>2"}}}},
         true},
        {"SpanningHeader",
         {{rkThead, {{"<th colspan=2>A"}}}, {rkTbody, {{"<td>1", "<td>2"}}}},
         true},
        {"TdAndTwoTh", {{rkTbody, {{"<th>A", "<td>1", "<th>B"}}}}, true},
        {"HeaderInside", {{rkTbody, {{"<td>1", "<td>2"}, {"<td>3", "<th>B"}}}}, true},
        {"RowGroupScope", {{rkTbody, {{"<th scope=rowgroup>G", "<td>1"}}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TMarkupTable markup = HandTable(c.Groups);
        EXPECT_EQ(ComplexityCause(TFormedTable(markup)) >= 0, c.Complex);
    }
}

namespace {

// The standard's scan slot by slot, to hold the scan that jumps to the slots that matter
// against it.
std::vector<int> SlotBySlotHeaders(const TFormedTable& table, int principal) {
    const auto& cells = table.Cells();
    const TFormedCell& p = cells[principal];
    std::vector<int> found;
    const auto scan = [&](int x, int y, int dx, int dy) {
        std::vector<int> opaque;
        std::vector<int> block;
        bool inBlock = p.Header;
        if (inBlock) {
            block.push_back(principal);
        }
        for (x += dx, y += dy; x >= 0 && y >= 0; x += dx, y += dy) {
            const int c = table.CellAt(x, y);
            if (c < 0) {
                continue;
            }
            if (!cells[c].Header) {
                if (inBlock) {
                    opaque.insert(opaque.end(), block.begin(), block.end());
                    block.clear();
                }
                inBlock = false;
                continue;
            }
            inBlock = true;
            block.push_back(c);
            bool blocked = dx == 0 ? !table.IsColumnHeader(c) : !table.IsRowHeader(c);
            for (const int o : opaque) {
                blocked =
                    blocked ||
                    (dx == 0 ? cells[o].X == cells[c].X && cells[o].Width == cells[c].Width
                             : cells[o].Y == cells[c].Y && cells[o].Height == cells[c].Height);
            }
            if (!blocked) {
                found.push_back(c);
            }
        }
    };
    for (int y = p.Y; y < p.Y + p.Height; ++y) {
        scan(p.X, y, -1, 0);
    }
    for (int x = p.X; x < p.X + p.Width; ++x) {
        scan(x, p.Y, 0, -1);
    }
    return found;
}

}  // namespace

TEST(HeaderCells, ScanThatSkipsAgreesWithTheSlotBySlotScan) {
    std::uint32_t seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    const char* const scopes[] = {"", " scope=row", " scope=col", " scope=rowgroup"};
    for (int round = 0; round < 300; ++round) {
        std::vector<std::vector<std::string>> rows(2 + next(5));
        for (auto& row : rows) {
            for (int c = 1 + next(6); c > 0; --c) {
                std::string cell = next(3) == 0 ? "<th" : "<td";
                cell += next(4) == 0 ? " colspan=2" : "";
                cell += next(5) == 0 ? " rowspan=2" : "";
                cell += cell[2] == 'h' ? scopes[next(4)] : "";
                row.push_back(cell + ">" + (next(6) == 0 ? "" : "x"));
            }
        }
        SCOPED_TRACE(round);
        // No row groups, so the row-group step adds nothing to the scans.
        const TMarkupTable markup = HandTable({{rkTbody, rows}}, true);
        const TFormedTable table(markup);
        for (int i = 0; i < static_cast<int>(table.Cells().size()); ++i) {
            std::vector<int> expected;
            for (const int h : SlotBySlotHeaders(table, i)) {
                if (h != i && !table.Cells()[h].Empty &&
                    std::find(expected.begin(), expected.end(), h) == expected.end()) {
                    expected.push_back(h);
                }
            }
            const std::vector<int> got = ImplicitHeaderCells(table, i);
            ASSERT_EQ(got, expected) << "cell " << i;
        }
    }
}

// A cell is empty for the header scans when it holds only Unicode white space; the quick
// answer from the first bytes must agree with decoding the whole text.
TEST(HeaderCells, BlankTextIsUnicodeWhiteSpaceOnly) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {" \t\r\n\f\v", true},
        {"\u3000", true},          // ideographic space
        {"\u00A0 \u0085", true},   // no-break space, next line
        {"\u2000\u200A\u202F\u205F\u1680\u2028\u2029", true},
        {"\u3000東", false},
        {" x", false},
        {"東", false},
        {"\u200B", false},          // zero-width space is not white space
        {"\u00A9", false},          // © shares the lead byte of the no-break space
        {"\xC2", false},            // a cut-off sequence reads as a replacement character
        {"\x80 ", false},           // a stray continuation byte too
    };
    for (const auto& [text, blank] : cases) {
        EXPECT_EQ(IsBlankText(text), blank) << text;
    }
}
