/*
 * Checks conversion between colour values and their text in both directions: named constants print
 * as their identifier, other values as "$" plus eight hexadecimal digits, and parsing also accepts
 * other spellings but rejects malformed text with an empty optional.
 */
#include "Font.h"

#include <gtest/gtest.h>

// Each case runs both ways, so every text here is exactly what ColorToString prints and also
// parses back to the same value.
TEST(ColorText, IdentifiersAndHexadecimal) {
    const struct {
        TColor color;
        const char* text;
    } cases[] = {
        {clBlack, "clBlack"},
        {clRed, "clRed"},
        {0xFF0000, "clBlue"},
        {clWindowText, "clWindowText"},
        {0x1FFFFFFF, "clNone"},
        {0x00123456, "$00123456"},
        {static_cast<TColor>(0xFF000099), "$FF000099"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColorToString(c.color), c.text);
        EXPECT_EQ(StringToColor(c.text), c.color);
    }
}

// Parsing only: "CLRED", "$ff" and "255" all give clRed, while a leading blank, a bare "$", too
// many digits or an unknown word give nullopt.
TEST(ColorText, OtherSpellingsAndUnknownText) {
    const struct {
        const char* text;
        std::optional<TColor> color;
    } cases[] = {
        {"CLRED", clRed},       {"$ff", clRed},
        {"255", clRed},         {"-16777208", clWindowText},
        {"$", std::nullopt},    {"$123456789", std::nullopt},
        {"$12G", std::nullopt}, {"red", std::nullopt},
        {"", std::nullopt},     {" clRed", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToColor(c.text), c.color);
    }
}
