#include "Utf.h"

#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Where the run of ASCII bytes from i on ends: such runs are most of a table's text and are
// passed 16 (or 8) bytes at a time.
std::size_t AsciiEnd(const unsigned char* bytes, std::size_t i, std::size_t n) {
#if defined(__SSE2__)
    while (i + 16 <= n) {
        const int mask = _mm_movemask_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
        if (mask != 0) {
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
        i += 16;
    }
#endif
    while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        word &= 0x8080808080808080ULL;
        if (word != 0) {
            // The first byte in memory order is the lowest one on the little-endian machines
            // this is built for; elsewhere the byte loop below finds it.
            if constexpr (std::endian::native == std::endian::little) {
                return i + static_cast<std::size_t>(std::countr_zero(word) / 8);
            }
            break;
        }
        i += 8;
    }
    while (i < n && bytes[i] < 0x80) {
        ++i;
    }
    return i;
}

bool IsContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        i = AsciiEnd(bytes, i, n);
        // A run of other characters (Japanese text is mostly three-byte ones) is checked in
        // one loop: the two- and three-byte forms without limits on their second byte here,
        // the rest by the full table.
        while (i < n && bytes[i] >= 0x80) {
            const unsigned char lead = bytes[i];
            if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && i + 2 < n &&
                IsContinuationByte(bytes[i + 1]) && IsContinuationByte(bytes[i + 2])) {
                i += 3;
            } else if (lead >= 0xC2 && lead <= 0xDF && i + 1 < n &&
                       IsContinuationByte(bytes[i + 1])) {
                i += 2;
            } else {
                const TUtf8Step step = ReadUtf8(text, i);
                if (!step.Valid) {
                    return false;
                }
                i += step.Length;
            }
        }
    }
    return true;
}
