#include "Utf.h"

#include <cstdint>
#include <cstring>

// The well-formed sequences of Unicode's table 3-7: the lead byte fixes the length and the
// range of the second byte; later bytes are plain continuation bytes.
TUtf8Step ReadUtf8(std::string_view s, std::size_t i) {
    const auto byteAt = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t lead = byteAt(i);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) {
            low = 0xA0;  // below: overlong
        } else if (lead == 0xED) {
            high = 0x9F;  // above: surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) {
            low = 0x90;  // below: overlong
        } else if (lead == 0xF4) {
            high = 0x8F;  // above: beyond U+10FFFF
        }
    } else {
        return {kReplacementCharacter, 1, false};
    }
    std::size_t k = i + 1;
    for (std::size_t n = 1; n < length; ++n, ++k) {
        if (k >= s.size() || byteAt(k) < low || byteAt(k) > high) {
            return {kReplacementCharacter, k - i, false};
        }
        cp = (cp << 6) | (byteAt(k) & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {cp, length, true};
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const TUtf8Step step = ReadUtf8(utf8, i);
        i += step.Length;
        if (step.CodePoint < 0x10000) {
            out.push_back(static_cast<char16_t>(step.CodePoint));
        } else {
            const char32_t v = step.CodePoint - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

void AppendUtf8(std::u16string_view utf16, std::string& out) {
    char bytes[4];
    std::size_t i = 0;
    while (i < utf16.size()) {
        out.append(bytes, EncodeUtf8(NextUtf16CodePoint(utf16, i), bytes));
    }
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    AppendUtf8(utf16, out);
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    const auto byteAt = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
    const auto isContinuation = [&](std::size_t k) { return (byteAt(k) & 0xC0) == 0x80; };
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        // Runs of ASCII, most of a table's text, are passed eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if ((word & 0x8080808080808080ULL) != 0) {
                break;
            }
            i += 8;
        }
        if (i == n) {
            break;
        }
        const std::uint8_t lead = byteAt(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The two- and three-byte forms without limits on their second byte are checked here;
        // the rest by the full table.
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < n && isContinuation(i + 1)) {
            i += 2;
            continue;
        }
        if (((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) && i + 2 < n &&
            isContinuation(i + 1) && isContinuation(i + 2)) {
            i += 3;
            continue;
        }
        const TUtf8Step step = ReadUtf8(bytes, i);
        if (!step.Valid) {
            return false;
        }
        i += step.Length;
    }
    return true;
}
