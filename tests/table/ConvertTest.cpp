/*
 * Tests StrToInt: signs, leading blanks, $ and 0x hexadecimal and the full 32-bit range are read,
 * and every other text throws EConvertError whose message quotes the text.
 */
#include "Convert.h"

#include <gtest/gtest.h>

TEST(Convert, StrToIntAcceptsIntegers) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {{"0", 0},
                          {"12", 12},
                          {"-3", -3},
                          {"+7", 7},
                          {"  5", 5},
                          {"$1F", 31},
                          {"0x10", 16},
                          {"2147483647", INT32_MAX},
                          {"-2147483648", INT32_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    }
}

TEST(Convert, StrToIntRefusesEverythingElseNamingTheText) {
    // Trailing blanks, one past INT32_MAX, doubled signs, a bare $, full-width digits and
    // exponents must all be refused.
    for (const char* text :
         {"", " ", "abc", "1.5", "12 ", "2147483648", "--1", "$", "１２", "1e3"}) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' は整数ではありません");
        }
    }
}
