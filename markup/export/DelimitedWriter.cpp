#include "DelimitedWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether a byte of the word equals b (the classic test for a zero byte, after an exclusive or).
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
inline std::uint64_t Equal(std::uint64_t word, unsigned char b) {
    const std::uint64_t x = word ^ (kOnes * b);
    return (x - kOnes) & ~x & kHighs;
}

// Whether the text holds a byte that makes it quoted, eight bytes at a time: most fields of a
// large table hold none.
bool NeedsQuotes(std::string_view text, char separator) {
    const auto sep = static_cast<unsigned char>(separator);
    const auto any = [sep](std::uint64_t word) {
        return (Equal(word, sep) | Equal(word, '"') | Equal(word, '\n') | Equal(word, '\r')) != 0;
    };
    if (text.size() < 8) {
        for (const char c : text) {
            if (c == separator || c == '"' || c == '\n' || c == '\r') {
                return true;
            }
        }
        return false;
    }
    std::uint64_t word;
    for (std::size_t i = 0; i + 8 < text.size(); i += 8) {
        std::memcpy(&word, text.data() + i, 8);
        if (any(word)) {
            return true;
        }
    }
    // The last eight bytes, which may overlap the word before.
    std::memcpy(&word, text.data() + text.size() - 8, 8);
    return any(word);
}

// Puts the field at p, quoted when it must be, and returns the end; p has room for twice the
// text and two quotes.
char* PutDelimitedField(char* p, std::string_view text, char separator) {
    if (!NeedsQuotes(text, separator)) {
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    }
    *p++ = '"';
    for (const char c : text) {
        if (c == '"') {
            *p++ = '"';
        }
        *p++ = c;
    }
    *p++ = '"';
    return p;
}

#if defined(__SSE2__)
// PutDelimitedField for a text that may be read kExportReadAhead bytes past its end: looked at
// and copied 16 bytes at a time, the common field with nothing to quote in one step.
char* PutReadAheadField(char* p, std::string_view text, char separator) {
    static_assert(kExportReadAhead >= 16);
    const __m128i sep = _mm_set1_epi8(separator);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const char* const s = text.data();
    const std::size_t n = text.size();
    for (std::size_t k = 0; k < n; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, sep), _mm_cmpeq_epi8(v, quote)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)))));
        if (n - k < 16) {
            mask &= (1U << (n - k)) - 1;
        }
        if (mask != 0) {
            return PutDelimitedField(p, text, separator);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + k), v);
    }
    return p + n;
}
#endif

}  // namespace

TDelimitedWriter::TDelimitedWriter(TStream& stream, char separator, bool byteOrderMark)
    : TExportWriter(stream), FSeparator(separator), FByteOrderMark(byteOrderMark) {}

void TDelimitedWriter::BeginTable(const TExportTableInfo&) {
    if (FTables == 0 && FByteOrderMark) {
        Out() += kByteOrderMark;
    }
    if (FTables > 0) {
        Out() += "\r\n";
    }
    ++FTables;
}

void TDelimitedWriter::Row(const TExportRow& row) {
    if (row.Slots.size() == 1 && (row.Slots[0].Covered || row.Slots[0].Text.empty())) {
        Out() += "\"\"\r\n";
        FlushIfFull();
        return;
    }
    // Laid out in a buffer of the row's largest size, then appended at once: most rows of a
    // large table are short, and appending field by field costs more than the fields.
    // Room for every field quoted, and for a block copy's last 16 bytes.
    std::size_t room = 2 + 16;
    for (const TExportSlot& slot : row.Slots) {
        room += 3 + 2 * slot.Text.size();
    }
    if (FRow.size() < room) {
        FRow.resize(std::max(room, 2 * FRow.size()));
    }
    char* const start = FRow.data();
    char* p = start;
    for (std::size_t i = 0; i < row.Slots.size(); ++i) {
        if (i > 0) {
            *p++ = FSeparator;
        }
        if (row.Slots[i].Covered) {
            continue;
        }
#if defined(__SSE2__)
        if (row.ReadAhead) {
            p = PutReadAheadField(p, row.Slots[i].Text, FSeparator);
            continue;
        }
#endif
        p = PutDelimitedField(p, row.Slots[i].Text, FSeparator);
    }
    *p++ = '\r';
    *p++ = '\n';
    Out().append(start, static_cast<std::size_t>(p - start));
    FlushIfFull();
}
