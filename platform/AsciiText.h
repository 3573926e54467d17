#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Names of settings, sections, keys, tags and attributes compare without regard to case,
// folding the ASCII letters only, so that UTF-8 bytes of other scripts never change.
inline char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return AsciiUpper(c); });
    return upper;
}

inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return AsciiLower(c); });
    return lower;
}

inline bool AsciiSameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiUpper(x) == AsciiUpper(y);
           });
}

// The value of an ASCII hexadecimal digit in either case, −1 for any other byte.
inline int AsciiHexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char upper = AsciiUpper(c);
    return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : -1;
}

// Space, tab, LF, FF or CR: the white space of markup, which separates tokens in an attribute
// value and which a browser collapses.
inline bool IsAsciiWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// True when text holds only ASCII white space (or nothing).
inline bool IsAsciiBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return IsAsciiWhiteSpace(c); });
}
