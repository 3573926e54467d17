#include "Utf.h"

#include <algorithm>
#include <array>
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
[[maybe_unused]] std::size_t AsciiEnd(const unsigned char* bytes, std::size_t i, std::size_t n) {
#if defined(__SSE2__)
    while (i + 16 <= n) {
        const int mask =
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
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

// The checking of UTF-8 as a machine of nine states, each the offset of its six bits in a row
// of the table below: the row of a byte holds, for every state, the state the byte leads to, so
// that a step is one load and one shift, with no branch to guess wrong on mixed text.
enum TUtf8State : std::uint8_t {
    usAccept = 0,    // between characters
    usError = 6,     // ill-formed; stays so
    usNeed1 = 12,    // one continuation byte to come
    usNeed2 = 18,    // two
    usAfterE0 = 24,  // E0: the next byte A0–BF, then one more
    usAfterEd = 30,  // ED: the next byte 80–9F (no surrogates), then one more
    usAfterF0 = 36,  // F0: the next byte 90–BF, then two more
    usNeed3 = 42,    // F1–F3: three continuation bytes
    usAfterF4 = 48,  // F4: the next byte 80–8F (nothing past U+10FFFF), then two more
};

constexpr std::uint8_t Utf8Next(std::uint8_t state, int byte) {
    const auto in = [&](int low, int high) { return byte >= low && byte <= high; };
    switch (state) {
        case usAccept:
            return byte < 0x80      ? usAccept
                   : in(0xC2, 0xDF) ? usNeed1
                   : byte == 0xE0   ? usAfterE0
                   : byte == 0xED   ? usAfterEd
                   : in(0xE1, 0xEF) ? usNeed2
                   : byte == 0xF0   ? usAfterF0
                   : in(0xF1, 0xF3) ? usNeed3
                   : byte == 0xF4   ? usAfterF4
                                    : usError;
        case usNeed1:
            return in(0x80, 0xBF) ? usAccept : usError;
        case usNeed2:
            return in(0x80, 0xBF) ? usNeed1 : usError;
        case usAfterE0:
            return in(0xA0, 0xBF) ? usNeed1 : usError;
        case usAfterEd:
            return in(0x80, 0x9F) ? usNeed1 : usError;
        case usAfterF0:
            return in(0x90, 0xBF) ? usNeed2 : usError;
        case usNeed3:
            return in(0x80, 0xBF) ? usNeed2 : usError;
        case usAfterF4:
            return in(0x80, 0x8F) ? usNeed2 : usError;
        default:
            return usError;
    }
}

constexpr std::array<std::uint64_t, 256> MakeUtf8Rows() {
    std::array<std::uint64_t, 256> rows{};
    constexpr std::uint8_t kStates[] = {usAccept,  usError,   usNeed1, usNeed2,  usAfterE0,
                                        usAfterEd, usAfterF0, usNeed3, usAfterF4};
    for (int byte = 0; byte < 256; ++byte) {
        for (const std::uint8_t state : kStates) {
            rows[byte] |= std::uint64_t{Utf8Next(state, byte)} << state;
        }
    }
    return rows;
}

constexpr std::array<std::uint64_t, 256> kUtf8Rows = MakeUtf8Rows();

}  // namespace

#if defined(__SSE2__)

namespace {

// Bit k set where byte k of the 64 bytes in v (four blocks) meets compare against byte.
template <typename Compare>
inline std::uint64_t Mask(const __m128i (&v)[4], char byte, Compare compare) {
    const __m128i b = _mm_set1_epi8(byte);
    std::uint64_t mask = 0;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        mask |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(compare(v[k], b)))}
                << (16 * k);
    }
    return mask;
}

// Above limit, compared as signed bytes: bytes from 0x80 on are negative, in their order, and
// ASCII is above them all.
inline std::uint64_t Above(const __m128i (&v)[4], char limit) {
    return Mask(v, limit, [](__m128i x, __m128i l) { return _mm_cmpgt_epi8(x, l); });
}

inline std::uint64_t Equal(const __m128i (&v)[4], char byte) {
    return Mask(v, byte, [](__m128i x, __m128i b) { return _mm_cmpeq_epi8(x, b); });
}

}  // namespace

void TUtf8Check::Block(const unsigned char* at) {
    __m128i v[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
    }
    const __m128i any = _mm_or_si128(_mm_or_si128(v[0], v[1]), _mm_or_si128(v[2], v[3]));
    if ((_mm_movemask_epi8(any) | FWanted | FNarrow) == 0) {
        return;  // ASCII, with no sequence open
    }
    const auto as = [](int byte) { return static_cast<char>(byte); };
    // Every mask but high has its ASCII bits cleared by it.
    const std::uint64_t high = ~Above(v, as(0xFF));
    const std::uint64_t fromC0 = high & Above(v, as(0xBF));
    const std::uint64_t fromE0 = high & Above(v, as(0xDF));
    const std::uint64_t continuation = high & ~fromC0;
    // The lead bytes that are never well-formed (C0, C1, F5 on) or narrow the range of their
    // second byte (E0, ED, F0, F4: no overlong forms, surrogates or values past U+10FFFF), and
    // the four-byte ones, are rare: looked for at once, and apart only when one is there.
    __m128i rare = _mm_setzero_si128();
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        rare = _mm_or_si128(
            rare,
            _mm_or_si128(
                // F0 on: above EF as signed bytes and negative (only the top bits count).
                _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(v[k], _mm_set1_epi8(as(0xEF))), v[k]),
                             _mm_cmpeq_epi8(_mm_and_si128(v[k], _mm_set1_epi8(as(0xFE))),
                                            _mm_set1_epi8(as(0xC0)))),
                _mm_or_si128(_mm_cmpeq_epi8(v[k], _mm_set1_epi8(as(0xE0))),
                             _mm_cmpeq_epi8(v[k], _mm_set1_epi8(as(0xED))))));
    }
    // Each lead byte wants the next one, two or three bytes to be continuation bytes, and only
    // the bytes some lead wants may be ones.
    if ((_mm_movemask_epi8(rare) | FNarrow) == 0) {
        const std::uint64_t wanted = FWanted | (fromC0 << 1) | (fromE0 << 2);
        FBad = FBad || wanted != continuation;
        FWanted = (fromC0 >> 63) | (fromE0 >> 62);
        return;
    }
    const std::uint64_t fromC2 = high & Above(v, as(0xC1));
    const std::uint64_t fromF0 = high & Above(v, as(0xEF));
    const std::uint64_t fromF5 = high & Above(v, as(0xF4));
    const std::uint64_t lead = fromC2 & ~fromF5;
    const std::uint64_t longer = fromE0 & ~fromF5;
    const std::uint64_t longest = fromF0 & ~fromF5;
    const std::uint64_t wanted = FWanted | (lead << 1) | (longer << 2) | (longest << 3);
    std::uint64_t bad = (wanted ^ continuation) | (fromC0 & ~fromC2) | fromF5;
    const std::uint64_t e0 = fromE0 & ~Above(v, as(0xE0));
    const std::uint64_t ed = Equal(v, as(0xED));
    const std::uint64_t f0 = fromF0 & ~Above(v, as(0xF0));
    const std::uint64_t f4 = Equal(v, as(0xF4));
    const std::uint64_t below90 = continuation & ~Above(v, as(0x8F));
    const std::uint64_t belowA0 = continuation & ~Above(v, as(0x9F));
    const std::uint64_t afterE0 = (FNarrow & 1) | (e0 << 1);
    const std::uint64_t afterEd = ((FNarrow >> 1) & 1) | (ed << 1);
    const std::uint64_t afterF0 = ((FNarrow >> 2) & 1) | (f0 << 1);
    const std::uint64_t afterF4 = ((FNarrow >> 3) & 1) | (f4 << 1);
    bad |= (afterE0 & belowA0) | (afterEd & continuation & ~belowA0) | (afterF0 & below90) |
           (afterF4 & continuation & ~below90);
    FNarrow = (e0 >> 63) | ((ed >> 63) << 1) | ((f0 >> 63) << 2) | ((f4 >> 63) << 3);
    FBad = FBad || bad != 0;
    FWanted = (lead >> 63) | (longer >> 62) | (longest >> 61);
}

void TUtf8Check::Feed(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    while (n > 0 && !FBad) {
        if (FHeld == 0 && n >= kBlock) {
            Block(s);
            s += kBlock;
            n -= kBlock;
            continue;
        }
        const std::size_t take = std::min(n, kBlock - FHeld);
        std::memcpy(FHeldBytes + FHeld, s, take);
        FHeld += take;
        s += take;
        n -= take;
        if (FHeld == kBlock) {
            Block(FHeldBytes);
            FHeld = 0;
        }
    }
    if (FBad || FHeld == 0) {
        return;
    }
    // The bytes held are checked with the next ones; for Valid() to speak for every whole
    // character fed, they are run through the machine now too, from where the blocks left off.
    std::uint64_t state = (FNarrow & 1) != 0   ? usAfterE0
                          : (FNarrow & 2) != 0 ? usAfterEd
                          : (FNarrow & 4) != 0 ? usAfterF0
                          : (FNarrow & 8) != 0 ? usAfterF4
                          : FWanted == 0       ? usAccept
                          : FWanted == 1       ? usNeed1
                          : FWanted == 3       ? usNeed2
                                               : usNeed3;
    for (std::size_t k = 0; k < FHeld; ++k) {
        state = (kUtf8Rows[FHeldBytes[k]] >> state) & 63;
    }
    FBad = state == usError;
}

bool TUtf8Check::Complete() {
    if (FHeld > 0) {
        // Filled up with ASCII: a sequence left unfinished meets a byte that is no
        // continuation byte.
        std::memset(FHeldBytes + FHeld, 0, kBlock - FHeld);
        FHeld = 0;
        Block(FHeldBytes);
    }
    return !FBad && FWanted == 0;
}

bool IsValidUtf8(std::string_view text) {
    TUtf8Check check;
    check.Feed(text);
    return check.Complete();
}

#else

void TUtf8Check::Feed(std::string_view bytes) {
    for (const char c : bytes) {
        FState = (kUtf8Rows[static_cast<unsigned char>(c)] >> FState) & 63;
    }
    FBad = FBad || FState == usError;
}

bool TUtf8Check::Complete() {
    return !FBad && FState == usAccept;
}

bool IsValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::uint64_t state = usAccept;
    while (i < n) {
        // Between characters, runs of ASCII go by in blocks.
        if (state == usAccept) {
            i = AsciiEnd(bytes, i, n);
        }
        // Then the machine, a block's worth of bytes at least, before looking for ASCII again.
        const std::size_t stop = std::min(n, i + 16);
        for (; i < stop; ++i) {
            state = (kUtf8Rows[bytes[i]] >> state) & 63;
        }
        if (state == usError) {
            return false;
        }
    }
    return state == usAccept;
}

#endif
