/*
 * Tests a UTF-16 string against the XML Name rule by decoding it one code point at a time. The
 * first code point is checked with the start-character set and every later one with the wider
 * name-character set.
 */
#include "XmlName.h"

#include "Utf.h"

namespace {

bool IsNameStartChar(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_' || c == U':' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
    // Every NameStartChar is also a NameChar, with digits, "-", ".", U+00B7 and combining marks
    // added.
    return IsNameStartChar(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

}  // namespace

bool IsXmlName(std::u16string_view name) {
    std::size_t i = 0;
    bool first = true;
    while (i < name.size()) {
        const std::size_t start = i;
        // Advances i past one code point, so a surrogate pair moves i by two.
        const char32_t c = NextUtf16CodePoint(name, i);
        // An unpaired surrogate decodes to U+FFFD, which is itself a NameStartChar.
        if (c == kReplacementCharacter && name[start] != u'\uFFFD') {
            return false;
        }
        if (first ? !IsNameStartChar(c) : !IsNameChar(c)) {
            return false;
        }
        first = false;
    }
    // An empty name never clears first and is refused.
    return !first;
}
