/*
 * Tests merging and unmerging on a four-by-four table that is loaded again for each case. A merge
 * writes colspan and rowspan entries into the anchor cell's attribute lines and marks the other
 * cells of the rectangle as covered from the left or from above. The grid shows those covered
 * cells as arrow texts. Unmerging reads the entries back from the anchor and frees the cells they
 * span. The checks compare whole-grid text and cover maps built by the support helpers, including
 * spans whose anchor was moved, deleted or edited by hand.
 */
#include "CellMerging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "AttributeList.h"
#include "Convert.h"
#include "TableEditing.h"
#include "TableTestSupport.h"

namespace {

using TRows = std::vector<std::string>;

struct MergingFixture : ::testing::Test {
    TTableDocument doc;

    // Each case in a loop calls this first, and the expectations assume it starts from the same
    // unmerged grid a1..d4.
    void Load() {
        doc.LoadTableText({"a1,b1,c1,d1", "a2,b2,c2,d2", "a3,b3,c3,d3", "a4,b4,c4,d4"},
                          TDelimiterKind::dkComma);
    }
    // Dereferences without a check, so callers pass only coordinates inside the loaded table.
    const TTableCell& Cell(int col, int row) const { return *FindCell(doc, col, row); }
    const TAttributeLines& Attributes(int col, int row) const { return Cell(col, row).Attributes(); }
    void SetAttributes(int col, int row, const TAttributeLines& lines) {
        SetCellAttributes(doc, col, row, lines);
    }
};

}  // namespace

TEST_F(MergingFixture, MergeStoresTheSpanAndCoversTheRest) {
    struct Case {
        const char* name;
        TGridRect rect;
        TRows texts;
        TRows covers;
        TAttributeLines anchor;
    };
    // In ThreeByTwo, (2,3) is 'v' while the cells right of it are '>', so the first column below
    // the anchor row is covered from above and the rest from the left. ClippedToTheGrid cuts
    // {3,3,9,9} to columns 3-4 and rows 3-4, giving colspan=2 and rowspan=2.
    const Case cases[] = {
        {"ThreeColumnsOneRow",
         {1, 1, 3, 1},
         {"a1|→|→|d1", "a2|b2|c2|d2", "a3|b3|c3|d3", "a4|b4|c4|d4"},
         {".>>.", "....", "....", "...."},
         {"colspan=3"}},
        {"OneColumnTwoRows",
         {2, 2, 2, 3},
         {"a1|b1|c1|d1", "a2|b2|c2|d2", "a3|↓|c3|d3", "a4|b4|c4|d4"},
         {"....", "....", ".v..", "...."},
         {"rowspan=2"}},
        {"ThreeByTwo",
         {2, 2, 4, 3},
         {"a1|b1|c1|d1", "a2|b2|→|→", "a3|↓|→|→", "a4|b4|c4|d4"},
         {"....", "..>>", ".v>>", "...."},
         {"colspan=3", "rowspan=2"}},
        {"SingleCellDoesNothing",
         {3, 3, 3, 3},
         {"a1|b1|c1|d1", "a2|b2|c2|d2", "a3|b3|c3|d3", "a4|b4|c4|d4"},
         {"....", "....", "....", "...."},
         {}},
        {"ClippedToTheGrid",
         {3, 3, 9, 9},
         {"a1|b1|c1|d1", "a2|b2|c2|d2", "a3|b3|c3|→", "a4|b4|↓|→"},
         {"....", "....", "...>", "..v>"},
         {"colspan=2", "rowspan=2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        doc.MergeCells(c.rect);
        EXPECT_EQ(AllRowTexts(doc), c.texts);
        EXPECT_EQ(AllRowCovers(doc), c.covers);
        // The anchor is the top-left of the rectangle, clamped to the first data column and row;
        // no case here has Left or Top below 1.
        const int left = std::max(c.rect.Left, 1);
        const int top = std::max(c.rect.Top, 1);
        EXPECT_EQ(Attributes(left, top), c.anchor);
        EXPECT_EQ(Cell(left, top).Cover, TCellCover::ccNone);
    }
}

TEST_F(MergingFixture, DragDirectionDoesNotMatter) {
    Load();
    // The second load selects the same cells in the other direction and must give identical texts
    // and anchor lines.
    doc.ViewState().SelectRange(4, 3, 2, 2);  // dragged from bottom-right to top-left
    doc.MergeCells(doc.Grid().Selection());
    const TRows texts = AllRowTexts(doc);
    const TAttributeLines anchor = Attributes(2, 2);

    Load();
    doc.ViewState().SelectRange(2, 2, 4, 3);
    doc.MergeCells(doc.Grid().Selection());
    EXPECT_EQ(AllRowTexts(doc), texts);
    EXPECT_EQ(Attributes(2, 2), anchor);
}

TEST_F(MergingFixture, SpanEntriesFollowTheSetRule) {
    Load();
    SetAttributes(1, 1, {"COLSPAN=5", "class=x"});
    doc.MergeCells({1, 1, 1, 2});  // an earlier rowspan
    doc.MergeCells({1, 1, 3, 1});  // a one-row selection replaces colspan in place
    // The expected lines show that COLSPAN kept its place and was rewritten as "colspan=3", with
    // rowspan appended after class=x. The one-row second merge left rowspan=2 standing, so (1,2)
    // stays covered from above.
    EXPECT_EQ(Attributes(1, 1), (TAttributeLines{"colspan=3", "class=x", "rowspan=2"}));
    EXPECT_EQ(RowTexts(doc, 2), "↓|b2|c2|d2");
}

TEST_F(MergingFixture, CoveredCellsKeepTheirProperties) {
    Load();
    doc.SetCellsTh({2, 1, 2, 1}, true);
    doc.SetCellsEm({2, 1, 2, 1}, true);
    doc.SetCellsHref({2, 1, 2, 1}, "x.html");
    SetAttributes(2, 1, {"class=k"});
    // Covering (2,1) keeps Th, Em, Href and its own attribute lines on the record. After
    // unmerging, its text is empty ("a1||c1|d1") but those properties are still there.
    doc.MergeCells({1, 1, 2, 1});
    EXPECT_TRUE(Cell(2, 1).Th);
    EXPECT_EQ(Cell(2, 1).Href(), "x.html");
    doc.UnmergeCells(2, 1);
    EXPECT_EQ(RowTexts(doc, 1), "a1||c1|d1");
    EXPECT_TRUE(Cell(2, 1).Th);
    EXPECT_TRUE(Cell(2, 1).Em);
    EXPECT_EQ(Cell(2, 1).Href(), "x.html");
    EXPECT_EQ(Attributes(2, 1), TAttributeLines{"class=k"});
}

TEST_F(MergingFixture, UnmergeFromAnyCellOfTheSpanRestoresExactlyThatSpan) {
    // Unmerge is tried from each of the six cells of the 3x2 span, anchor included. Each time only
    // that span is freed, the (1,1)-(2,1) span keeps its arrow, and the freed cells have empty
    // texts. The anchor keeps class=x with both span entries gone.
    for (int col = 2; col <= 4; ++col) {
        for (int row = 2; row <= 3; ++row) {
            SCOPED_TRACE(testing::Message() << "from " << col << "," << row);
            Load();
            SetAttributes(2, 2, {"class=x"});
            doc.MergeCells({1, 1, 2, 1});  // a neighbouring span stays
            doc.MergeCells({2, 2, 4, 3});
            doc.UnmergeCells(col, row);
            EXPECT_EQ(AllRowTexts(doc), (TRows{"a1|→|c1|d1", "a2|b2||", "a3|||", "a4|b4|c4|d4"}));
            EXPECT_EQ(AllRowCovers(doc), (TRows{".>..", "....", "....", "...."}));
            EXPECT_EQ(Attributes(2, 2), TAttributeLines{"class=x"});
        }
    }
}

TEST_F(MergingFixture, UnmergeAtAPlainCellChangesNothing) {
    Load();
    SetAttributes(2, 2, {"class=x"});
    // Neither (2,2) nor (1,1) has a span or is covered, so both calls leave texts and attributes
    // as they were.
    doc.UnmergeCells(2, 2);
    doc.UnmergeCells(1, 1);
    EXPECT_EQ(RowTexts(doc, 2), "a2|b2|c2|d2");
    EXPECT_EQ(Attributes(2, 2), TAttributeLines{"class=x"});
}

// The unmerge stops with the message and changes nothing: the span entries it had read already
// stay, so that the anchor still describes the cells it covers.
TEST_F(MergingFixture, SpanValueThatIsNotAnIntegerStopsUnmerging) {
    struct Case {
        const char* name;
        TAttributeLines anchor;
        const char* message;
        TAttributeLines anchorAfter;
    };
    const Case cases[] = {
        {"BadColspanAfterRowspanWasRead",
         {"colspan=2x", "rowspan=2"},
         "'2x' は整数ではありません",
         {"colspan=2x", "rowspan=2"}},
        {"BadRowspanTakesNothing",
         {"colspan=2", "rowspan="},
         "'' は整数ではありません",
         {"colspan=2", "rowspan="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        // The 2x2 merge covers (2,1), (1,2) and (2,2). Its span entries are then overwritten by
        // hand, so unmerging from (2,2) meets a value that does not convert.
        doc.MergeCells({1, 1, 2, 2});
        SetAttributes(1, 1, c.anchor);
        try {
            doc.UnmergeCells(2, 2);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(Attributes(1, 1), c.anchorAfter);
        // The cover map still matches the 2x2 merge after the throw, so no cell was freed.
        EXPECT_EQ(AllRowCovers(doc), (TRows{".>..", "v>..", "....", "...."}));
    }
}

// Spans whose anchor moved away or whose values were typed by hand: unmerging never reaches
// outside the grid, never clears a cell no span covers, and always frees the cell it is run at.
TEST_F(MergingFixture, UnmergeOfStrayAndOddSpans) {
    struct Case {
        const char* name;
        std::function<void(TTableDocument&, MergingFixture&)> prepare;
        int col;
        int row;
        TRows texts;
        TRows covers;
    };
    const Case cases[] = {
        {"AnchorColumnDeleted",
         [](auto& d, auto&) {
             d.MergeCells({1, 1, 3, 1});
             // With column 1 gone, the two covered cells sit in columns 1 and 2 with no anchor
             // left of them; unmerging at (2,1) frees both and empties their texts.
             d.DeleteCol(1);
         },
         2,
         1,
         {"||d1", "b2|c2|d2", "b3|c3|d3", "b4|c4|d4"},
         {"...", "...", "...", "..."}},
        {"AnchorRowDeleted",
         [](auto& d, auto&) {
             d.MergeCells({2, 1, 2, 3});
             // Row 1 held the anchor, so the two covered cells of column 2 now head the table;
             // both are freed.
             d.DeleteRow(1);
         },
         2,
         2,
         {"a2||c2|d2", "a3||c3|d3", "a4|b4|c4|d4"},
         {"....", "....", "...."}},
        {"AnchorCoveredByALaterMerge",
         [](auto& d, auto&) {
             d.MergeCells({2, 1, 2, 2});
             // Unmerging at (2,2) frees only that cell, and the horizontal span's arrow at (2,1)
             // stays.
             d.MergeCells({1, 1, 2, 1});  // covers the vertical span's anchor (2, 1)
         },
         2,
         2,
         {"a1|→|c1|d1", "a2||c2|d2", "a3|b3|c3|d3", "a4|b4|c4|d4"},
         {".>..", "....", "....", "...."}},
        {"PlainCellWhereTheAnchorWas",
         [](auto& d, auto&) {
             d.MergeCells({2, 1, 3, 1});
             // Deleting column 2 removes the anchor and moves the covered old c1 to (2,1);
             // unmerging there frees it.
             d.DeleteCol(2);
         },
         2,
         1,
         {"a1||d1", "a2|c2|d2", "a3|c3|d3", "a4|c4|d4"},
         {"...", "...", "...", "..."}},
        {"SpanTypedPastTheGridsEdge",
         [](auto& d, auto& f) {
             d.MergeCells({3, 3, 4, 4});
             // Unmerging at (4,4) frees only the three covered cells inside the grid, and the
             // anchor text c3 stays.
             f.SetAttributes(3, 3, {"colspan=2147483647", "rowspan=1000"});
         },
         4,
         4,
         {"a1|b1|c1|d1", "a2|b2|c2|d2", "a3|b3|c3|", "a4|b4||"},
         {"....", "....", "....", "...."}},
        {"HandTypedWiderSpanKeepsUncoveredTexts",
         [](auto& d, auto& f) {
             d.MergeCells({1, 1, 2, 1});
             // The span is widened by hand to 4x3 though only (2,1) is covered. Unmerging frees
             // (2,1) and leaves the texts of the cells no merge covered.
             f.SetAttributes(1, 1, {"colspan=4", "rowspan=3"});
         },
         2,
         1,
         {"a1||c1|d1", "a2|b2|c2|d2", "a3|b3|c3|d3", "a4|b4|c4|d4"},
         {"....", "....", "....", "...."}},
        {"ZeroOrNegativeSpanFreesTheWalkedCells",
         [](auto& d, auto& f) {
             d.MergeCells({1, 2, 3, 3});
             // Unmerging at (3,3) frees every cell of row 3 and empties its texts, including the
             // anchor column's a3. The two covered cells of row 2 stay covered.
             f.SetAttributes(1, 2, {"colspan=0", "rowspan=-4"});
         },
         3,
         3,
         {"a1|b1|c1|d1", "a2|→|→|d2", "|||d3", "a4|b4|c4|d4"},
         {"....", ".>>.", "....", "...."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        c.prepare(doc, *this);
        // Sizes are read after prepare because the deletes there shrink the grid; unmerging must
        // keep them.
        const int colCount = doc.Grid().ColCount();
        const int rowCount = doc.Grid().RowCount();
        doc.UnmergeCells(c.col, c.row);
        EXPECT_EQ(AllRowTexts(doc), c.texts);
        EXPECT_EQ(AllRowCovers(doc), c.covers);
        EXPECT_EQ(doc.Grid().ColCount(), colCount);
        EXPECT_EQ(doc.Grid().RowCount(), rowCount);
    }
}

// An unloaded document already holds one row record with a cell at (1,1); a one-cell merge and an
// unmerge there change neither.
TEST(CellMergingBeforeLoad, TheOneCellOfAnEmptyWindowStaysAsItIs) {
    TTableDocument doc;
    doc.MergeCells({1, 1, 1, 1});
    doc.UnmergeCells(1, 1);
    EXPECT_EQ(doc.Model().RowList().size(), 1u);
    EXPECT_EQ(AllRowCovers(doc), (TRows{"."}));
    EXPECT_EQ(doc.Grid().Cells(1, 1), "");
}
