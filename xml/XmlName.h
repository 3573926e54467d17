#pragma once

#include <string_view>

// True when name is an XML 1.0 (fifth edition) Name: not empty, a NameStartChar (letters of
// every script, "_", ":") followed by NameChars (also digits, "-", ".", U+00B7 and combining
// marks). Characters beyond the basic plane count only as a well-formed surrogate pair.
bool IsXmlName(std::u16string_view name);

// True when c is a Char of XML 1.0: tab, line feed, carriage return, U+0020–U+D7FF,
// U+E000–U+FFFD and U+10000–U+10FFFF. Every other character makes markup that no XML parser
// accepts; the writers put U+FFFD in its place.
constexpr bool IsXmlChar(char32_t c) {
    return c >= 0x20
               ? (c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF))
               : (c == 0x09 || c == 0x0A || c == 0x0D);
}
