/*
 * Tests range operations on a comma-loaded table with a step sink attached. These cover copying a
 * rectangle as text and splitting it back, and taking a rectangle's content with cut spans. They
 * also cover clearing, pasting that grows the table, inserting at the end, and the data edge.
 * TStepKeeper records each step the document reports, so a test can check that one edit is one
 * step and undo or redo it. The fixture detaches the sink in its destructor body, which runs
 * before the keeper member is destroyed.
 */
#include "CellRange.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AttributeList.h"
#include "CellMerging.h"
#include "Errors.h"
#include "TableTestSupport.h"

// Ranges as spreadsheets handle them: copied as tab-separated text, cleared, pasted with the
// table growing, and the data edge that Ctrl+arrow goes to.

namespace {

using TRows = std::vector<std::string>;

// Keeps every step the document takes, so that a test can take the last one back.
class TStepKeeper : public TStepSink {
public:
    std::vector<TTableStep> Steps;
    // Steps arrive by value and are moved into the list.
    void StepTaken(TTableStep step) override { Steps.push_back(std::move(step)); }
    // When the document reports its table replaced, the list is emptied, so no earlier step is
    // undone against the new table.
    void TableReplaced() override { Steps.clear(); }
};

struct RangeFixture : ::testing::Test {
    TTableDocument doc;
    TStepKeeper steps;

    RangeFixture() { doc.SetStepSink(&steps); }
    ~RangeFixture() override { doc.SetStepSink(nullptr); }
    void Load(const TRows& lines) { doc.LoadTableText(lines, TDelimiterKind::dkComma); }
    std::string Text(const TGridRect& rect) const {
        return RangeText(doc.Grid(), doc.Model(), rect);
    }
};

}  // namespace

TEST_F(RangeFixture, CopiedTextIsTabSeparatedWithCrLfBetweenRows) {
    Load({"a,b,c", "d,,f", "g,h,i"});
    // Empty cells stay as empty fields between tabs, and no line break follows the last row.
    EXPECT_EQ(Text({1, 1, 3, 3}), "a\tb\tc\r\nd\t\tf\r\ng\th\ti");
    EXPECT_EQ(Text({2, 2, 3, 3}), "\tf\r\nh\ti");
    EXPECT_EQ(Text({2, 1, 2, 1}), "b");
}

TEST_F(RangeFixture, TextsThatWouldSplitAreQuotedAndComeBackWhole) {
    Load({"x,y"});
    doc.SetCellText(1, 1, "two\r\nlines");
    doc.SetCellText(2, 1, "say \"hi\"\tthere");
    const std::string text = Text({1, 1, 2, 1});
    // A field holding a tab, CR or LF is put in quotes with its inner quotes doubled;
    // SplitRangeText undoes this, giving one row of two texts.
    EXPECT_EQ(text, "\"two\r\nlines\"\t\"say \"\"hi\"\"\tthere\"");
    const TSplitTable back = SplitRangeText(text);
    ASSERT_EQ(back.Rows.size(), 1u);
    EXPECT_THAT(back.Rows[0], ::testing::ElementsAre("two\r\nlines", "say \"hi\"\tthere"));
}

TEST_F(RangeFixture, CoveredCellsAreCopiedEmpty) {
    Load({"a,b,c", "d,e,f"});
    doc.MergeCells({1, 1, 2, 2});
    // The merge covers (2,1), (1,2) and (2,2), so they copy as empty fields while the anchor keeps
    // "a".
    EXPECT_EQ(Text({1, 1, 3, 2}), "a\t\tc\r\n\t\tf");
}

TEST(SplitRangeText, SplitsAsSpreadsheetsWrite) {
    struct TCase {
        const char* name;
        std::string text;
        std::vector<TRows> rows;
        int maxFields;
    };
    // MaxFields is the field count of the widest row. An empty line between breaks is a row with
    // one empty field.
    const TCase cases[] = {
        {"Empty", "", {}, 0},
        {"OneCell", "a", {{"a"}}, 1},
        {"FinalLineBreakAddsNoRow", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}, 2},
        {"LfAndCrAlone", "a\nb\rc", {{"a"}, {"b"}, {"c"}}, 1},
        {"EmptyFieldsKept", "\ta\t\r\n\t", {{"", "a", ""}, {"", ""}}, 3},
        {"EmptyLineIsAnEmptyRow", "a\r\n\r\nb", {{"a"}, {""}, {"b"}}, 1},
        {"QuotedLineBreak", "\"1\n2\"\tx", {{"1\n2", "x"}}, 2},
        {"QuoteInsideIsText", "a\"b\tc", {{"a\"b", "c"}}, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TSplitTable table = SplitRangeText(c.text);
        EXPECT_EQ(table.Rows, c.rows);
        EXPECT_EQ(table.MaxFields, c.maxFields);
    }
}

TEST_F(RangeFixture, RangeContentCutsSpansAtItsEdges) {
    Load({"a,b,c", "d,e,f", "g,h,i"});
    doc.MergeCells({1, 1, 2, 2});
    doc.SetCellsTh({1, 1, 3, 1}, true);
    // The anchor's span is cut to the range; cells covered from outside it come back free.
    const TTableContent inner = RangeContent(doc.Grid(), doc.Model(), {1, 1, 1, 2});
    ASSERT_EQ(inner.Rows.size(), 2u);
    EXPECT_EQ(SpanValue(inner.Rows[0].Cells[0], "colspan"), 1);
    EXPECT_EQ(SpanValue(inner.Rows[0].Cells[0], "rowspan"), 2);
    EXPECT_TRUE(inner.Rows[0].Cells[0].Th);
    const TTableContent outer = RangeContent(doc.Grid(), doc.Model(), {2, 2, 3, 3});
    EXPECT_EQ(outer.Rows[0].Cells[0].Cover, TCellCover::ccNone);
    EXPECT_EQ(outer.Rows[0].Texts, (TRows{"", "f"}));
    EXPECT_EQ(outer.ColCount, 2);
}

TEST_F(RangeFixture, ClearingKeepsMarksAndArrowsAndIsOneStep) {
    Load({"a,b,c", "d,e,f"});
    doc.SetCellsEm({1, 1, 3, 2}, true);
    doc.MergeCells({2, 1, 3, 1});
    steps.Steps.clear();
    // Texts go, but Em, the colspan entry and the arrow at (3,1) remain. The whole clear is a
    // single step that undo restores.
    doc.ClearTexts({1, 1, 3, 2});
    EXPECT_EQ(AllRowTexts(doc), (TRows{"||→", "||"}));
    EXPECT_TRUE(FindCell(doc, 1, 1)->Em);
    EXPECT_EQ(SpanValue(*FindCell(doc, 2, 1), "colspan"), 2);
    ASSERT_EQ(steps.Steps.size(), 1u);
    doc.Undo(steps.Steps.back());
    EXPECT_EQ(AllRowTexts(doc), (TRows{"a|b|→", "d|e|f"}));
}

TEST_F(RangeFixture, PasteWritesFromTheCellAndGrowsTheTable) {
    Load({"a,b", "c,d"});
    doc.SetCellsTh({1, 1, 2, 1}, true);
    steps.Steps.clear();
    // A block of two rows, the first three fields wide, pasted at (2,2) needs a fourth column and
    // a third row. The new cells get no Th. Nothing covered was hit, so the returned list is
    // empty, and the paste is one step for undo and redo.
    const auto covered = doc.PasteTexts(2, 2, SplitRangeText("1\t2\t3\r\n4\r\n"));
    EXPECT_TRUE(covered.empty());
    EXPECT_EQ(AllRowTexts(doc), (TRows{"a|b||", "c|1|2|3", "|4||"}));
    EXPECT_TRUE(ModelCoversGrid(doc));
    EXPECT_TRUE(FindCell(doc, 1, 1)->Th);
    EXPECT_FALSE(FindCell(doc, 4, 2)->Th);
    EXPECT_EQ(doc.Model().Row(2).Kind, TRowKind::rkTbody);
    ASSERT_EQ(steps.Steps.size(), 1u);
    doc.Undo(steps.Steps.back());
    EXPECT_EQ(AllRowTexts(doc), (TRows{"a|b", "c|d"}));
    EXPECT_TRUE(ModelCoversGrid(doc));
    doc.Redo(steps.Steps.back());
    EXPECT_EQ(AllRowTexts(doc), (TRows{"a|b||", "c|1|2|3", "|4||"}));
}

TEST_F(RangeFixture, PasteLeavesCoveredCellsAndReportsTheirTexts) {
    Load({"a,b,c"});
    doc.MergeCells({1, 1, 2, 1});
    // (2,1) is covered, so "y" is not written there but reported back; "x" goes to the anchor and
    // "z" to (3,1).
    const auto covered = doc.PasteTexts(1, 1, SplitRangeText("x\ty\tz"));
    EXPECT_EQ(AllRowTexts(doc), (TRows{"x|→|z"}));
    ASSERT_EQ(covered.size(), 1u);
    EXPECT_EQ(covered[0], (TCoveredText{1, 2, "y"}));
}

TEST_F(RangeFixture, PasteTooLargeIsRefusedBeforeAnythingChanges) {
    Load({"a,b"});
    // 2,000 rows of which the first is 10,001 cells wide: the grown table passes the ceiling.
    std::string text = std::string(10'000, '\t') + "x\n";
    for (int i = 1; i < 2'000; ++i) {
        text += "x\n";
    }
    // The throw comes before any cell or step is written.
    EXPECT_THROW(doc.PasteTexts(1, 1, SplitRangeText(text)), ETableTooLarge);
    EXPECT_EQ(AllRowTexts(doc), (TRows{"a|b"}));
    EXPECT_TRUE(steps.Steps.empty());
}

TEST_F(RangeFixture, InsertBelowAndRightAddAtTheEnd) {
    Load({"a,b", "c,d"});
    // Inserting below the last row and right of the last column appends. Inserting below row 1 and
    // right of column 1 puts the empty row and column in second place.
    doc.InsertRowBelow(2);
    doc.InsertColRight(2);
    EXPECT_EQ(AllRowTexts(doc), (TRows{"a|b|", "c|d|", "||"}));
    EXPECT_TRUE(ModelCoversGrid(doc));
    doc.InsertRowBelow(1);
    doc.InsertColRight(1);
    EXPECT_EQ(AllRowTexts(doc), (TRows{"a||b|", "|||", "c||d|", "|||"}));
    EXPECT_TRUE(ModelCoversGrid(doc));
}

TEST(DataEdge, GoesWhereSpreadsheetsGo) {
    TTableDocument doc;
    // Row 1: a b _ _ e f _   (seven columns, as row 2 has)
    doc.LoadTableText({"a,b,,,e,f", "1,2,3,4,5,6,7"}, TDelimiterKind::dkComma);
    struct TCase {
        const char* name;
        int from;
        int step;
        int to;
    };
    const TCase cases[] = {
        // clang-format off
        {"FilledRunToItsEnd",                1,  1, 2},
        {"EndOfRunToNextFilled",             2,  1, 5},
        {"FromEmptyToNextFilled",            3,  1, 5},
        {"LastRunToTheEdge",                 6,  1, 7},
        {"AtTheEdgeStays",                   7,  1, 7},
        {"BackwardsToStartOfRun",            6, -1, 5},
        {"BackwardsOverGap",                 5, -1, 2},
        {"BackwardsNothingFilledGoesToEdge", 1, -1, 1},
        // clang-format on
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Column steps along row 1. From a filled cell it runs to the end of its run; from a run's
        // end or an empty cell it goes to the next filled one. With nothing filled ahead, it stops
        // at the grid edge.
        EXPECT_EQ(DataEdge(doc.Grid(), c.from, 1, c.step, 0), std::make_pair(c.to, 1));
    }
    // Row steps: column 1 down from row 1 reaches row 2, the last row. Column 3 up from row 2
    // reaches row 1, the edge, though (3,1) is empty.
    EXPECT_EQ(DataEdge(doc.Grid(), 1, 1, 0, 1), std::make_pair(1, 2));
    EXPECT_EQ(DataEdge(doc.Grid(), 3, 2, 0, -1), std::make_pair(3, 1));
}
