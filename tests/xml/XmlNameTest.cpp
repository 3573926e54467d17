#include "XmlName.h"

#include <gtest/gtest.h>

#include "XmlTestSupport.h"

namespace {

struct NameCase {
    std::u16string name;
    bool valid;
};

const NameCase kNameCases[] = {
    {u"td", true},
    {u"_x", true},
    {u":a", true},
    {u"a-b.c_1:d", true},
    {u"\u30C7\u30FC\u30BF", true},  // katakana
    {u"\u8868\u984C", true},        // kanji
    {u"x\u00B7y", true},            // middle dot inside
    {u"e\u0301", true},             // combining mark inside
    {u"\U00010000x", true},         // supplementary letter as a pair
    {u"\uFFFD", true},
    {u"", false},
    {u"my div", false},
    {u"1a", false},
    {u"-a", false},
    {u".a", false},
    {u"\u00B7a", false},
    {u"\u0301e", false},
    {u"a>", false},
    {u"a\tb", false},
    {u"a=b", false},
    {u"\u00D7", false},   // multiplication sign
    {u"a\u037E", false},  // Greek question mark
    {u"\u3000a", false},  // ideographic space
    {u"a\uFFFE", false},
    {u"\U000F0000", false},               // beyond the Name ranges
    {std::u16string(u"a\xD800"), false},  // unpaired surrogate
    {std::u16string(u"\xDC00"
                    u"a"),
     false},
};

}  // namespace

TEST(XmlName, FollowsTheXmlNameProduction) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(U8(c.name));
        EXPECT_EQ(IsXmlName(c.name), c.valid);
    }
}
