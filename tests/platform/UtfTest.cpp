#include "Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

const DecodeCase kDecodeCases[] = {
    {"Ascii", "a<b", u"a<b"},
    {"EmbeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"TwoBytes", "\xC3\xA9", u"\u00E9"},
    {"ThreeBytesKana", "\xE3\x81\x82", u"\u3042"},
    {"FourBytesToPair", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"HighestCodePoint", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"StrayContinuation", "a\x80z", u"a\uFFFDz"},
    {"InvalidLeadBytes", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"OverlongTwoBytes", "\xC0\x80", u"\uFFFD\uFFFD"},
    {"OverlongThreeBytes", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"AboveUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"TruncatedAtEndIsOneReplacement", "x\xE3\x81", u"x\uFFFD"},
    {"TruncatedBeforeAscii", "\xE3\x81<", u"\uFFFD<"},
    {"TruncatedFourBytes", "\xF0\x9F\x98", u"\uFFFD"},
    {"ShiftJisBytes", "\x82\xA0", u"\uFFFD\uFFFD"},
};

struct EncodeCase {
    const char* name;
    std::u16string text;
    std::string bytes;
};

const EncodeCase kEncodeCases[] = {
    {"Ascii", u"a\n\r\t", "a\n\r\t"},
    {"TwoBytes", u"\u00E9", "\xC3\xA9"},
    {"Kanji", u"\u8868", "\xE8\xA1\xA8"},
    {"Pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
    {"LoneHigh", u"a\xD800z", "a\xEF\xBF\xBDz"},
    {"LoneLow", u"\xDC00", "\xEF\xBF\xBD"},
    {"HighAtEnd", u"a\xDBFF", "a\xEF\xBF\xBD"},
    {"ReversedPair", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"TwoHighsThenLow", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    {"ReplacementCharacterItself", u"\uFFFD", "\xEF\xBF\xBD"},
};

}  // namespace

TEST(Utf, DecodesUtf8WithOneReplacementPerIllFormedSubsequence) {
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text);
    }
}

TEST(Utf, EncodesUtf16AndReplacesUnpairedSurrogates) {
    for (const EncodeCase& c : kEncodeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16ToUtf8(c.text), c.bytes);
        EXPECT_TRUE(IsValidUtf8(Utf16ToUtf8(c.text)));
    }
}

TEST(Utf, EveryScalarValueRoundTrips) {
    std::u16string all;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            continue;
        }
        if (cp < 0x10000) {
            all.push_back(static_cast<char16_t>(cp));
        } else {
            all.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            all.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    const std::string bytes = Utf16ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(bytes));
    EXPECT_EQ(Utf8ToUtf16(bytes), all);
}

TEST(Utf, ValidatesUtf8) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("\xE8\xA1\xA8\xF0\x9F\x98\x80"));
    for (const char* bad :
         {"\x80", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE3\x81", "\xEF\xBF", "\xFE"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsValidUtf8(bad));
        // Behind ASCII runs of every length around the eight bytes passed at once.
        for (std::size_t run = 1; run <= 20; ++run) {
            EXPECT_FALSE(IsValidUtf8(std::string(run, 'a') + bad + "bcdefghijk")) << run;
            EXPECT_TRUE(IsValidUtf8(std::string(run, 'a') + "\xE8\xA1\xA8" + std::string(run, 'b')))
                << run;
        }
    }
}

// Whatever bytes come in, what goes out again is valid UTF-8 and keeps the valid parts.
TEST(Utf, ArbitraryBytesDecodeToTextThatEncodesValidly) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 24, '\0');
        for (char& b : bytes) {
            b = static_cast<char>(random() % 4 == 0 ? 'a' : random());
        }
        const std::string again = Utf16ToUtf8(Utf8ToUtf16(bytes));
        ASSERT_TRUE(IsValidUtf8(again));
        if (IsValidUtf8(bytes)) {
            ASSERT_EQ(again, bytes);
        }
    }
}

// The check of a whole text says what reading it sequence by sequence says, on texts long
// enough for the blocks it passes at once: ASCII runs, Japanese, and bytes of every kind, the
// lead bytes that narrow their second byte at either end of their range; and so does the
// check of the text handed over in three pieces cut anywhere.
TEST(Utf, ValidationAgreesWithReadingSequenceBySequence) {
    static const char* const kPieces[] = {
        "a", "0123456789abcdef", "表", "東京都", "é", "𝄞", "\xEF\xBF\xBE", "\xE3\x81", "\x80",
        "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF", "\xFF", "\n", "\xE0\xA0\x80",
        "\xE0\x9F\xBF", "\xED\x9F\xBF", "\xF0\x90\x80\x80", "\xF0\x8F\xBF\xBF",
        "\xF4\x8F\xBF\xBF", "\xF3\xBF\xBF\xBF", "\xC2\x80", "\xC1\xBF", "\xDF\xBF", "\xF5\x80"};
    std::mt19937 random(5);
    for (int round = 0; round < 6000; ++round) {
        std::string bytes;
        for (int n = static_cast<int>(random() % (round % 2 == 0 ? 12 : 60)); n > 0; --n) {
            // Mostly well-formed pieces, so that valid texts are met as often as invalid ones.
            const std::size_t piece = random() % 3 == 0 ? random() % std::size(kPieces)
                                                        : random() % 6;
            bytes += kPieces[piece];
        }
        bool valid = true;
        for (std::size_t i = 0; i < bytes.size();) {
            const TUtf8Step step = ReadUtf8(bytes, i);
            valid = valid && step.Valid;
            i += step.Length;
        }
        ASSERT_EQ(IsValidUtf8(bytes), valid) << ::testing::PrintToString(bytes);
        std::size_t cuts[2] = {random() % (bytes.size() + 1), random() % (bytes.size() + 1)};
        std::sort(std::begin(cuts), std::end(cuts));
        // Valid() after a piece: whether some bytes to come could still make the text so far
        // well-formed (the last character may be cut).
        const auto couldFinish = [](const std::string& head) {
            for (const char* first : {"", "\x80", "\x90", "\xA0"}) {
                for (std::string rest : {"", "\x80", "\x80\x80"}) {
                    if (IsValidUtf8(head + first + (*first ? rest : ""))) {
                        return true;
                    }
                }
            }
            return false;
        };
        TUtf8Check pieces;
        pieces.Feed(std::string_view(bytes).substr(0, cuts[0]));
        ASSERT_EQ(pieces.Valid(), couldFinish(bytes.substr(0, cuts[0])))
            << ::testing::PrintToString(bytes) << cuts[0];
        pieces.Feed(std::string_view(bytes).substr(cuts[0], cuts[1] - cuts[0]));
        ASSERT_EQ(pieces.Valid(), couldFinish(bytes.substr(0, cuts[1])))
            << ::testing::PrintToString(bytes) << cuts[1];
        pieces.Feed(std::string_view(bytes).substr(cuts[1]));
        ASSERT_EQ(pieces.Complete(), valid) << ::testing::PrintToString(bytes) << cuts[0] << ' '
                                            << cuts[1];
    }
}
