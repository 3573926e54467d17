/*
 * Checks how TRegFiler turns booleans, integers, strings, fonts, string lists, byte streams and
 * components into stored text and back, on each back end. Each test selects item "Value" in
 * section "Test" through the fixture. It then seeds or inspects the stored text directly through
 * the back end's raw access, so the expectations pin down the text format as well as the round
 * trips. It also checks a filer with no selected item and raw access with empty names.
 */
#include "RegFiler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StoreBackends.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

class RegFilerTest : public ::testing::TestWithParam<TBackendKind> {
protected:
    RegFilerTest() : FBackend(GetParam()) {}

    TStoreBackend& Backend() { return FBackend; }
    TRegManager& Manager() { return FBackend.Manager(); }
    // The item "Value" in section "Test" with the given default, selected.
    TRegFiler& Item(const std::string& defaultValue = "") {
        TRegItems& items = Manager().RegItems();
        // The item is added only once, because Find returns the first match and a second entry
        // would be shadowed; later calls just change its default.
        if (!items.Find("Value")) {
            items.Add({"Value", "Test", "Value", ""});
        }
        items.Find("Value")->DefaultValue = defaultValue;
        return Manager().Filer("Value");
    }

private:
    TStoreBackend FBackend;
};

struct BoolCase {
    const char* name;
    const char* defaultValue;
    std::optional<std::string> stored;
    bool expected;
};

// Defaults are read as words, in any case and untrimmed, so "yes", "tRuE" and "1" are true while "
// true", "2" and "" are false. Stored text is read as an integer and only its low byte counts. 256
// is 0x100 with low byte 0, so it is false; 257 has low byte 1 and -1 has 0xFF, so both are true.
// TRUE and empty text are no numbers and read false.
const BoolCase kBoolCases[] = {
    {"DefaultFalse", "False", std::nullopt, false},
    {"DefaultYesLowerCase", "yes", std::nullopt, true},
    {"DefaultTrueMixedCase", "tRuE", std::nullopt, true},
    {"DefaultOne", "1", std::nullopt, true},
    {"DefaultWithLeadingSpace", " true", std::nullopt, false},
    {"DefaultTwoIsNoTrueWord", "2", std::nullopt, false},
    {"DefaultEmpty", "", std::nullopt, false},
    {"StoredOne", "False", "1", true},
    {"StoredZero", "True", "0", false},
    {"StoredTwo", "False", "2", true},
    {"StoredLowByteZero", "True", "256", false},
    {"StoredLowByteSet", "False", "257", true},
    {"StoredMinusOne", "False", "-1", true},
    {"StoredWordTrue", "True", "TRUE", false},
    {"StoredEmpty", "True", "", false},
};

struct IntegerCase {
    const char* name;
    const char* defaultValue;
    std::optional<std::string> stored;
    std::int32_t expected;
};

// Defaults convert when they are numeric and give 0 otherwise. Stored text must be a whole signed
// 32-bit decimal, and a plus sign is accepted. Blanks, $ hexadecimal, fractions, empty text and
// 2147483648 (one past the largest) all read as 0, not the default 350.
const IntegerCase kIntegerCases[] = {
    {"DefaultConverted", "350", std::nullopt, 350},
    {"DefaultNotANumber", "wide", std::nullopt, 0},
    {"Stored", "350", "420", 420},
    {"StoredNegative", "350", "-5", -5},
    {"StoredPlus", "350", "+7", 7},
    {"StoredLargest", "0", "2147483647", 2147483647},
    {"StoredSmallest", "0", "-2147483648", -2147483647 - 1},
    {"StoredTooLarge", "350", "2147483648", 0},
    {"StoredWord", "350", "abc", 0},
    {"StoredEmpty", "350", "", 0},
    {"StoredLeadingBlank", "350", " 5", 0},
    {"StoredTrailingBlank", "350", "5 ", 0},
    {"StoredHexadecimal", "350", "$10", 0},
    {"StoredFraction", "350", "1.5", 0},
};

}  // namespace

TEST_P(RegFilerTest, ReadsBooleans) {
    for (const BoolCase& c : kBoolCases) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            Backend().Store("Test", "Value", *c.stored);
        } else {
            // The cases share one value, so a case without stored text must delete the previous
            // case's value, or the default would never be read.
            Manager().Filer("Raw").DeleteValue("Test", "Value");
        }
        EXPECT_EQ(Item(c.defaultValue).ReadBool(), c.expected);
    }
}

TEST_P(RegFilerTest, WritesBooleansAsOneAndZero) {
    Item().WriteBool(true);
    // Booleans are stored as the digits 1 and 0, which the stored-value rule reads back correctly.
    EXPECT_EQ(Backend().Stored("Test", "Value"), "1");
    Item().WriteBool(false);
    EXPECT_EQ(Backend().Stored("Test", "Value"), "0");
}

TEST_P(RegFilerTest, ReadsIntegers) {
    for (const IntegerCase& c : kIntegerCases) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            Backend().Store("Test", "Value", *c.stored);
        } else {
            Manager().Filer("Raw").DeleteValue("Test", "Value");
        }
        EXPECT_EQ(Item(c.defaultValue).ReadInteger(), c.expected);
    }
}

TEST_P(RegFilerTest, WritesIntegersInDecimal) {
    // -2147483647 - 1 keeps the smallest value an int, because the literal 2147483648 does not fit
    // in int. Each value must come back both as decimal text and through ReadInteger.
    for (std::int32_t value : {0, -12, 2147483647, -2147483647 - 1}) {
        Item().WriteInteger(value);
        EXPECT_EQ(Backend().Stored("Test", "Value"), std::to_string(value));
        EXPECT_EQ(Item().ReadInteger(), value);
    }
}

TEST_P(RegFilerTest, StringsReadBackExactlyAndEmptyIsNoDefault) {
    EXPECT_EQ(Item(" ").ReadString(), " ");
    for (const std::string value : {"", " ", "  a  b  ", "\"x\"", "a, b", "日本語"}) {
        SCOPED_TRACE(value);
        // Writing "" and then reading gives "", not the default " ": an empty stored string counts
        // as present. Quotes, commas, inner blanks and multibyte text must also come back
        // unchanged.
        Item(" ").WriteString(value);
        EXPECT_EQ(Item(" ").ReadString(), value);
    }
}

TEST_P(RegFilerTest, FontIsFiveValuesUnderTheIdent) {
    // A font is stored as five values named after the ident: the name as given, the size in
    // decimal, the color as an identifier, the style as the OR of its flags (5 here) and the
    // charset in decimal.
    const TFont font{"IPAゴシック", 12, clRed, fsBold | fsUnderline, 128};
    Item().WriteFont(font);
    EXPECT_EQ(Backend().Stored("Test", "Value_FontName"), "IPAゴシック");
    EXPECT_EQ(Backend().Stored("Test", "Value_FontSize"), "12");
    EXPECT_EQ(Backend().Stored("Test", "Value_FontColor"), "clRed");
    EXPECT_EQ(Backend().Stored("Test", "Value_FontStyle"), "5");
    EXPECT_EQ(Backend().Stored("Test", "Value_FontCharset"), "128");
    TFont read;
    Item().ReadFont(read);
    EXPECT_EQ(read, font);
}

TEST_P(RegFilerTest, FontValuesThatAreNoNumbersFallBack) {
    const TFont current{"Current", 11, clWhite, fsItalic, 1};
    struct Case {
        const char* name;
        const char* suffix;
        const char* stored;
        TFont expected;
    };
    // Each case writes the whole current font, then overwrites one value. Size or color text that
    // is no number or known color keeps the current value, but style and charset text that is no
    // number becomes 0. Colors are read as an identifier in any case, as $ hexadecimal or as
    // decimal, so $000000FF and 255 both give clRed, while nine hex digits are refused. Style 31
    // reads as 15: bits 1, 2, 4 and 8 stay and bit 16 is dropped.
    const Case cases[] = {
        {"SizeKeepsCurrent", "_FontSize", "big", current},
        {"ColorKeepsCurrent", "_FontColor", "reddish", current},
        {"ColorIdentifier", "_FontColor", "CLRED", {"Current", 11, clRed, fsItalic, 1}},
        {"ColorHexadecimal", "_FontColor", "$000000FF", {"Current", 11, clRed, fsItalic, 1}},
        {"ColorDecimal", "_FontColor", "255", {"Current", 11, clRed, fsItalic, 1}},
        {"ColorTooManyDigits", "_FontColor", "$0000000FF", current},
        {"StyleNotANumber", "_FontStyle", "bold", {"Current", 11, clWhite, 0, 1}},
        {"StyleOnlyKnownBits", "_FontStyle", "31", {"Current", 11, clWhite, 15, 1}},
        {"CharsetNotANumber", "_FontCharset", "jis", {"Current", 11, clWhite, fsItalic, 0}},
        {"EmptyName", "_FontName", "", {"", 11, clWhite, fsItalic, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Item().WriteFont(current);
        Backend().Store("Test", std::string("Value") + c.suffix, c.stored);
        TFont font = current;
        Item().ReadFont(font);
        EXPECT_EQ(font, c.expected);
    }
}

TEST_P(RegFilerTest, NothingStoredKeepsTheFont) {
    // With no font values stored, every field stays as it was, the color included.
    const TFont current{"Current", 11, static_cast<TColor>(0x00123456), fsStrikeOut, 2};
    TFont font = current;
    Item().ReadFont(font);
    EXPECT_EQ(font, current);
}

TEST_P(RegFilerTest, StringListShrinksAndEmptyListLeavesNothing) {
    Item().WriteStrings({"a", "b", "c", "d", "e"});
    // Shrinking from five entries to two must delete Item2 to Item4 and leave only the count and
    // two items. The names are upper case because StoredNames folds them.
    Item().WriteStrings({"x", ""});
    EXPECT_THAT(Backend().StoredNames("Test"),
                UnorderedElementsAre("VALUE_ITEMCOUNT", "VALUE_ITEM0", "VALUE_ITEM1"));
    EXPECT_EQ(Backend().Stored("Test", "Value_ItemCount"), "2");
    std::vector<std::string> list{"old"};
    Item().ReadStrings(list);
    EXPECT_THAT(list, ElementsAre("x", ""));

    // An empty list removes even the count, and reading it afterwards clears the target list,
    // including the "x" and "" just read.
    Item().WriteStrings({});
    EXPECT_THAT(Backend().StoredNames("Test"), IsEmpty());
    Item().ReadStrings(list);
    EXPECT_THAT(list, IsEmpty());
}

TEST_P(RegFilerTest, StringListWithBadCountReadsEmpty) {
    // A count that is no number gives an empty list even though Item0 exists, and it still clears
    // what the list held.
    Backend().Store("Test", "Value_ItemCount", "many");
    Backend().Store("Test", "Value_Item0", "a");
    std::vector<std::string> list{"old"};
    Item().ReadStrings(list);
    EXPECT_THAT(list, IsEmpty());
}

TEST_P(RegFilerTest, StreamReadsBackIntoThePosition) {
    std::vector<std::uint8_t> bytes(70);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 37);
    }
    TByteStream out(bytes);
    Item().WriteStream(out);

    TByteStream in(std::vector<std::uint8_t>{0xAA, 0xBB, 0xCC});
    in.SetPosition(1);
    // The stored bytes are written at the current position, overwriting 0xBB and 0xCC and
    // extending the stream. One kept byte plus 70 gives 71 bytes, and the position ends at 1 + 70
    // = 71.
    Item().ReadStream(in);
    std::vector<std::uint8_t> expected{0xAA};
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(in.Bytes(), expected);
    EXPECT_EQ(in.Position(), 71u);
}

TEST_P(RegFilerTest, NothingStoredLeavesTheStream) {
    TByteStream stream(std::vector<std::uint8_t>{1, 2});
    // With nothing stored, neither the bytes nor the position change.
    Item().ReadStream(stream);
    EXPECT_EQ(stream.Bytes(), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(stream.Position(), 0u);
}

namespace {

// A component whose state is one text; a state beginning with '!' cannot be restored.
class TTextComponent : public TStoredComponent {
public:
    explicit TTextComponent(std::string state, bool form = false)
        : FState(std::move(state)), FForm(form) {}
    bool IsForm() const override { return FForm; }
    void WriteState(TByteStream& stream) const override {
        stream.Write(
            std::span(reinterpret_cast<const std::uint8_t*>(FState.data()), FState.size()));
    }
    // The whole rest of the stream is read and checked before FState is assigned, so a throw
    // leaves the previous state in place.
    void ReadState(TByteStream& stream) override {
        const auto bytes = stream.ReadToEnd();
        std::string state(bytes.begin(), bytes.end());
        if (state.starts_with('!')) {
            throw std::runtime_error("not a state");
        }
        FState = std::move(state);
    }
    const std::string& State() const { return FState; }

private:
    std::string FState;
    bool FForm;
};

}  // namespace

TEST_P(RegFilerTest, ComponentRestoresItsState) {
    Item().WriteComponent(TTextComponent("Left=5"));
    TTextComponent component("as designed");
    Item().ReadComponent(component);
    EXPECT_EQ(component.State(), "Left=5");
}

TEST_P(RegFilerTest, ComponentThatFailsToRestoreStaysAsItWas) {
    Item().WriteComponent(TTextComponent("!broken"));
    TTextComponent component("as designed");
    // ReadComponent catches the exception from ReadState, so the component keeps its designed
    // state.
    EXPECT_NO_THROW(Item().ReadComponent(component));
    EXPECT_EQ(component.State(), "as designed");
}

TEST_P(RegFilerTest, FormIsNeverStored) {
    // A component whose IsForm is true is neither written nor read back.
    Item().WriteComponent(TTextComponent("Left=5", true));
    EXPECT_THAT(Backend().StoredNames("Test"), IsEmpty());
    TTextComponent component("as designed");
    Item().ReadComponent(component);
    EXPECT_EQ(component.State(), "as designed");
}

TEST_P(RegFilerTest, WithoutSelectedItemNothingHappens) {
    TRegFiler& filer = Manager().Filer("Unknown");
    EXPECT_THAT(Backend().Messages(), ElementsAre("[' Unknown '] is invalid."));
    // After the one report made when the name is selected, reads give false, 0 and "". The writes
    // and the font, list and stream reads change nothing, store nothing and add no message.
    EXPECT_FALSE(filer.ReadBool());
    EXPECT_EQ(filer.ReadInteger(), 0);
    EXPECT_EQ(filer.ReadString(), "");
    filer.WriteInteger(5);
    filer.WriteString("x");
    filer.WriteBool(true);
    filer.WriteStrings({"a"});
    TFont font{"Keep", 1, clBlack, 0, 0};
    filer.WriteFont(font);
    filer.ReadFont(font);
    EXPECT_EQ(font, (TFont{"Keep", 1, clBlack, 0, 0}));
    std::vector<std::string> list{"keep"};
    filer.ReadStrings(list);
    EXPECT_THAT(list, ElementsAre("keep"));
    TByteStream stream(std::vector<std::uint8_t>{1});
    filer.WriteStream(stream);
    filer.ReadStream(stream);
    EXPECT_EQ(stream.Bytes(), std::vector<std::uint8_t>{1});
    EXPECT_THAT(Backend().Messages(), ElementsAre("[' Unknown '] is invalid."));
    EXPECT_THAT(Backend().StoredNames("Test"), IsEmpty());
}

TEST_P(RegFilerTest, EmptySectionOrIdentIsNeverStored) {
    TRegFiler& filer = Manager().Filer("Raw");
    // Raw access with an empty section or ident neither writes nor deletes, reads return the given
    // default, and no message is issued.
    filer.WriteValue("", "Value", "x");
    filer.WriteValue("Test", "", "x");
    filer.DeleteValue("", "Value");
    EXPECT_EQ(filer.ReadValue("Test", "", "default"), "default");
    EXPECT_EQ(filer.ReadValue("", "Value", "default"), "default");
    EXPECT_THAT(Backend().StoredNames("Test"), IsEmpty());
    EXPECT_THAT(Backend().Messages(), IsEmpty());
}

TEST_P(RegFilerTest, ValueNamesWithoutRegardToCase) {
    Backend().Store("Test", "Value", "1");
    // Section and ident match in any case: "TEST" and "value" find what was stored as Test and
    // Value.
    EXPECT_EQ(Manager().Filer("Raw").ReadValue("TEST", "value", "0"), "1");
}

INSTANTIATE_TEST_SUITE_P(Backends, RegFilerTest, ::testing::ValuesIn(AllBackends()),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << info.param;
                             return name.str();
                         });
