#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Conversions between the UTF-8 of files, grid text and written markup and the UTF-16 of the
// XML tree. Neither direction ever fails: what cannot be converted becomes U+FFFD.

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Result of reading one UTF-8 sequence: the code point, or kReplacementCharacter with
// Valid == false; Length is the number of bytes consumed (the maximal subpart for an ill-formed
// sequence, so that every reader of the program replaces the same bytes).
struct TUtf8Step {
    char32_t CodePoint;
    std::size_t Length;
    bool Valid;
};
// Reads the sequence starting at s[i]; i must be less than s.size().
TUtf8Step ReadUtf8(std::string_view s, std::size_t i);

// Decodes UTF-8. Each maximal ill-formed subsequence (stray continuation byte, truncated or
// overlong sequence, encoded surrogate, value above U+10FFFF) becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

// Encodes UTF-16 as RFC 3629 UTF-8; an unpaired surrogate becomes U+FFFD (EF BF BD) instead of
// the three bytes of the surrogate itself, which no UTF-8 reader accepts.
std::string Utf16ToUtf8(std::u16string_view utf16);
void AppendUtf8(std::u16string_view utf16, std::string& out);

// True when bytes are well-formed UTF-8 by RFC 3629 (no overlongs, surrogates or values above
// U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// IsValidUtf8 of a text handed over in pieces cut anywhere, even inside a character.
class TUtf8Check {
public:
    void Feed(std::string_view bytes);
    // False once the bytes fed so far hold an ill-formed sequence (one left open at the end of
    // the last piece, which the next may finish, is not one yet).
    bool Valid() const { return !FBad; }
    // Whether the whole text fed was well-formed; no more bytes may be fed after it.
    bool Complete();

private:
#if defined(__SSE2__)
    static constexpr std::size_t kBlock = 64;
    void Block(const unsigned char* at);
    std::uint64_t FWanted = 0;  // continuation bytes wanted at the start of the next block
    std::uint64_t FNarrow = 0;  // the last byte was E0 (bit 0), ED, F0 or F4 (bit 3)
    unsigned char FHeldBytes[kBlock] = {};
    std::size_t FHeld = 0;  // bytes of a block not yet whole
#else
    std::uint64_t FState = 0;
#endif
    bool FBad = false;
};

// Reads the code point starting at s[i] and moves i past it; an unpaired surrogate gives
// U+FFFD. i must be less than s.size().
inline char32_t NextUtf16CodePoint(std::u16string_view s, std::size_t& i) {
    const char32_t unit = s[i++];
    if (unit < 0xD800 || unit > 0xDFFF) {
        return unit;
    }
    if (unit <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
        const char32_t low = s[i++];
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    return kReplacementCharacter;
}

// Writes the UTF-8 bytes of a code point (at most U+10FFFF, not a surrogate) into out, which
// has room for 4 bytes, and returns how many were written.
inline std::size_t EncodeUtf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}
