#include "DelimitedReader.h"

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::string>;

struct SplitCase {
    const char* name;
    TDelimiterKind kind;
    std::string line;
    Fields fields;
};

const SplitCase kCases[] = {
    {"Plain", TDelimiterKind::dkComma, "a,b,c", {"a", "b", "c"}},
    {"OneByteLastField", TDelimiterKind::dkComma, "1,2,3", {"1", "2", "3"}},
    {"SingleField", TDelimiterKind::dkComma, "x", {"x"}},
    {"EmptyMiddleField", TDelimiterKind::dkComma, "a,,b", {"a", "", "b"}},
    {"LeadingSeparator", TDelimiterKind::dkComma, ",a", {"", "a"}},
    {"TrailingSeparatorAddsNoField", TDelimiterKind::dkComma, "a,b,", {"a", "b"}},
    {"QuotedSeparator", TDelimiterKind::dkComma, "\"a,b\",c", {"a,b", "c"}},
    {"QuotedTrailingSeparator", TDelimiterKind::dkComma, "\"a,\",bc", {"a,", "bc"}},
    {"EmptyQuotes", TDelimiterKind::dkComma, "ab,\"\",cd", {"ab", "", "cd"}},
    {"EmptyQuotesFirst", TDelimiterKind::dkComma, "\"\",ab", {"", "ab"}},
    {"TextAfterClosingQuote", TDelimiterKind::dkComma, "\"ab\"cd,ef", {"abcd", "ef"}},
    {"QuoteInsideFieldIsText", TDelimiterKind::dkComma, "a\"b,cd", {"a\"b", "cd"}},
    {"DoubledQuoteIsNoEscape", TDelimiterKind::dkComma, "\"a\"\"b\",cd", {"a\"b\"", "cd"}},
    {"UnterminatedQuoteRunsToEnd", TDelimiterKind::dkComma, "\"abc,def", {"abc,def"}},
    {"UnterminatedQuoteAfterField", TDelimiterKind::dkComma, "x,\"a,b", {"x", "a,b"}},
    {"OnlyTheLineIsTrimmed", TDelimiterKind::dkComma, "  a , b  ", {"a ", " b"}},
    {"ControlBytesTrimmed", TDelimiterKind::dkComma, std::string("\x01\x00x,y\x1f", 6), {"x", "y"}},
    {"TabsTrimmedFromTabLine", TDelimiterKind::dkTab, "\ta\tb\t", {"a", "b"}},
    {"EmptyTabField", TDelimiterKind::dkTab, "a\t\tb", {"a", "", "b"}},
    {"CommaIsTextInTabKind", TDelimiterKind::dkTab, "a,b\tc", {"a,b", "c"}},
    {"SpaceRuns", TDelimiterKind::dkSpace, "a   b  cd", {"a", "b", "cd"}},
    {"QuotedSpaces", TDelimiterKind::dkSpace, "ab \"  \"", {"ab", "  "}},
    {"QuotedSpaceField", TDelimiterKind::dkSpace, "\"a b\" c", {"a b", "c"}},
    {"ByteOrderMarkKept",
     TDelimiterKind::dkComma,
     "\xEF\xBB\xBFid,name",
     {"\xEF\xBB\xBFid", "name"}},
    {"ShiftJisBytesUntouched",
     TDelimiterKind::dkComma,
     "\x95\x5C,\x83\x65",
     {"\x95\x5C", "\x83\x65"}},
    {"Utf8Japanese", TDelimiterKind::dkComma, "\"東京,大阪\",名古屋", {"東京,大阪", "名古屋"}},
};

}  // namespace

TEST(DelimitedReader, SplitsOneLine) {
    for (const SplitCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const TSplitTable table = SplitLines({c.line}, c.kind);
        ASSERT_EQ(table.Rows.size(), 1u);
        EXPECT_EQ(table.Rows[0], c.fields);
        EXPECT_EQ(table.MaxFields, static_cast<int>(c.fields.size()));
    }
}

TEST(DelimitedReader, SkipsLinesEmptyAfterTrimming) {
    const TSplitTable table = SplitLines({"a,b", "", "   ", "\t\r", "c"}, TDelimiterKind::dkComma);
    ASSERT_EQ(table.Rows.size(), 2u);
    EXPECT_EQ(table.Rows[0], (Fields{"a", "b"}));
    EXPECT_EQ(table.Rows[1], (Fields{"c"}));
    EXPECT_EQ(table.MaxFields, 2);
}

TEST(DelimitedReader, TrimLineRemovesOnlyControlAndBlankBytes) {
    EXPECT_EQ(TrimLine(" \t x y \x7f\t "), "x y \x7f");
    EXPECT_EQ(TrimLine("    "), "");
    EXPECT_EQ(TrimLine(""), "");
}

TEST(DelimitedReader, LineCutterGivesTheSameLinesForEveryChunking) {
    // Every way of cutting the text in two, CR LF pairs split between chunks included, gives
    // the lines of the whole; the zero byte ends the text wherever it falls.
    const std::string text = std::string("a\r\nb\rc\n\nd\r\r\ne,f\r\ng\0h\ni", 22);
    const std::vector<std::string> expected = {"a", "b", "c", "", "d", "", "e,f", "g"};
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        TLineCutter cutter;
        std::vector<std::string> lines;
        const auto keep = [&](std::string& line) { lines.push_back(line); };
        const bool more = cutter.Feed(std::string_view(text).substr(0, cut), keep);
        if (more) {
            cutter.Feed(std::string_view(text).substr(cut), keep);
        }
        cutter.Finish(keep);
        EXPECT_EQ(lines, expected);
        EXPECT_TRUE(cutter.Ended());
    }
}

TEST(DelimitedReader, TheCheckStopsTheSplittingAtTheFirstRowTooMany) {
    // A million lines are never split whole when the check refuses the 301st row.
    const std::vector<std::string> lines(1'000'000, "a,b");
    long long calls = 0;
    const auto check = [&](long long rows, long long maxFields) {
        ++calls;
        EXPECT_EQ(maxFields, 2);
        if (rows > 300) {
            throw std::length_error("too many");
        }
    };
    EXPECT_THROW(SplitLines(lines, TDelimiterKind::dkComma, check), std::length_error);
    EXPECT_EQ(calls, 301);
}
