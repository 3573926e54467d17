#include "SpanValues.h"

#include <gtest/gtest.h>

#include "CellMerging.h"
#include "TableModel.h"

// Every span value is read by the rules a browser applies, wherever it is read.
TEST(SpanValues, ReadAsABrowserReadsThem) {
    const struct {
        const char* text;
        int colspan;
        int rowspan;
        int merged;  // SpanValue: the window's merges, never below 1 and without a ceiling
        bool plain;  // IsPlainSpan as a colspan
    } kCases[] = {
        {"2", 2, 2, 2, true},
        {"+2", 2, 2, 2, false},
        {" \t\n2", 2, 2, 2, false},
        {"2x", 2, 2, 2, false},
        {"+0", 1, 0, 1, false},
        {"0", 1, 0, 1, false},
        {"", 1, 1, 1, false},
        {"x2", 1, 1, 1, false},
        {"-2", 1, 1, 1, false},
        {"+", 1, 1, 1, false},
        {"++2", 1, 1, 1, false},
        {"1000", 1000, 1000, 1000, true},
        {"1001", 1000, 1001, 1001, false},
        {"70000", 1000, 65534, 70000, false},
        {"99999999999999999999", 1000, 65534, 1'000'000'000, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColSpanOf(c.text), c.colspan);
        EXPECT_EQ(RowSpanOf(c.text), c.rowspan);
        EXPECT_EQ(IsPlainSpan(c.text, kMaxColSpanValue), c.plain);
        TTableCell cell;
        cell.SetAttributes({std::string("colspan=") + c.text});
        EXPECT_EQ(SpanValue(cell, "colspan"), c.merged);
    }
}
