#include "DelimitedReader.h"
#include "RecordStream.h"
#include "RowText.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Fields = std::vector<std::string>;

std::vector<std::string> SplitTextLinesForTest(std::string_view text) {
    std::vector<std::string> lines;
    TLineCutter cutter;
    const auto keep = [&](std::string& line) { lines.push_back(line); };
    cutter.Feed(text, keep);
    cutter.Finish(keep);
    return lines;
}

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
    // Tabs are separators, never trimmed: a leading tab is an empty first cell, as in the
    // corner of a copied range; blanks and control bytes at the ends still go.
    {"LeadingTabsAreEmptyCells", TDelimiterKind::dkTab, "\ta\tb\t", {"", "a", "b"}},
    {"EmptyCornerOfCopiedRange", TDelimiterKind::dkTab, "\t2023年\t2024年", {"", "2023年", "2024年"}},
    {"TwoLeadingTabs", TDelimiterKind::dkTab, "\t\tx", {"", "", "x"}},
    {"BlanksAroundTabsTrimmed", TDelimiterKind::dkTab, " \x01\ta b \r", {"", "a b"}},
    {"BlankAfterLeadingTabStays", TDelimiterKind::dkTab, "\t a", {"", " a"}},
    {"CommaKindStillTrimsTabs", TDelimiterKind::dkComma, "\ta,b", {"a", "b"}},
    {"SpaceKindStillTrimsTabs", TDelimiterKind::dkSpace, "\ta b", {"a", "b"}},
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

TEST(DelimitedReader, ATabOnlyLineIsARowOfEmptyCells) {
    // A copied row whose cells are all empty is a row of the range; a blank line is not.
    const TSplitTable table = SplitLines({"a\tb", "\t", " ", "c"}, TDelimiterKind::dkTab);
    ASSERT_EQ(table.Rows.size(), 3u);
    EXPECT_EQ(table.Rows[1], (Fields{""}));
    EXPECT_EQ(table.Rows[2], (Fields{"c"}));
}

struct QuoteCase {
    const char* name;
    TDelimiterKind kind;
    std::vector<std::string> lines;
    std::vector<Fields> classic;
    std::vector<Fields> standard;
    bool differ;        // the classic reading notices that the standard one differs
    bool unterminated;  // the standard reading ran a quote to the end
};

// Each text under both readings: the classic rows, the standard rows, and what each noticed.
const QuoteCase kQuoteCases[] = {
    {"NoQuotesSame", TDelimiterKind::dkComma, {"a,b", "c"}, {{"a", "b"}, {"c"}},
     {{"a", "b"}, {"c"}}, false, false},
    {"DoubledQuoteIsOneQuote", TDelimiterKind::dkComma, {"\"say \"\"hi\"\"\",x"},
     {{"say \"hi\"\"\"", "x"}}, {{"say \"hi\"", "x"}}, true, false},
    {"QuotedLineBreakJoinsTheLines", TDelimiterKind::dkComma,
     {"name,address", "Ito,\"1-2 Chuo", "Tokyo\"", "Abe,Osaka"},
     {{"name", "address"}, {"Ito", "1-2 Chuo"}, {"Tokyo\""}, {"Abe", "Osaka"}},
     {{"name", "address"}, {"Ito", "1-2 Chuo\nTokyo"}, {"Abe", "Osaka"}}, true, false},
    {"BlankLinesInsideQuotesStay", TDelimiterKind::dkComma, {"\"a", "", "  b\",c"},
     {{"a"}, {"b\"", "c"}}, {{"a\n\n  b", "c"}}, true, false},
    {"QuoteInsideUnquotedFieldIsText", TDelimiterKind::dkComma, {"a\"b,c"},
     {{"a\"b", "c"}}, {{"a\"b", "c"}}, false, false},
    {"TextAfterClosingQuoteIsAppended", TDelimiterKind::dkComma, {"\"ab\"cd,e"},
     {{"abcd", "e"}}, {{"abcd", "e"}}, false, false},
    {"EmptyQuotedField", TDelimiterKind::dkComma, {"\"\",a"}, {{"", "a"}}, {{"", "a"}}, false,
     false},
    {"UnterminatedQuoteRunsToTheEnd", TDelimiterKind::dkComma, {"x,\"a,b", "c,d"},
     {{"x", "a,b"}, {"c", "d"}}, {{"x", "a,b\nc,d"}}, true, true},
    {"OpenQuoteOnLastLineIsTheSame", TDelimiterKind::dkComma, {"a", "x,\"b"},
     {{"a"}, {"x", "b"}}, {{"a"}, {"x", "b"}}, false, true},
    {"TabTextWithQuotedBreak", TDelimiterKind::dkTab, {"\t\"a", "b\"\tc"},
     {{"", "a"}, {"b\"", "c"}}, {{"", "a\nb", "c"}}, true, false},
    {"SpaceKindAlwaysClassic", TDelimiterKind::dkSpace, {"\"a\"\"b\" c"},
     {{"a\"b\"", "c"}}, {{"a\"b\"", "c"}}, false, false},
};

TEST(DelimitedReader, ReadsQuotesTheClassicOrTheStandardWay) {
    for (const QuoteCase& c : kQuoteCases) {
        SCOPED_TRACE(c.name);
        const TSplitTable classic = SplitLines(c.lines, c.kind, {}, TCsvQuotes::cqClassic);
        EXPECT_EQ(classic.Rows, c.classic);
        EXPECT_EQ(classic.Quotes.QuotesDiffer, c.differ);
        EXPECT_FALSE(classic.Quotes.Unterminated);
        const TSplitTable standard = SplitLines(c.lines, c.kind, {}, TCsvQuotes::cqStandard);
        EXPECT_EQ(standard.Rows, c.standard);
        EXPECT_FALSE(standard.Quotes.QuotesDiffer);
        EXPECT_EQ(standard.Quotes.Unterminated, c.unterminated);
    }
}

TEST(DelimitedReader, StandardRecordsComeTheSameWhateverTheLineEnds) {
    // CR LF, LF and CR inside quotes all become the cell's line feed.
    for (const char* text : {"\"a\r\nb\",c\r\nd", "\"a\nb\",c\nd", "\"a\rb\",c\rd"}) {
        SCOPED_TRACE(text);
        const TSplitTable table =
            SplitLines(SplitTextLinesForTest(text), TDelimiterKind::dkComma, {},
                       TCsvQuotes::cqStandard);
        EXPECT_EQ(table.Rows, (std::vector<Fields>{{"a\nb", "c"}, {"d"}}));
    }
}

TEST(DelimitedReader, SkipsLinesEmptyAfterTrimming) {
    const TSplitTable table = SplitLines({"a,b", "", "   ", "\t\r", "c"}, TDelimiterKind::dkComma);
    ASSERT_EQ(table.Rows.size(), 2u);
    EXPECT_EQ(table.Rows[0], (Fields{"a", "b"}));
    EXPECT_EQ(table.Rows[1], (Fields{"c"}));
    EXPECT_EQ(table.MaxFields, 2);
}

TEST(DelimitedReader, TrimControlsRemovesOnlyControlAndBlankBytes) {
    EXPECT_EQ(TrimControls(" \t x y \x7f\t "), "x y \x7f");
    EXPECT_EQ(TrimControls("    "), "");
    EXPECT_EQ(TrimControls(""), "");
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

// The first look at a text only counts fields, and the reading of its lines where they lie in
// the chunks read: on random lines of every kind under both readings, the counting reader sees
// the rows, field counts and quote findings of the splitting one, and the lines handed over in
// place are the lines handed over as strings, for every chunking.
TEST(DelimitedReader, CountingAndReadingInPlaceAgreeWithSplitting) {
    static const char* const kPieces[] = {
        "a", "Pen", ",", ",", "\t", " ", "  ", "\"", "\"\"", "\"x,y\"", "\r\n", "\n", "\r",
        "東京", "\x01", "0123456789abcdefghij", "\"\t\"", "z"};
    std::mt19937 random(11);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int round = 0; round < 600; ++round) {
        std::string text;
        for (int n = pick(60); n > 0; --n) {
            text += kPieces[pick(static_cast<int>(std::size(kPieces)))];
        }
        SCOPED_TRACE(::testing::PrintToString(text));
        const std::vector<std::string> lines = SplitTextLinesForTest(text);
        const std::size_t cut = static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 1));
        std::vector<std::string> inPlace;
        TLineCutter cutter;
        std::string chunks = text;
        const auto keep = [&](std::span<char> line) { inPlace.emplace_back(line.begin(), line.end()); };
        cutter.FeedInPlace(std::span<char>(chunks.data(), cut), keep);
        cutter.FeedInPlace(std::span<char>(chunks.data() + cut, chunks.size() - cut), keep);
        cutter.FinishInPlace(keep);
        EXPECT_EQ(inPlace, lines);

        const auto kind = static_cast<TDelimiterKind>(pick(3));
        const auto quotes = pick(2) ? TCsvQuotes::cqStandard : TCsvQuotes::cqClassic;
        TRecordReader splitting(kind, quotes);
        TRecordReader counting(kind, quotes, TRecordUse::ruCount);
        for (const std::string& line : lines) {
            std::string split = line;
            std::string counted = line;
            const bool row = splitting.Line(split);
            ASSERT_EQ(counting.Line(counted), row);
            EXPECT_EQ(counted, line);  // counting leaves the line as it is
            if (row) {
                EXPECT_EQ(counting.FieldCount(), splitting.Fields().size());
            }
        }
        const bool last = splitting.Finish();
        ASSERT_EQ(counting.Finish(), last);
        if (last) {
            EXPECT_EQ(counting.FieldCount(), splitting.Fields().size());
        }
        EXPECT_EQ(counting.Findings().QuotesDiffer, splitting.Findings().QuotesDiffer);
        EXPECT_EQ(counting.Findings().Unterminated, splitting.Findings().Unterminated);
    }
}

// Lines whose quotes only open and close fields are counted and split 64 bytes at a time, all
// others step by step: on random lines of separators, quotes and text, longer than a few
// blocks and with quoted parts across the ends of blocks, both ways give the same fields,
// counts and notes.
TEST(DelimitedReader, BlockwiseReadingAgreesWithSteppingThroughTheLine) {
    static const char* const kPieces[] = {"a", "東京", "0123456789abcdefghij", ",", "\t", "\"",
                                          "\"x,y\"", "\"\"", "\"q\tr\"s", "\",\"", "\"\t\""};
    std::mt19937 random(13);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int round = 0; round < 4000; ++round) {
        std::string line;
        for (int n = pick(round % 2 == 0 ? 20 : 120); n > 0; --n) {
            // Mostly pieces that keep the quotes at the starts of fields.
            const int piece = pick(4) == 0 ? pick(static_cast<int>(std::size(kPieces))) : pick(7);
            line += kPieces[piece];
        }
        const char separator = pick(2) ? ',' : '\t';
        SCOPED_TRACE(::testing::PrintToString(line) + " separator " + separator);
        TQuoteNotes stepped;
        TQuoteNotes blockwise;
        EXPECT_EQ(CountLineFields(line.data(), line.size(), separator, false, &blockwise),
                  CountLineFieldsStepwise(line.data(), line.size(), separator, false, &stepped));
        EXPECT_EQ(blockwise.Doubled, stepped.Doubled);
        EXPECT_EQ(blockwise.OpenAtEnd, stepped.OpenAtEnd);
        Fields byBlocks;
        Fields bySteps;
        std::string a = line;
        std::string b = line;
        TQuoteNotes splitBlockwise;
        TQuoteNotes splitStepped;
        SplitLineInPlace(
            a.data(), a.size(), separator, false,
            [&](std::string_view field) { byBlocks.emplace_back(field); }, &splitBlockwise);
        SplitLineInPlaceStepwise(
            b.data(), b.size(), separator, false,
            [&](std::string_view field) { bySteps.emplace_back(field); }, &splitStepped);
        EXPECT_EQ(byBlocks, bySteps);
        EXPECT_EQ(splitBlockwise.Doubled, splitStepped.Doubled);
        EXPECT_EQ(splitBlockwise.OpenAtEnd, splitStepped.OpenAtEnd);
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

// The first look at a comma or tab text read the classic way cuts the lines of a whole piece
// and counts most of them 64 bytes at a time: on random texts of many lines (quotes open at
// line ends, CR LF pairs, blanks at the ends, lines across blocks and pieces), cut in pieces
// of every size, it gives the rows, counts and findings of the line cutter and the counting
// reader taking one line at a time.
TEST(DelimitedReader, CountingWholePiecesAgreesWithCountingLineByLine) {
    static const char* const kPieces[] = {"a",    "東京",  "0123456789abcdefghij",
                                          ",",    "\t",    "\"x,y\"",
                                          "\n",   "\r\n",  "\"",
                                          "\"\"", "\r",    " ",
                                          "\x01", "\",\"", "\"q\tr\"s"};
    std::mt19937 random(17);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    std::size_t counted = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string text;
        for (int n = pick(400); n > 0; --n) {
            // Mostly pieces that keep the quotes at the starts of fields.
            text += kPieces[pick(3) == 0 ? pick(static_cast<int>(std::size(kPieces))) : pick(8)];
        }
        const TDelimiterKind kind = pick(2) ? TDelimiterKind::dkComma : TDelimiterKind::dkTab;
        SCOPED_TRACE(::testing::PrintToString(text));
        TRecordReader byLine(kind, TCsvQuotes::cqClassic, TRecordUse::ruCount);
        std::vector<std::size_t> expected;
        for (std::string line : SplitTextLinesForTest(text)) {
            if (byLine.Line(line)) {
                expected.push_back(byLine.FieldCount());
            }
        }
        TRecordReader reader(kind, TCsvQuotes::cqClassic, TRecordUse::ruCount);
        TLineFieldCounter counter(SeparatorOf(kind));
        std::vector<std::size_t> got;
        const auto plain = [&](std::size_t fields, bool openAtEnd) {
            reader.PlainLine(fields, openAtEnd);
            got.push_back(reader.FieldCount());
            ++counted;
        };
        const auto other = [&](std::span<char> line) {
            if (reader.Line(line)) {
                got.push_back(reader.FieldCount());
            }
        };
        std::string pieces = text;
        for (std::size_t at = 0; at < pieces.size();) {
            const int choice = pick(4);
            const std::size_t size =
                std::min<std::size_t>(pieces.size() - at, choice == 0   ? 64
                                                          : choice == 1 ? 1 + pick(8)
                                                                        : 1 + pick(300));
            counter.Feed(std::span<char>(pieces.data() + at, size), plain, other);
            at += size;
        }
        counter.Finish(other);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(reader.Findings().QuotesDiffer, byLine.Findings().QuotesDiffer);
    }
    EXPECT_GT(counted, 10000u);  // the lines counted blockwise, not only those handed over
}

namespace {

// The rows a record stream hands out, each field's pieces joined.
class TCollectedRows final : public TFieldSink {
public:
    void Text(std::string_view piece) override {
        EXPECT_FALSE(piece.empty());
        FField.append(piece);
    }
    void FieldEnd() override {
        FRow.push_back(FField);
        FField.clear();
    }
    void RecordEnd() override {
        Rows.push_back(FRow);
        FRow.clear();
    }
    std::vector<Fields> Rows;

private:
    std::string FField;
    Fields FRow;
};

}  // namespace

// A record stream reads what the record reader reads, whatever the pieces its bytes come in:
// the same rows of the same fields, and, told to a reader, the same findings. Random lines of
// quotes, separators, blanks and text, each fed in random pieces, every kind and reading.
TEST(DelimitedReader, ARecordStreamReadsWhatTheRecordReaderReads) {
    static const char* const kPieces[] = {"a",    "東京",    ",",    "\t", " ",    "   ", "\"",
                                          "\"\"", "\"x,y\"", "\x01", "\n", "\r\n", "z q"};
    std::mt19937 random(19);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int n = pick(30); n > 0; --n) {
            text += kPieces[pick(static_cast<int>(std::size(kPieces)))];
        }
        const auto kind = static_cast<TDelimiterKind>(pick(3));
        const auto quotes = pick(2) ? TCsvQuotes::cqStandard : TCsvQuotes::cqClassic;
        SCOPED_TRACE(::testing::PrintToString(text) + " kind " +
                     std::to_string(static_cast<int>(kind)) +
                     (quotes == TCsvQuotes::cqStandard ? " standard" : " classic"));
        const std::vector<std::string> lines = SplitTextLinesForTest(text);

        TRecordReader whole(kind, quotes);
        std::vector<Fields> expected;
        for (const std::string& line : lines) {
            std::string copy = line;
            if (whole.Line(copy)) {
                expected.emplace_back(whole.Fields().begin(), whole.Fields().end());
            }
        }
        if (whole.Finish()) {
            expected.emplace_back(whole.Fields().begin(), whole.Fields().end());
        }

        TCollectedRows rows;
        TRecordStream stream(kind, quotes, rows);
        TRecordReader told(kind, quotes, TRecordUse::ruCount);
        bool open = false;
        const auto ended = [&] {
            open = false;
            if (stream.Started()) {
                told.StreamedRecord(stream.FieldCount(), stream.Notes());
                EXPECT_EQ(stream.FieldCount(), rows.Rows.back().size());
            }
        };
        for (const std::string& line : lines) {
            if (!open) {
                stream.Begin();
                open = true;
            }
            for (std::size_t at = 0; at < line.size();) {
                const std::size_t size = 1 + static_cast<std::size_t>(pick(8));
                stream.Feed(std::string_view(line).substr(at, size));
                at += size;
            }
            if (stream.LineEnd()) {
                ended();
            }
        }
        if (open) {
            stream.Finish();
            ended();
        }
        ASSERT_EQ(rows.Rows, expected);
        EXPECT_EQ(told.Findings().QuotesDiffer, whole.Findings().QuotesDiffer);
        EXPECT_EQ(told.Findings().Unterminated, whole.Findings().Unterminated);
    }
}
