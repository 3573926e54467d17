/*
 * Table-driven checks of TNumberFormat, which is built from a format code. Number renders a value
 * for a given date system and returns nothing when the code is not applied. Text fills a code's
 * text section. BuiltInCode maps a built-in id to its code string, or to an empty string for an
 * unknown id. Each test constructs formats directly and compares the strings with what the
 * spreadsheet shows.
 */
#include "NumberFormat.h"

#include <gtest/gtest.h>

namespace {

// One case: the value, the code it is formatted with, and the text expected. name appears in the
// failure trace.
struct TFormatCase {
    const char* name;
    double value;
    const char* code;
    const char* shown;  // nullptr: not applied (the value goes as General)
};

const TFormatCase kCases[] = {
    {"GeneralInteger", 42, "General", "42"},
    {"GeneralFraction", 1.0 / 3, "General", "0.333333333"},
    {"GeneralRoundsToElevenCharacters", 123.456789012345, "General", "123.456789"},
    {"GeneralLargeIsScientific", 123456789012.0, "General", "1.23457E+11"},
    {"GeneralElevenDigitsStay", 12345678901.0, "General", "12345678901"},
    {"GeneralTinyIsScientific", 1.5e-10, "General", "1.5E-10"},
    {"GeneralNegative", -0.5, "General", "-0.5"},
    {"Integer", 2.5, "0", "3"},
    {"IntegerNegativeRoundsAwayFromZero", -2.5, "0", "-3"},
    {"TwoDecimals", 2.675, "0.00", "2.68"},
    {"TwoDecimalsPadded", 3, "0.00", "3.00"},
    {"Thousands", 1234567, "#,##0", "1,234,567"},
    {"ThousandsDecimals", -1234.5, "#,##0.00", "-1,234.50"},
    {"ThousandsSmall", 12, "#,##0", "12"},
    {"ZeroWithHashes", 0, "#,##0", "0"},
    {"OptionalDecimals", 1.5, "0.##", "1.5"},
    {"PercentNone", 0.256, "0%", "26%"},
    {"PercentDecimals", 0.25678, "0.00%", "25.68%"},
    {"Scientific", 12345, "0.00E+00", "1.23E+04"},
    {"ScientificSmall", 0.00012345, "0.00E+00", "1.23E-04"},
    {"ScientificMinusSign", 12345, "0.0E-0", "1.2E4"},
    {"Engineering", 12345, "##0.0E+0", "12.3E+3"},
    {"CurrencyLiteral", 1234, "\"¥\"#,##0", "¥1,234"},
    {"CurrencyLocaleSymbol", 1234.5, "[$¥-411]#,##0.00", "¥1,234.50"},
    {"DollarPlain", 5, "$#,##0", "$5"},
    {"NegativeSectionRed", -1234, "\"¥\"#,##0;[Red]\"¥\"\\-#,##0", "¥-1,234"},
    {"NegativeSectionParentheses", -1234, "#,##0;(#,##0)", "(1,234)"},
    {"ZeroSection", 0, "0;-0;\"ゼロ\"", "ゼロ"},
    {"EmptyZeroSection", 0, "0;-0;", ""},
    {"ColourIgnored", 7, "[Blue]0", "7"},
    {"ScaledByThousands", 1234567, "#,##0,", "1,235"},
    {"PhoneLiterals", 5551234, "000-0000", "555-1234"},
    {"LeadingZeros", 42, "00000", "00042"},
    {"EscapedLiteral", 3, "0\\ \"個\"", "3 個"},
    {"UnderscoreRoom", 3, "0_)", "3 "},
    {"DateSlashes", 45356, "yyyy/m/d", "2024/3/5"},
    {"DatePadded", 45356, "yyyy/mm/dd", "2024/03/05"},
    {"DateKanji", 45356, "yyyy\"年\"m\"月\"d\"日\"", "2024年3月5日"},
    {"DateKanjiUnquoted", 45356, "yyyy年m月d日", "2024年3月5日"},
    {"DateTime", 45356.5453125, "yyyy/m/d hh:mm:ss", "2024/3/5 13:05:15"},
    {"MinutesAfterHours", 0.75, "h:mm", "18:00"},
    {"MonthNames", 45356, "d-mmm-yy", "5-Mar-24"},
    {"LongNames", 45356, "dddd, mmmm d", "Tuesday, March 5"},
    {"JapaneseWeekday", 45356, "m/d(aaa)", "3/5(火)"},
    {"JapaneseWeekdayLong", 45356, "aaaa", "火曜日"},
    {"TwelveHour", 0.75, "h:mm AM/PM", "6:00 PM"},
    {"ElapsedHours", 1.5, "[h]:mm:ss", "36:00:00"},
    {"SubSeconds", 0.0000123, "mm:ss.0", "00:01.1"},
    {"SecondsRoundToTheNextHour", 0.041666, "h:mm:ss", "1:00:00"},
    {"Leap1900Quirk", 60, "yyyy/m/d", "1900/2/29"},
    {"Before1900Quirk", 59, "yyyy/m/d", "1900/2/28"},
    {"After1900Quirk", 61, "yyyy/m/d", "1900/3/1"},
    {"DayZero", 0, "yyyy/m/d", "1900/1/0"},
    {"NegativeDate", -1, "yyyy/m/d", nullptr},
    {"Condition", 5, "[>100]0;0", nullptr},
    {"Fraction", 1.5, "# ?/?", nullptr},
    {"Era", 45356, "[$-411]ggge\"年\"", nullptr},
    {"PercentPastTheLargestNumber", 1.7e308, "0.00%", nullptr},
    {"ScientificOfTheSmallestNumber", 4e-320, "0.00E+00", nullptr},
    {"ScientificOfASmallNumber", 1.5e-200, "0.00E+00", "1.50E-200"},
};

}  // namespace

// Every case uses the 1900 date system. The ASSERT stops the whole test at the first case that
// returns nothing where a string was expected.
TEST(NumberFormat, ShowsValuesAsTheSpreadsheetDoes) {
    for (const TFormatCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> shown =
            TNumberFormat(c.code).Number(c.value, TDateSystem::ds1900);
        if (c.shown) {
            ASSERT_TRUE(shown.has_value());
            EXPECT_EQ(*shown, c.shown);
        } else {
            // gtest streams the message only when the expectation fails, that is when shown holds
            // a value, so *shown is read only then.
            EXPECT_FALSE(shown.has_value()) << *shown;
        }
    }
}

// The same serial is another day in the 1904 system: no leap-year quirk, day 0 is 1904-01-01.
TEST(NumberFormat, CountsDaysInEitherDateSystem) {
    // Day 0 is 1904/1/1 in the 1904 system. Serial 43894 is 2024/3/5 there but 2020/3/4 in the
    // 1900 system; 43894 + 1462 = 45356, the 1900 serial that the earlier table shows as 2024/3/5.
    const TNumberFormat format("yyyy/m/d");
    EXPECT_EQ(format.Number(0, TDateSystem::ds1904), "1904/1/1");
    EXPECT_EQ(format.Number(43894, TDateSystem::ds1904), "2024/3/5");
    EXPECT_EQ(format.Number(43894, TDateSystem::ds1900), "2020/3/4");
}

TEST(NumberFormat, BuiltInIdsShowAsAJapaneseSpreadsheetDoes) {
    const struct {
        int id;
        double value;
        const char* shown;
    } kBuiltIns[] = {
        {1, 3.7, "4"},
        {2, 3.14159, "3.14"},
        {3, 1234, "1,234"},
        {4, 1234.5, "1,234.50"},
        {9, 0.5, "50%"},
        {10, 0.5, "50.00%"},
        {11, 1234, "1.23E+03"},
        {14, 45356, "2024/3/5"},
        {22, 45356.5, "2024/3/5 12:00"},
        {31, 45356, "2024年3月5日"},
        {49, 12, "12"},
    };
    // Each id's code string is turned into a format and applied like any written code. Id 200 has
    // no built-in code, so BuiltInCode returns an empty string.
    for (const auto& c : kBuiltIns) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(TNumberFormat(std::string(TNumberFormat::BuiltInCode(c.id)))
                      .Number(c.value, TDateSystem::ds1900),
                  c.shown);
    }
    EXPECT_TRUE(TNumberFormat::BuiltInCode(200).empty());
}

// "@" marks where the text goes, with the section's quoted literals around it. In a four-section
// code the fourth section is the text section. A code with no text section, such as 0.00, returns
// the text unchanged.
TEST(NumberFormat, TextTakesTheTextSectionsLiterals) {
    EXPECT_EQ(TNumberFormat("@").Text("abc"), "abc");
    EXPECT_EQ(TNumberFormat("\"名前: \"@").Text("abc"), "名前: abc");
    EXPECT_EQ(TNumberFormat("0;-0;0;\"[\"@\"]\"").Text("x"), "[x]");
    EXPECT_EQ(TNumberFormat("0.00").Text("text"), "text");
}
