/*
 * Checks that the streaming markup writer gives exactly the bytes and error messages of the
 * tree-based writer chain, over thousands of seeded random tables and preferences and over
 * hand-built cases. TRandomTable draws everything from one Mersenne Twister seeded per iteration,
 * so the seed printed by a failing assertion reproduces the case. Run captures whatever the memory
 * stream holds together with any exception text, so both paths are compared on failures as well as
 * on successes. The remaining tests pin line breaks, replacement characters, delimited lines
 * escaped in place, tfoot order across chunks and a stream that refuses writes.
 */
#include "MarkupStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "DelimitedReader.h"
#include "MarkupOutput.h"
#include "Stream.h"
#include "TableDocument.h"

namespace {

// The outcome of one writer: its bytes, or the message it failed with.
struct TOutcome {
    // Whatever reached the stream, kept even when the writer threw.
    std::string Bytes;
    // Empty when the writer returned normally; otherwise the exception's what() text, which both
    // writers must match byte for byte.
    std::string Error;
};

// Runs one writer against a fresh memory stream and turns any std::exception into a TOutcome, so
// callers compare failures as data instead of letting the test abort.
template <typename Write>
TOutcome Run(Write write) {
    TMemoryStream stream;
    try {
        write(stream);
    } catch (const std::exception& e) {
        // The stream's data is taken after the throw, so a partly written document is compared
        // too; the first test then requires it to be empty.
        return {stream.Data(), e.what()};
    }
    return {stream.Data(), {}};
}

// The reference path: WriteMarkupTree on a writer of its own.
TOutcome TreeChain(TTableDocument& table, const TOutputPreferences& preferences) {
    TMarkupWriter writer;
    return Run([&](TStream& s) { writer.WriteMarkupTree(table, preferences, s); });
}

// The path under test: WriteMarkup on a separate TMarkupWriter, so nothing left over from the tree
// run can affect it.
TOutcome Streaming(TTableDocument& table, const TOutputPreferences& preferences) {
    TMarkupWriter writer;
    return Run([&](TStream& s) { writer.WriteMarkup(table, preferences, s); });
}

// Random tables marked up in every way the model allows, texts that need escaping or
// replacing included.
class TRandomTable {
public:
    // With long texts, cells run to some hundred bytes of long plain runs between the pieces
    // that need escaping, which the writer passes in bulk.
    explicit TRandomTable(unsigned seed, bool longTexts = false)
        : FRandom(seed), FLongTexts(longTexts) {}

    // Builds 1 to 9 rows of 1 to 5 columns. Texts and cells are pushed in the same loop, so each
    // row gets exactly cols of each. Element names mix valid, empty, spaced, digit-leading and cut
    // multibyte names.
    void Fill(TTableDocument& table) {
        const int rows = Between(1, 9);
        const int cols = Between(1, 5);
        TTableContent content;
        content.ColCount = cols;
        for (int r = 1; r <= rows; ++r) {
            TTableRowContent& row = content.Rows.emplace_back();
            // The values 0 to 5 are cast straight to TRowKind.
            row.Kind = static_cast<TRowKind>(Between(0, 5));
            row.ElementName = Pick({"div", "p", "h2", "見出し", "my div", "", "1p", "x\xE3\x81"});
            // Chance(3) is true about one time in three.
            row.NewGroup = Chance(3);
            for (int c = 1; c <= cols; ++c) {
                row.Texts.push_back(Text());
                TTableCell& cell = row.Cells.emplace_back();
                cell.Th = Chance(3);
                cell.Em = Chance(4);
                // About three cells in four get an empty href.
                cell.SetHref(Chance(4) ? Text() : "");
                // One cell in five gets cover 1 or 2; the rest get ccNone.
                cell.Cover =
                    Chance(5) ? static_cast<TCellCover>(Between(1, 2)) : TCellCover::ccNone;
                // Zero to three attributes, drawn with repetition, so a cell can get the same one
                // twice. The list also holds uppercase, empty, spaced and non-ASCII names, a name
                // without value, and values with quotes, tabs, line ends and control bytes.
                for (int n = Between(0, 3); n > 0; --n) {
                    cell.EditAttributes().push_back(
                        Pick({"class=a", "CLASS=b", "scope=col", "colspan=2", "id=\"x&y<\"",
                              "title=\x0B", "data-x=1", "名前=値", "lang=ja", "novalue",
                              "bad name=1", "=1", "title=a\tb\nc\rd", "ALIGN=left",
                              "abbr=x", "width=3"}));
                }
            }
        }
        table.LoadContent(content);
    }

    // Covers indent characters that are controls, markup-significant or a lone high byte, and
    // widths from -1 to 4, zero and negative included.
    TOutputPreferences Preferences() {
        TOutputPreferences p;
        p.IndentChar = static_cast<std::uint8_t>(Pick<int>({9, 13, 'x', 0x01, '&', 0xE9, '<'}));
        p.IndentWidth = Between(-1, 4);
        // The filler written for empty cells, from nothing to a control byte or a multibyte
        // character.
        p.EmptyCells = Pick({"", " ", "&nbsp;", "\x0B", "空"});
        p.BasicTable = Chance(3);
        p.Profile = Chance(2) ? TOutputProfile::opHtml : TOutputProfile::opXhtml1;
        p.HeadersIds = Chance(2);
        return p;
    }

private:
    // Inclusive at both ends, as uniform_int_distribution is. Every draw advances the one FRandom,
    // so the order of calls in Fill and Preferences fixes what each seed produces.
    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(FRandom);
    }
    // For example, Chance(4) is Between(1, 4) == 1, true for one draw in four.
    bool Chance(int oneIn) { return Between(1, oneIn) == 1; }
    template <typename T>
    T Pick(std::initializer_list<T> choices) {
        // begin()[i] indexes the list's contiguous array; a list of 7 choices draws Between(0, 6).
        return choices.begin()[Between(0, static_cast<int>(choices.size()) - 1)];
    }
    // Braced lists of string literals of differing lengths would not deduce one T for the
    // template, so they land here and come back copied into a std::string.
    std::string Pick(std::initializer_list<const char*> choices) {
        return Pick<const char*>(choices);
    }
    // Joins 0 to 4 pieces, or 0 to 24 with long texts, so empty cells occur too. Pieces that need
    // escaping, replacing or line-break handling sit next to plain ASCII and multibyte text.
    std::string Text() {
        static const char* const kPieces[] = {"a",
                                              "Pen",
                                              "表",
                                              " ",
                                              "  ",
                                              "&",
                                              "<b>",
                                              "\"'",
                                              "\r\n",
                                              "\t",
                                              "\x0B",
                                              "\x01",
                                              "\x1F",
                                              "\xEF\xBF\xBE",
                                              "\xEF\xBF\xBF",
                                              "\xE3\x81",
                                              "\x80",
                                              "→",
                                              "↓",
                                              "𝄞",
                                              "]]>",
                                              "\r",
                                              "\n",
                                              "\xE3\x81\n",
                                              "x"};
        static const char* const kRuns[] = {"x", "Pen and paper, 12 each", "0123456789abcdefghij"};
        std::string text;
        // With long texts, half of the draws come from kRuns, which puts long plain stretches
        // between the special pieces.
        for (int n = Between(0, FLongTexts ? 24 : 4); n > 0; --n) {
            text += FLongTexts && Chance(2) ? kRuns[Between(0, std::size(kRuns) - 1)]
                                            : kPieces[Between(0, std::size(kPieces) - 1)];
        }
        return text;
    }

    // Seeded once in the constructor, so equal seeds give equal tables and preferences.
    std::mt19937 FRandom;
    bool FLongTexts;
};

}  // namespace

// 3000 seeds. ASSERT stops at the first mismatch with its seed. Outcomes where the writer threw
// are counted, and their output must be empty.
TEST(MarkupStreamTest, StreamingWriterGivesTheTreeChainsBytesAndErrors) {
    int failures = 0;
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        TRandomTable random(seed);
        TTableDocument table;
        random.Fill(table);
        const TOutputPreferences preferences = random.Preferences();
        const TOutcome tree = TreeChain(table, preferences);
        const TOutcome streamed = Streaming(table, preferences);
        // The error is compared first, so a differing failure is reported before a byte diff.
        ASSERT_EQ(tree.Error, streamed.Error) << "seed " << seed;
        ASSERT_EQ(tree.Bytes, streamed.Bytes) << "seed " << seed;
        if (!streamed.Error.empty()) {
            ++failures;
            // A failed write must leave nothing in the stream, not a partial document.
            EXPECT_EQ(streamed.Bytes, "") << "seed " << seed;
        }
    }
    // Both outcomes must have been met often enough to mean something.
    EXPECT_GT(failures, 300);
    // 300 and 2700 are 10% and 90% of the 3000 seeds.
    EXPECT_LT(failures, 2700);
}

// Long texts: the special bytes fall at every place of the runs the writer copies whole.
TEST(MarkupStreamTest, StreamingWriterGivesTheTreeChainsBytesForLongTexts) {
    // 1000 seeds with long texts; errors must match, but failures are not counted here.
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        TRandomTable random(seed, true);
        TTableDocument table;
        random.Fill(table);
        TOutputPreferences preferences = random.Preferences();
        const TOutcome tree = TreeChain(table, preferences);
        const TOutcome streamed = Streaming(table, preferences);
        ASSERT_EQ(tree.Error, streamed.Error) << "seed " << seed;
        ASSERT_EQ(tree.Bytes, streamed.Bytes) << "seed " << seed;
    }
}

// The expected bytes show the rules: a line feed becomes "<br />", a carriage return before it
// becomes "&#xD;", and an emphasised cell wraps its break in em.
TEST(MarkupStreamTest, LineBreaksInCellsAreLineBreakElements) {
    // A raw line feed would show as a blank in a browser; "<br></br>" would be two breaks.
    TTableContent content;
    content.ColCount = 3;
    // Kind, element name, the three texts and three default cells, in aggregate order.
    content.Rows.push_back({TRowKind::rkTbody, "", {"a\nb", "\n", "c\r\n"}, {{}, {}, {}}});
    content.Rows[0].Cells[1].Em = true;
    TTableDocument table;
    table.LoadContent(content);
    TOutputPreferences preferences;
    // Width 0 gives rows with no indentation in the expected text.
    preferences.IndentWidth = 0;
    const std::string expected =
        "<body>\n<table>\n<tbody>\n<tr><td>a<br />b</td><td><em><br /></em></td>"
        "<td>c&#xD;<br /></td></tr>\n</tbody>\n</table>\n</body>\n";
    EXPECT_EQ(TreeChain(table, preferences).Bytes, expected);
    EXPECT_EQ(Streaming(table, preferences).Bytes, expected);
}

// The expected text has one replacement in the first cell and three in the second, which is where
// replaced == 4 comes from; the tab and the kanji of the third cell pass unchanged.
TEST(MarkupStreamTest, CharactersXmlDoesNotAllowBecomeReplacementCharacters) {
    TTableDocument table;
    // The literal is split after the escape because 'b' is a hex digit and would otherwise join
    // the escape; the expected string is split the same way.
    table.LoadTableText({"a\x0B"
                         "b,\x01\xEF\xBF\xBE\xEF\xBF\xBF,\t\xE8\xA1\xA8"},
                        TDelimiterKind::dkComma);
    TOutputPreferences preferences;
    preferences.IndentWidth = 0;
    const std::string expected =
        "<body>\n<table>\n<tbody>\n"
        "<tr><td>a\xEF\xBF\xBD"
        "b</td><td>\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD</td>"
        "<td>\t\xE8\xA1\xA8</td></tr>\n</tbody>\n</table>\n</body>\n";
    EXPECT_EQ(TreeChain(table, preferences).Bytes, expected);
    TMemoryStream stream;
    std::size_t replaced = 0;
    // Called directly for the out-parameter that counts replaced characters; true means the whole
    // document was written.
    ASSERT_TRUE(WriteTableMarkup(table.Grid(), table.Model(), preferences, stream, &replaced));
    EXPECT_EQ(stream.Data(), expected);
    EXPECT_EQ(replaced, 4u);
}

// A line of comma or tab text escaped whole where it lies gives the bytes of its fields split
// apart and escaped one by one, whatever byte stands at whatever place of the blocks of 16 and
// 64 bytes it is looked at in: separators (empty fields, a trailing one), quotes that open,
// close or stand in the middle of a field, entities, controls, and characters that start with EF
// and may be cut by a block's end.
TEST(MarkupStreamTest, DelimitedLinesGiveTheBytesOfTheirFieldsAtEveryPlaceOfABlock) {
    // Each piece sits behind 0 to 139 'x' bytes, which moves it past both 64-byte boundaries. It
    // is followed by more fields or ends the line, with comma and tab as separator.
    static const char* const kPieces[] = {
        ",",    ",,",   "\"\"",         "\"a,b\"",      "\"x\"y",       "\"",   "&",
        "<b>",  "\x01", "\t",           "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xEF\xBF\xBD",
        "\xEF\xBC\xA1", "東京"};
    TOutputPreferences preferences;
    preferences.IndentWidth = 0;
    preferences.EmptyCells = "-";
    for (const char separator : {',', '\t'}) {
        for (const char* const piece : kPieces) {
            for (std::size_t at = 0; at < 140; ++at) {
                for (const bool last : {false, true}) {
                    // last == false adds "y,z", so the piece is followed by two more fields; true
                    // makes the piece end the line.
                    std::string text = std::string(at, 'x') + piece + (last ? "" : "y,z");
                    // Commas inside the pieces become the separator too, so a tab line gets the
                    // same empty and quoted field shapes.
                    std::replace(text.begin(), text.end(), ',', separator);
                    // Lines ending in a blank or a control byte are skipped. For example, the tab
                    // piece as last ends on a byte below 0x21, while "," as last stays and gives a
                    // trailing empty field.
                    if (static_cast<unsigned char>(text.back()) <= 0x20) {
                        continue;  // a line is handed over trimmed
                    }
                    SCOPED_TRACE(::testing::PrintToString(text));
                    const std::size_t size = text.size();
                    // The line is followed by kTextReadAhead zero bytes, while size still counts
                    // only the text.
                    std::string line = text + std::string(kTextReadAhead, '\0');
                    // A copy, because the stepwise splitter works in place and would change the
                    // bytes DelimitedRow must still read from line.
                    std::string split = line;
                    std::vector<std::string_view> fields;
                    SplitLineInPlaceStepwise(split.data(), size, separator, false,
                                             [&](std::string_view f) { fields.push_back(f); });
                    // Both writers get the same count of one more than the fields, so the cell
                    // past the last field, filled with "-", is part of the compared bytes.
                    const std::size_t columns = fields.size() + 1;
                    TMemoryStream expected;
                    TMemoryStream written;
                    std::size_t expectedReplaced = 0;
                    {
                        TMarkupStreamWriter writer(preferences, expected);
                        // The reference: fields already split and passed one by one.
                        writer.PlainRow(TRowKind::rkTbody, fields, columns, false);
                        ASSERT_TRUE(writer.Finish());
                        expectedReplaced = writer.Replaced();
                    }
                    TMarkupStreamWriter writer(preferences, written);
                    // Covers the text only, not the padding.
                    const std::span<char> whole(line.data(), size);
                    // With fewer columns than the line has fields, the row is refused. Because
                    // written must then equal expected, a refused row may leave nothing in the
                    // output, and the second call reads the same span.
                    EXPECT_FALSE(writer.DelimitedRow(TRowKind::rkTbody, whole, separator,
                                                     fields.size() - 1));
                    EXPECT_TRUE(writer.DelimitedRow(TRowKind::rkTbody, whole, separator, columns));
                    ASSERT_TRUE(writer.Finish());
                    EXPECT_EQ(written.Data(), expected.Data());
                    // The count of replaced characters must match as well as the bytes.
                    EXPECT_EQ(writer.Replaced(), expectedReplaced);
                }
            }
        }
    }
}

TEST(MarkupStreamTest, TfootAfterTbodyGoesBeforeTheFirstTbodyAcrossChunks) {
    // A table far larger than one chunk, whose last row is a tfoot: the writer must hold the
    // table back and still put the tfoot first.
    TTableDocument table;
    // 250 lines of about 400 bytes each, far more than one chunk.
    std::vector<std::string> lines(250, std::string(400, 'x') + ",y");
    table.LoadTableText(lines, TDelimiterKind::dkComma);
    // The range 250..250 is the last of the 250 rows.
    table.ApplyRowKind(250, 250, TRowKind::rkTfoot);
    TOutputPreferences preferences;
    const TOutcome streamed = Streaming(table, preferences);
    const TOutcome tree = TreeChain(table, preferences);
    EXPECT_EQ(streamed.Error, "");
    EXPECT_EQ(streamed.Bytes, tree.Bytes);
    // If either tag were missing, find would give npos, the largest value, so the comparison also
    // checks that tfoot is present.
    EXPECT_LT(streamed.Bytes.find("<tfoot>"), streamed.Bytes.find("<tbody>"));
}

namespace {

// Accepts a given number of bytes, then refuses.
class TShortStream final : public TStream {
public:
    // FRoom is the number of bytes still accepted.
    explicit TShortStream(std::size_t room) : FRoom(room) {}
    // All or nothing: a write larger than the room left is refused whole and leaves FRoom
    // unchanged, so a later, smaller write can still pass.
    bool Write(std::string_view bytes) override {
        if (bytes.size() > FRoom) {
            return false;
        }
        FRoom -= bytes.size();
        return true;
    }

private:
    std::size_t FRoom;
};

}  // namespace

// About 300 KB of text cannot fit in kChunkSize bytes, so some write is refused and
// WriteTableMarkup must report false rather than throw; 1 MiB holds the whole document.
TEST(MarkupStreamTest, ARefusingStreamEndsTheRunWithFalse) {
    TTableDocument table;
    table.LoadTableText(std::vector<std::string>(300, std::string(1000, 'z')),
                        TDelimiterKind::dkComma);
    TShortStream stream(TMarkupStreamWriter::kChunkSize);
    EXPECT_FALSE(WriteTableMarkup(table.Grid(), table.Model(), TOutputPreferences(), stream));
    TShortStream roomy(1 << 20);
    EXPECT_TRUE(WriteTableMarkup(table.Grid(), table.Model(), TOutputPreferences(), roomy));
}
