/*
 * Tests TIniText, an in-memory ini document that parses text, answers lookups and rewrites lines.
 * A table of read cases fixes the parsing rules: names compared with ASCII case folding only,
 * blanks trimmed, one pair of matching quotes stripped, and the first matching section and key
 * winning. Further tests check that SetValue quotes values so they read back exactly and keeps
 * every untouched line while ending lines with LF. SetValue must refuse names or values no line
 * could hold, throwing EIniFileException and leaving the text unchanged.
 */
#include "IniText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using namespace std::string_literals;

// One parse of text followed by a lookup of section and key; value is nullopt where the key must
// not be found.
struct ReadCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> value;
};

// Notable cases: with [S] and then [s], only the first section is searched, so b in the second is
// not found; a key before any header belongs to no section; a header needs a closing bracket, and
// the last one on the line closes it, so [a]b] names a]b; NULs stay inside values; only ASCII
// letters fold, so ä does not match Ä.
const ReadCase kReadCases[] = {
    {"Plain", "[Main]\nWidth=350\n", "Main", "Width", "350"},
    {"NamesWithoutRegardToCase", "[mAIN]\nwIDTH=1\n", "Main", "WIDTH", "1"},
    {"BlanksAroundNamesAndValue", "  [ Main ]  \n \t Width  =  350  \n", "Main", "Width", "350"},
    {"QueryNamesTrimmed", "[Main]\nWidth=1\n", " Main ", " Width ", "1"},
    {"DoubleQuotesRemoved", "[S]\nk=\" a b \"\n", "S", "k", " a b "},
    {"SingleQuotesRemoved", "[S]\nk='x'\n", "S", "k", "x"},
    {"OnlyOnePairRemoved", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},
    {"MismatchedQuotesKept", "[S]\nk=\"x'\n", "S", "k", "\"x'"},
    {"LoneQuoteKept", "[S]\nk=\"\n", "S", "k", "\""},
    {"EqualsInValue", "[S]\nk=a=b\n", "S", "k", "a=b"},
    {"EmptyValue", "[S]\nk=\n", "S", "k", ""},
    {"CommentLineIgnored", "[S]\n;k=1\n k=2\n", "S", "k", "2"},
    {"FirstKeyWins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
    {"OnlyFirstSectionCounts", "[S]\na=1\n[s]\nb=2\n", "S", "b", std::nullopt},
    {"KeyBeforeAnySection", "k=1\n[S]\n", "S", "k", std::nullopt},
    {"KeyOfOtherSection", "[A]\nk=1\n[B]\n", "B", "k", std::nullopt},
    {"CrLf", "[S]\r\nk=1\r\n", "S", "k", "1"},
    {"LoneCr", "[S]\rk=1\r", "S", "k", "1"},
    {"NoFinalLineEnd", "[S]\nk=1", "S", "k", "1"},
    {"ByteOrderMark", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "1"},
    {"TextAfterHeader", "[S] ; note\nk=1\n", "S", "k", "1"},
    {"LastBracketClosesName", "[a]b]\nk=1\n", "a]b", "k", "1"},
    {"UnterminatedHeaderIsNoSection", "[S\nk=1\n", "S", "k", std::nullopt},
    {"LineWithoutEqualsIsNoKey", "[S]\nk\n", "S", "k", std::nullopt},
    {"TruncatedKey", "[S]\nWid", "S", "Wid", std::nullopt},
    {"EmptySectionName", "[]\nk=1\n", "", "k", std::nullopt},
    {"NulBytesKept", "[S]\nk=a\0b\n"s, "S", "k", "a\0b"s},
    {"Japanese", "[日本]\n名前=値\n", "日本", "名前", "値"},
    {"OnlyAsciiFolded", "[S]\nä=1\n", "S", "Ä", std::nullopt},
    {"Empty", "", "S", "k", std::nullopt},
};

}  // namespace

TEST(IniText, ReadsWithTheWindowsRules) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own TIniText, so cases share no state, and SCOPED_TRACE names the
        // failing one.
        EXPECT_EQ(TIniText(c.text).Value(c.section, c.key), c.value);
    }
}

TEST(IniText, EveryValueReadsBackAsWritten) {
    const std::string values[] = {"",      " ",      "  lead", "trail\t", "\"q\"",   "'q'",
                                  "\"",    "\"\"",   "a=b",    ";x",      "[x]",     "日本語",
                                  "a\0b"s, "\"a\" ", "x\"",    "=",       "\xFF\xFE"};
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        TIniText text("[S]\nother=1\n");
        text.SetValue("S", "k", value);
        EXPECT_EQ(text.Value("S", "k"), value);
        // Parsing Text() again checks the written line itself rather than only the in-memory
        // state, and the next line checks that the neighbouring key survived.
        EXPECT_EQ(TIniText(text.Text()).Value("S", "k"), value);
        EXPECT_EQ(TIniText(text.Text()).Value("S", "other"), "1");
    }
}

TEST(IniText, ChangesKeepEveryOtherLine) {
    TIniText text(
        "; settings\r\n[Main]\r\n  Width = 350 ; wide\r\nHeight=250\r\n\r\n[Other]\r\nx=1\r\n");
    // MAIN and main both find [Main], so Width is replaced in place and Left is added after the
    // section's last key, before the blank line; [New] goes at the end after a blank line. The old
    // line with its blanks and trailing note becomes plain Width=400, and every CRLF becomes LF.
    text.SetValue("MAIN", "width", "400");
    text.SetValue("main", "Left", "5");
    text.SetValue("New", "k", " v ");
    EXPECT_EQ(text.Text(),
              "; settings\n[Main]\nWidth=400\nHeight=250\nLeft=5\n\n[Other]\nx=1\n"
              "\n[New]\nk=\" v \"\n");
}

TEST(IniText, UnchangedValueKeepsItsLine) {
    TIniText text("[S]\n  k = 1 \n");
    // Setting the value the key already holds leaves its line, blanks included, byte for byte.
    text.SetValue("S", "k", "1");
    EXPECT_EQ(text.Text(), "[S]\n  k = 1 \n");
}

TEST(IniText, DeleteRemovesTheFirstLineOfTheKey) {
    TIniText text("[S]\nk=1\na=2\nk=3\n");
    // Only the first k line is removed; the later duplicate then becomes the one Value finds. A
    // missing key or missing section makes DeleteValue return false.
    EXPECT_TRUE(text.DeleteValue("s", "K"));
    EXPECT_EQ(text.Text(), "[S]\na=2\nk=3\n");
    EXPECT_EQ(text.Value("S", "k"), "3");
    EXPECT_FALSE(text.DeleteValue("S", "missing"));
    EXPECT_FALSE(text.DeleteValue("Missing", "a"));
}

TEST(IniText, ListsSectionsAndKeysOnce) {
    // Keys follows the read rules: X repeats x, ;c is a comment, y has no equals sign, and w sits
    // in a second [a] that lookups never reach, leaving x and z. Sections lists the duplicate [a]
    // only once, under its first spelling A.
    const TIniText text("[A]\nx=1\nX=2\n;c=3\ny\nz=4\n[b]\n[a]\nw=5\n");
    EXPECT_THAT(text.Sections(), ElementsAre("A", "b"));
    EXPECT_THAT(text.Keys("a"), ElementsAre("x", "z"));
    EXPECT_THAT(text.Keys("missing"), ElementsAre());
}

TEST(IniText, RefusesWhatNoLineCouldHold) {
    struct Case {
        const char* name;
        std::string section;
        std::string key;
        std::string value;
        const char* message;
    };
    // The section " " counts as empty because names are trimmed; keys starting with [ or ; would
    // read back as a header or comment line, and a key with = would split at the wrong place.
    const Case cases[] = {
        {"EmptySection", " ", "k", "v", "' は ini ファイルの名前に使えません"},
        {"LineBreakInSection", "a\nb", "k", "v", "'a\nb' は ini ファイルの名前に使えません"},
        {"EmptyKey", "S", "", "v", "'' は ini ファイルの名前に使えません"},
        {"EqualsInKey", "S", "a=b", "v", "'a=b' は ini ファイルの名前に使えません"},
        {"KeyLikeSection", "S", "[k]", "v", "'[k]' は ini ファイルの名前に使えません"},
        {"KeyLikeComment", "S", ";k", "v", "';k' は ini ファイルの名前に使えません"},
        {"LineBreakInValue", "S", "k", "a\r\nb", "'k' の値に改行は書き込めません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIniText text("[S]\nk=1\n");
        try {
            text.SetValue(c.section, c.key, c.value);
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            // The check is by substring, so text around the expected message may vary.
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        // After a refusal the text is unchanged, so validation happens before any line is edited.
        EXPECT_EQ(text.Text(), "[S]\nk=1\n");
    }
}
