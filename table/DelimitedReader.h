#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CsvQuotes.h"

enum class TDelimiterKind : std::uint8_t { dkComma, dkTab, dkSpace };

// What reading the quotes of a text showed, for the user to be told.
struct TQuoteFindings {
    // Read the classic way, yet the standard way would give another table (a doubled quote
    // inside quotes, or a quote left open at a line end with more lines after it).
    bool QuotesDiffer = false;
    // Read the standard way, and a quote was never closed: its field ran to the end.
    bool Unterminated = false;
    // The line (from 1, every line end counted) where a zero byte ended the text; 0 when none
    // did. What followed it was not read.
    long long ZeroByteLine = 0;
};

// The line ends in text, a CR LF counted once. pendingCr carries a CR at the end of one piece
// of a text to the next.
long long CountLineEnds(std::string_view text, bool& pendingCr);

// Lines split into fields; MaxFields is the largest field count of any row.
struct TSplitTable {
    std::vector<std::vector<std::string>> Rows;
    int MaxFields = 0;
    TQuoteFindings Quotes;
};

// What the splitting of one line saw of its quotes.
struct TQuoteNotes {
    bool Doubled = false;    // a closing quote directly followed by another quote
    bool OpenAtEnd = false;  // a quoted part that ran to the end of the line
};

// Cuts text handed over in chunks of any size into lines: a line ends at CR, LF or CR LF (one
// line end, also when the pair is split between chunks), a final line without a line end is a
// line like the others, and a zero byte ends the text: nothing after it is looked at. Only the
// line being cut is held, so memory stays bounded by the longest line.
// Where lines end in text that comes in pieces: at LF, CR or CR LF, a CR LF counting once even
// when a piece ends between its two bytes.
class TLineEnds {
public:
    // Where the first line of the next n bytes s starts: past the LF of a CR LF cut in two.
    std::size_t Start(const char* s, std::size_t n) {
        if (!FPendingCr || n == 0) {
            return 0;
        }
        FPendingCr = false;
        return s[0] == '\n' ? 1 : 0;
    }
    // Where the line after the one ending at end (a CR or an LF) of the n bytes s starts.
    std::size_t Past(const char* s, std::size_t end, std::size_t n) {
        std::size_t p = end + 1;
        if (s[end] == '\r') {
            if (p == n) {
                FPendingCr = true;
            } else if (s[p] == '\n') {
                ++p;
            }
        }
        return p;
    }

private:
    bool FPendingCr = false;
};

// The last line of a text without a line end, held in pending: whole to line, or, when it is
// long or its start was already handed on in parts (inParts), its rest to part, marked as the
// end. pending is left empty and inParts false.
template <typename Line, typename Part>
void FinishPendingLine(std::string& pending, bool& inParts, std::size_t longLine, Line&& line,
                       Part&& part) {
    if (inParts) {
        inParts = false;
        part(std::span<char>(), true);
    } else if (!pending.empty()) {
        if (pending.size() > longLine) {
            part(std::span<char>(pending), true);
        } else {
            line(std::span<char>(pending));
        }
        pending.clear();
    }
}

class TLineCutter {
public:
    // zeroFree: the text has been cut at its zero byte already, so none is looked for. A line
    // longer than longLine bytes is never put together: see FeedInPlace.
    explicit TLineCutter(bool zeroFree = false, std::size_t longLine = std::size_t(-1))
        : FZeroFree(zeroFree), FLongLine(longLine) {}

    // Calls line(std::string&) with each line completed by bytes (the callee may change it).
    // Returns false once a zero byte has ended the text.
    template <typename Line>
    bool Feed(std::string_view bytes, Line&& line) {
        return Cut(
            bytes,
            [&](std::size_t begin, std::size_t end) {
                FLine.append(bytes.data() + begin, end - begin);
                line(FLine);
                FLine.clear();
            },
            [&](std::size_t begin, std::size_t end) {
                FLine.append(bytes.data() + begin, end - begin);
            });
    }
    // As Feed, but calls line(std::span<char>) with each line, which the callee may change in
    // place: a line that lies whole in bytes is handed over where it lies, uncopied, and only
    // a line cut by the end of a chunk is put together in a buffer of the cutter's.
    template <typename Line>
    bool FeedInPlace(std::span<char> bytes, Line&& line) {
        return FeedInPlace(bytes, line, [](std::span<char>, bool) {});
    }
    // As FeedInPlace, but a line longer than longLine goes to part(std::span<char> bytes, bool
    // last) in parts as they come (the first one, put together, longer than longLine; the last
    // one, possibly empty, with last), so that memory stays bounded whatever its length.
    template <typename Line, typename Part>
    bool FeedInPlace(std::span<char> bytes, Line&& line, Part&& part) {
        return Cut(
            std::string_view(bytes.data(), bytes.size()),
            [&](std::size_t begin, std::size_t end) {
                const std::span<char> tail = bytes.subspan(begin, end - begin);
                if (FLong) {
                    FLong = false;
                    part(tail, true);
                } else if (FLine.empty()) {
                    if (tail.size() > FLongLine) {
                        part(tail, true);
                    } else {
                        line(tail);
                    }
                } else {
                    FLine.append(tail.data(), tail.size());
                    if (FLine.size() > FLongLine) {
                        part(std::span<char>(FLine), true);
                    } else {
                        line(std::span<char>(FLine));
                    }
                    FLine.clear();
                }
            },
            [&](std::size_t begin, std::size_t end) {
                const std::span<char> rest = bytes.subspan(begin, end - begin);
                if (FLong) {
                    part(rest, false);
                    return;
                }
                FLine.append(rest.data(), rest.size());
                if (FLine.size() > FLongLine) {
                    part(std::span<char>(FLine), false);
                    ReleaseLine();
                    FLong = true;
                }
            });
    }
    // Hands over the final line when it has no line end: to line(std::string&), or with
    // FinishInPlace to line(std::span<char>).
    template <typename Line>
    void Finish(Line&& line) {
        if (!FLine.empty()) {
            line(FLine);
            FLine.clear();
        }
    }
    template <typename Line>
    void FinishInPlace(Line&& line) {
        FinishInPlace(line, [](std::span<char>, bool) {});
    }
    template <typename Line, typename Part>
    void FinishInPlace(Line&& line, Part&& part) {
        FinishPendingLine(FLine, FLong, FLongLine, line, part);
    }
    bool Ended() const { return FEnded; }

private:
    // Calls complete(begin, end) for each line that ends in bytes, with the part of it that
    // lies in bytes (what came before in earlier chunks is in FLine), and rest(begin, end) with
    // the unfinished rest.
    template <typename Complete, typename Rest>
    bool Cut(std::string_view bytes, Complete&& complete, Rest&& rest) {
        if (FEnded) {
            return false;
        }
        if (const std::size_t zero = FZeroFree ? std::string_view::npos : bytes.find('\0');
            zero != std::string_view::npos) {
            bytes = bytes.substr(0, zero);
            FEnded = true;
        }
        const std::size_t n = bytes.size();
        std::size_t p = FEnds.Start(bytes.data(), n);
        // The next LF and the next CR, each looked for again only once passed, so that text
        // with one kind of line end is scanned once.
        const auto next = [&](char c, std::size_t from) {
            const void* at = std::memchr(bytes.data() + from, c, n - from);
            return at ? static_cast<std::size_t>(static_cast<const char*>(at) - bytes.data()) : n;
        };
        std::size_t lf = p < n ? next('\n', p) : n;
        std::size_t cr = p < n ? next('\r', p) : n;
        while (p < n) {
            if (lf < p) {
                lf = next('\n', p);
            }
            if (cr < p) {
                cr = next('\r', p);
            }
            const std::size_t end = std::min(lf, cr);
            if (end == n) {
                rest(p, n);
                break;
            }
            complete(p, end);
            p = FEnds.Past(bytes.data(), end, n);
        }
        return !FEnded;
    }

    // Lets go of a long line's memory once it is handed on in parts.
    void ReleaseLine() { std::string().swap(FLine); }

    std::string FLine;
    TLineEnds FEnds;
    bool FEnded = false;
    bool FZeroFree;
    std::size_t FLongLine;
    bool FLong = false;  // the line being cut is handed on in parts
};

// Removes the bytes 0x00–0x20 from both ends of a line of the kind, except that tab text
// keeps its tabs, which are separators (a leading tab is an empty first cell, as a spreadsheet
// copies a row whose first cell is empty).
std::string_view TrimLine(std::string_view line, TDelimiterKind kind);

// Where the next byte c is in line[p, size), or size. Fields are mostly a few bytes long: a
// scan of 16 bytes at a time in place is quicker there than a call of memchr, which takes over
// for longer stretches.
inline std::size_t FindByte(const char* line, std::size_t p, std::size_t size, char c) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (int block = 0; block < 4 && p + 16 <= size; ++block, p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted));
        if (mask != 0) {
            return p + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
    if (p + 16 > size) {
        while (p < size && line[p] != c) {
            ++p;
        }
        return p;
    }
#endif
    const void* found = p < size ? std::memchr(line + p, c, size - p) : nullptr;
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - line) : size;
}

// The places in a line of two bytes (the separator and the quote), found 16 bytes at a time
// and handed out in order: a line is looked at once, not once per field. Bytes before the
// place last asked for may change meanwhile (a field's text moved into place), later ones not.
class TTwoByteScan {
public:
    TTwoByteScan(const char* line, std::size_t size, char a, char b)
        : FLine(line), FSize(size), FA(a), FB(b) {}

    // The first place at or after from that holds a or b, or the size of the line.
    std::size_t Next(std::size_t from) {
        for (;;) {
            if (from >= FBase && from < FBase + kBlock) {
                const std::uint32_t mask = FMask & (~std::uint32_t{0} << (from - FBase));
                if (mask != 0) {
                    return FBase + static_cast<std::size_t>(__builtin_ctz(mask));
                }
                from = FBase + kBlock;
            }
            if (from >= FSize) {
                return FSize;
            }
            Load(from);
        }
    }
    // The first c at or after from, or the size of the line.
    std::size_t NextOf(char c, std::size_t from) {
        for (;;) {
            const std::size_t at = Next(from);
            if (at >= FSize || FLine[at] == c) {
                return at;
            }
            from = at + 1;
        }
    }

private:
    static constexpr std::size_t kBlock = 16;

    void Load(std::size_t from) {
        FBase = from;
        std::uint32_t mask = 0;
        if (from + kBlock <= FSize) {
#if defined(__SSE2__)
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FLine + from));
            mask = static_cast<std::uint32_t>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(FA)),
                                               _mm_cmpeq_epi8(bytes, _mm_set1_epi8(FB)))));
            FMask = mask;
            return;
#endif
        }
        const std::size_t n = std::min(kBlock, FSize - from);
        for (std::size_t k = 0; k < n; ++k) {
            const char c = FLine[from + k];
            mask |= static_cast<std::uint32_t>(c == FA || c == FB) << k;
        }
        FMask = mask;
    }

    const char* FLine;
    std::size_t FSize;
    char FA;
    char FB;
    std::size_t FBase = std::size_t(-1) / 2;  // no block loaded yet
    std::uint32_t FMask = 0;
};

// Bit k set when block[k] is a or b, for the first n (at most 64) bytes of block.
inline std::uint64_t TwoByteMask(const char* block, std::size_t n, char a, char b) {
    std::uint64_t mask = 0;
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i wantedA = _mm_set1_epi8(a);
    const __m128i wantedB = _mm_set1_epi8(b);
    for (; k + 16 <= n; k += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
        const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, wantedA), _mm_cmpeq_epi8(bytes, wantedB))));
        mask |= std::uint64_t{bits} << k;
    }
#endif
    for (; k < n; ++k) {
        mask |= std::uint64_t{block[k] == a || block[k] == b} << k;
    }
    return mask;
}

// Calls at(k) for each separator and quote of line[0, size), in order, a 64-byte block at a
// time. at may move bytes before the place it is given: the places of a block are found first.
template <typename At>
void ForEachQuoteOrSeparator(const char* line, std::size_t size, char separator, At&& at) {
    for (std::size_t base = 0; base < size; base += 64) {
        std::uint64_t mask =
            TwoByteMask(line + base, std::min<std::size_t>(64, size - base), separator, '"');
        while (mask != 0) {
            at(base + static_cast<std::size_t>(__builtin_ctzll(mask)));
            mask &= mask - 1;
        }
    }
}

// What the separator or quote at line[k] does to the field that started at fieldStart, the
// same few steps for either byte (which of them opens, closes or ends a field cannot be guessed
// ahead): quoted and doubled are updated; a run of spaces ends one field only.
struct TQuoteStep {
    bool Closes = false;     // the quote closes the field's quoted part
    bool Separates = false;  // a separator outside quotes
    bool Ends = false;       // ... that ends a field
};
inline TQuoteStep StepAtQuoteOrSeparator(const char* line, std::size_t size, std::size_t k,
                                         std::size_t fieldStart, bool spaceRuns, bool& quoted,
                                         bool& doubled) {
    constexpr char kQuote = '"';
    const bool quote = line[k] == kQuote;
    const bool atStart = k == fieldStart;
    const bool closes = quote & quoted;
    const bool opens = quote & !quoted & atStart;
    const bool separates = !quote & !quoted;
    const bool nextIsQuote = (k + 1 < size) & (line[std::min(k + 1, size - 1)] == kQuote);
    doubled = doubled | (closes & nextIsQuote);
    quoted = (quoted & !closes) | opens;
    const bool ends = separates & !(spaceRuns & atStart);
    return {closes, separates, ends};
}

// Bit k of a set when block[k] is ca, of b when it is cb, for the first n (at most 64) bytes of
// block, which has at least lead readable bytes before it. The last bytes short of 16 are
// looked at in the 16 bytes that end with them, where those lie in what may be read.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void TwoByteMasks(const char* block, std::size_t n, std::size_t lead, char ca, char cb,
                         std::uint64_t& a, std::uint64_t& b) {
    a = 0;
    b = 0;
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i wantedA = _mm_set1_epi8(ca);
    const __m128i wantedB = _mm_set1_epi8(cb);
    const auto masks = [&](const char* at, unsigned shift, std::size_t to) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        a |= std::uint64_t{static_cast<std::uint32_t>(
                 _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wantedA))) >> shift}
             << to;
        b |= std::uint64_t{static_cast<std::uint32_t>(
                 _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wantedB))) >> shift}
             << to;
    };
    for (; k + 16 <= n; k += 16) {
        masks(block + k, 0, k);
    }
    if (k < n && lead + n >= 16) {
        masks(block + n - 16, static_cast<unsigned>(16 - (n - k)), k);
        return;
    }
#endif
    for (; k < n; ++k) {
        a |= std::uint64_t{block[k] == ca} << k;
        b |= std::uint64_t{block[k] == cb} << k;
    }
}

// The number of bits set, in a few steps of plain arithmetic: the baseline instruction set
// has no instruction for it, and the library's call is slower.
inline std::size_t BitCount(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555ULL;
    bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<std::size_t>((bits * 0x0101010101010101ULL) >> 56);
}

// Bit k of the result is the parity of the bits 0 to k of bits.
inline std::uint64_t PrefixParity(std::uint64_t bits) {
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

// The separators and quotes of a trimmed line read the classic way, 64 bytes at a time, for the
// lines most texts hold: where every quote that is not inside a quoted part stands at the start
// of a field, a quote simply opens and the next one closes, so the separators inside quotes
// are those after an odd count of quotes. Any other line (a quote in the middle of a field, or
// right after a closing one) is left to the steps of StepAtQuoteOrSeparator.
class TQuoteBlocks {
public:
    TQuoteBlocks(const char* line, std::size_t size, char separator)
        : FLine(line), FSize(size), FSeparator(separator) {}

    // Reads the block at base; false for a line this reading does not fit.
#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    bool Read(std::size_t base) {
        std::uint64_t quotes = 0;
        std::uint64_t separators = 0;
        TwoByteMasks(FLine + base, std::min<std::size_t>(64, FSize - base), base, '"',
                     FSeparator, quotes, separators);
        if ((quotes | FOpen) == 0) {
            Separators = separators;
            Closers = 0;
        } else {
            const std::uint64_t after = PrefixParity(quotes) ^ FOpen;  // open after byte k
            const std::uint64_t before = (after << 1) | (FOpen & 1);
            Separators = separators & ~before;
            Closers = quotes & before;
            const std::uint64_t starts = (Separators << 1) | FStartCarry;
            if ((quotes & ~before & ~starts) != 0) {
                return false;
            }
            FOpen = (after >> 63) != 0 ? ~std::uint64_t{0} : 0;
        }
        FStartCarry = Separators >> 63;
        return true;
    }
    // Whether a quoted part is open after the last block read.
    bool Open() const { return FOpen != 0; }

    // Of the block read: the separators outside quotes, which end fields, and the quotes that
    // close a quoted part.
    std::uint64_t Separators = 0;
    std::uint64_t Closers = 0;

private:
    const char* FLine;
    std::size_t FSize;
    char FSeparator;
    std::uint64_t FOpen = 0;        // all ones while a quoted part is open
    std::uint64_t FStartCarry = 1;  // whether the next block begins a field
};

// Splits one trimmed line held in line[0, size), in place, and calls field(std::string_view)
// with each field in order. Only the first quote of a field opens a quoted part and the next
// quote closes it; a doubled quote is no escape, an unterminated quote runs to the end of the
// line, and a trailing separator adds no field. With spaceRuns, a run of separators counts as
// one. A field's text stays where it lies inside its quotes, or, with text after the closing
// quote, is moved to where the field starts (the quotes taken out); either way it never
// overlaps a later field: every view stays valid until the line itself changes.
template <typename Field>
void SplitLineInPlaceStepwise(char* line, std::size_t size, char separator, bool spaceRuns,
                              Field&& field, TQuoteNotes* notes = nullptr) {
    // The steps of CountLineFields over the separators and quotes, and at each field's end
    // its text: for a field whose quoted part closed, the quoted text and what follows the
    // closing quote, moved together to where the field starts. A move writes only before the
    // place looked at, so the places found in a block beforehand still hold.
    constexpr std::size_t kNoClose = std::size_t(-1);
    std::size_t fieldStart = 0;
    std::size_t closeAt = kNoClose;  // the closing quote of the field's quoted part
    bool quoted = false;
    bool doubled = false;
    const auto end = [&](std::size_t at) {
        if (closeAt == kNoClose) {
            field(std::string_view(line + fieldStart, at - fieldStart));
            return;
        }
        const std::size_t head = closeAt - fieldStart - 1;
        const std::size_t tail = at - closeAt - 1;
        if (tail == 0) {
            // Nothing after the closing quote (most quoted fields): the text stays in place.
            field(std::string_view(line + fieldStart + 1, head));
            return;
        }
        std::memmove(line + fieldStart, line + fieldStart + 1, head);
        std::memmove(line + fieldStart + head, line + closeAt + 1, tail);
        field(std::string_view(line + fieldStart, head + tail));
    };
    ForEachQuoteOrSeparator(line, size, separator, [&](std::size_t k) {
        const TQuoteStep step = StepAtQuoteOrSeparator(line, size, k, fieldStart, spaceRuns,
                                                       quoted, doubled);
        closeAt = step.Closes ? k : closeAt;
        if (step.Ends) {
            end(k);
        }
        fieldStart = step.Separates ? k + 1 : fieldStart;
        closeAt = step.Separates ? kNoClose : closeAt;
    });
    if (quoted) {
        // An unterminated quote runs to the end of the line.
        field(std::string_view(line + fieldStart + 1, size - fieldStart - 1));
    } else if (fieldStart < size) {
        end(size);
    }
    if (notes) {
        notes->Doubled = notes->Doubled || doubled;
        notes->OpenAtEnd = notes->OpenAtEnd || quoted;
    }
}

// Reads every 64-byte block of line[0, size) through blocks, made for that line, handing the
// index of each block read to take while blocks holds it; false for a line this reading does
// not fit. fields gets the line's field count and lastField whether a field follows the last
// separator (a separator that ends the line adds none).
template <typename Take>
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline bool
ReadLineBlocks(TQuoteBlocks& blocks, std::size_t size, Take&& take, std::size_t& fields,
               bool& lastField) {
    std::size_t separators = 0;
    std::size_t fieldStart = 0;
    for (std::size_t b = 0; b * 64 < size; ++b) {
        if (!blocks.Read(b * 64)) {
            return false;
        }
        take(b);
        separators += BitCount(blocks.Separators);
        if (blocks.Separators != 0) {
            fieldStart =
                b * 64 + 64 - static_cast<std::size_t>(std::countl_zero(blocks.Separators));
        }
    }
    lastField = fieldStart < size;
    fields = separators + (lastField ? 1 : 0);
    return true;
}

// The fields of a trimmed line read the classic way, found through TQuoteBlocks for a line that
// fits it and is not too long to keep its blocks' places in hand. All blocks are read first,
// so a line that does not fit is known before any field is handed out.
class TClassicLine {
public:
    // Reads line[0, size); false for a line this reading does not fit.
#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    bool Read(const char* line, std::size_t size, char separator) {
        if (size > kMostBlocks * 64) {
            return false;
        }
        FLine = line;
        FSize = size;
        FBlocks = (size + 63) / 64;
        TQuoteBlocks blocks(line, size, separator);
        bool lastField = false;
        if (!ReadLineBlocks(
                blocks, size,
                [&](std::size_t b) {
                    FSeparators[b] = blocks.Separators;
                    FClosers[b] = blocks.Closers;
                },
                FCount, lastField)) {
            return false;
        }
        FOpen = blocks.Open();
        return true;
    }
    std::size_t FieldCount() const { return FCount; }
    // Whether the last field's quote was never closed.
    bool OpenAtEnd() const { return FOpen; }

    // Calls field(head, tail) with each field in order: its text is head and tail joined, tail
    // being what follows a closing quote (mostly nothing).
    template <typename Field>
    void Fields(Field&& field) const {
        constexpr std::size_t kNoClose = std::size_t(-1);
        std::size_t fieldStart = 0;
        std::size_t closeAt = kNoClose;
        const auto end = [&](std::size_t at) {
            if (closeAt == kNoClose) {
                field(std::string_view(FLine + fieldStart, at - fieldStart), std::string_view());
            } else {
                field(std::string_view(FLine + fieldStart + 1, closeAt - fieldStart - 1),
                      std::string_view(FLine + closeAt + 1, at - closeAt - 1));
            }
        };
        for (std::size_t b = 0; b < FBlocks; ++b) {
            for (std::uint64_t events = FSeparators[b] | FClosers[b]; events != 0;
                 events &= events - 1) {
                const std::size_t k =
                    b * 64 + static_cast<std::size_t>(std::countr_zero(events));
                if (((FClosers[b] >> (k % 64)) & 1) != 0) {
                    closeAt = k;
                    continue;
                }
                end(k);
                fieldStart = k + 1;
                closeAt = kNoClose;
            }
        }
        if (FOpen) {
            // An unterminated quote runs to the end of the line.
            field(std::string_view(FLine + fieldStart + 1, FSize - fieldStart - 1),
                  std::string_view());
        } else if (fieldStart < FSize) {
            end(FSize);
        }
    }

private:
    static constexpr std::size_t kMostBlocks = 16;
    const char* FLine = nullptr;
    std::size_t FSize = 0;
    std::size_t FBlocks = 0;
    std::uint64_t FSeparators[kMostBlocks];
    std::uint64_t FClosers[kMostBlocks];
    bool FOpen = false;
    std::size_t FCount = 0;
};

// SplitLineInPlaceStepwise through TClassicLine where the line fits it.
template <typename Field>
void SplitLineInPlace(char* line, std::size_t size, char separator, bool spaceRuns, Field&& field,
                      TQuoteNotes* notes = nullptr) {
    TClassicLine fields;
    if (spaceRuns || !fields.Read(line, size, separator)) {
        SplitLineInPlaceStepwise(line, size, separator, spaceRuns, field, notes);
        return;
    }
    fields.Fields([&](std::string_view head, std::string_view tail) {
        if (tail.empty()) {
            field(head);
            return;
        }
        // Text after the closing quote: the two moved together to where the field starts,
        // which lies before both.
        char* const start = line + (head.data() - 1 - line);
        std::memmove(start, head.data(), head.size());
        std::memmove(start + head.size(), tail.data(), tail.size());
        field(std::string_view(start, head.size() + tail.size()));
    });
    if (notes) {
        notes->OpenAtEnd = notes->OpenAtEnd || fields.OpenAtEnd();
    }
}

// The number of fields SplitLineInPlace finds in line[0, size), and what it notes of the
// quotes, without moving a byte: for a reading that needs only the shape of the table. Only
// the separators and quotes are looked at, each by the same few steps whatever it is, since
// which of them opens, closes or ends a field cannot be guessed ahead.
inline std::size_t CountLineFieldsStepwise(const char* line, std::size_t size, char separator,
                                           bool spaceRuns, TQuoteNotes* notes = nullptr) {
    std::size_t count = 0;
    std::size_t fieldStart = 0;
    bool quoted = false;  // inside the quoted part a field opened
    bool doubled = false;
    ForEachQuoteOrSeparator(line, size, separator, [&](std::size_t k) {
        const TQuoteStep step = StepAtQuoteOrSeparator(line, size, k, fieldStart, spaceRuns,
                                                       quoted, doubled);
        count += step.Ends ? 1 : 0;
        fieldStart = step.Separates ? k + 1 : fieldStart;
    });
    // The last field, unless a separator ended the line.
    count += fieldStart < size ? 1 : 0;
    if (notes) {
        notes->Doubled = notes->Doubled || doubled;
        notes->OpenAtEnd = notes->OpenAtEnd || quoted;
    }
    return count;
}

// CountLineFieldsStepwise through TQuoteBlocks where the line fits it: the count of fields is
// the count of separators outside quotes, and one more unless a separator ends the line.
inline std::size_t CountLineFields(const char* line, std::size_t size, char separator,
                                   bool spaceRuns, TQuoteNotes* notes = nullptr) {
    if (spaceRuns) {
        return CountLineFieldsStepwise(line, size, separator, spaceRuns, notes);
    }
    TQuoteBlocks blocks(line, size, separator);
    std::size_t count = 0;
    std::size_t fieldStart = 0;
    for (std::size_t base = 0; base < size; base += 64) {
        if (!blocks.Read(base)) {
            return CountLineFieldsStepwise(line, size, separator, spaceRuns, notes);
        }
        count += BitCount(blocks.Separators);
        if (blocks.Separators != 0) {
            fieldStart = base + 64 - static_cast<std::size_t>(std::countl_zero(blocks.Separators));
        }
    }
    count += fieldStart < size ? 1 : 0;
    if (notes) {
        notes->OpenAtEnd = notes->OpenAtEnd || blocks.Open();
    }
    return count;
}

// Cuts a text handed over in zero-free pieces into lines as TLineCutter does, and counts the
// fields of the lines most texts hold straight from the masks of each piece's 64-byte blocks:
// a line with nothing to trim (its first and last bytes above 0x20) that TQuoteBlocks reads
// (every quote that opens stands at the start of a field) has the fields CountLineFields finds
// in it, for comma or tab text read the classic way. Every other line is handed over whole, for a
// TRecordReader to read. One look at each byte cuts the lines and counts the fields.
class TLineFieldCounter {
public:
    // A line longer than longLine bytes is never put together: see Feed.
    explicit TLineFieldCounter(char separator, std::size_t longLine = std::size_t(-1))
        : FSeparator(separator), FLongLine(longLine) {}

    // Calls plain(fields, openAtEnd) for each line counted here (openAtEnd: its last quoted
    // part was never closed) and other(std::span<char>) for each other line, in order; other
    // is given a line that lies in piece where it does.
    template <typename Plain, typename Other>
    void Feed(std::span<char> piece, Plain&& plain, Other&& other) {
        Feed(piece, plain, other, [](std::span<char>, bool) {});
    }
    // As Feed, but a line longer than longLine that is not counted here goes to
    // part(std::span<char> bytes, bool last) in parts as they come, as TLineCutter hands them.
    template <typename Plain, typename Other, typename Part>
    void Feed(std::span<char> piece, Plain&& plain, Other&& other, Part&& part) {
        const char* const s = piece.data();
        const std::size_t n = piece.size();
        std::size_t p = FEnds.Start(s, n);  // where the line being cut starts
        // What the blocks before showed of the line being cut.
        std::size_t separators = 0;  // outside quotes
        bool simple = true;          // every quote that opened stood at the start of a field
        bool lastSeparates = false;  // the byte before the block is a separator outside quotes
        TBlock block;
        for (std::size_t base = 0; base < n; base += 64) {
            const std::size_t size = std::min<std::size_t>(64, n - base);
            Masks(s + base, size, block);
            block.Read(0);
            for (std::uint64_t ends = block.Ends; ends != 0; ends &= ends - 1) {
                const auto bit = static_cast<unsigned>(std::countr_zero(ends));
                const std::size_t e = base + bit;
                if (e < p) {
                    continue;  // the LF of a CR LF
                }
                const auto from = static_cast<unsigned>(std::max(p, base) - base);
                const std::uint64_t span = Below(bit) & ~Below(from);
                const bool openAtEnd = ((block.Before >> bit) & 1) != 0;
                if (FLong) {
                    FLong = false;
                    part(piece.subspan(p, e - p), true);
                } else if (!FLine.empty()) {
                    FLine.append(s + p, e - p);
                    if (FLine.size() > FLongLine) {
                        part(std::span<char>(FLine), true);
                    } else {
                        other(std::span<char>(FLine));
                    }
                    FLine.clear();
                } else if (simple && (block.Bad & span) == 0 && e > p && Kept(s[p]) &&
                           Kept(s[e - 1])) {
                    const bool lastEnds =
                        bit > from ? ((block.Outside >> (bit - 1)) & 1) != 0 : lastSeparates;
                    plain(separators + BitCount(block.Outside & span) + (lastEnds ? 0 : 1),
                          openAtEnd);
                } else if (e - p > FLongLine) {
                    part(piece.subspan(p, e - p), true);
                } else {
                    other(piece.subspan(p, e - p));
                }
                separators = 0;
                simple = true;
                p = FEnds.Past(s, e, n);
                if (openAtEnd) {
                    // Each line starts outside quotes: what follows is read again from there.
                    block.Read(bit + 1);
                }
            }
            if (p < base + size) {
                const std::uint64_t rest = ~Below(static_cast<unsigned>(std::max(p, base) - base));
                separators += BitCount(block.Outside & rest);
                simple = simple && (block.Bad & rest) == 0;
            }
            lastSeparates = (block.Outside >> 63) != 0;
        }
        if (p < n) {
            if (FLong) {
                part(piece.subspan(p), false);
            } else {
                FLine.append(s + p, n - p);
                if (FLine.size() > FLongLine) {
                    part(std::span<char>(FLine), false);
                    std::string().swap(FLine);
                    FLong = true;
                }
            }
        }
    }
    // Hands over the final line when it has no line end.
    template <typename Other>
    void Finish(Other&& other) {
        Finish(other, [](std::span<char>, bool) {});
    }
    template <typename Other, typename Part>
    void Finish(Other&& other, Part&& part) {
        FinishPendingLine(FLine, FLong, FLongLine, other, part);
    }

private:
    // The bits below bit (at most 64).
    static std::uint64_t Below(unsigned bit) {
        return bit >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bit) - 1;
    }

    // A block of a piece read by the steps of TQuoteBlocks, as if its lines were one: each line
    // starts outside quotes as long as the one before it ended outside them, and a line that
    // ends inside them has what follows it read again.
    struct TBlock {
        std::uint64_t Ends = 0;        // CR and LF
        std::uint64_t Separators = 0;  // all of them
        std::uint64_t Quotes = 0;
        std::uint64_t Before = 0;   // a quoted part is open before the byte
        std::uint64_t Outside = 0;  // separators outside quotes
        std::uint64_t Bad = 0;      // quotes that open a quoted part in the middle of a field
        bool Open = false;          // a quoted part is open after the block
        bool StartsField = true;    // the byte after the block starts a field

        // Reads the bits from from on (those below stay as they were): from the block's start,
        // with the state the block before left, or from a line's start, outside quotes.
        void Read(unsigned from) {
            if (from >= 64) {
                Open = false;
                StartsField = true;
                return;
            }
            const bool open = from == 0 && Open;
            const bool starts = from != 0 || StartsField;
            const std::uint64_t keep = Below(from);
            const std::uint64_t quotes = Quotes & ~keep;
            const std::uint64_t inQuotes = open ? ~std::uint64_t{0} : 0;
            std::uint64_t before = 0;
            std::uint64_t outside = Separators;
            std::uint64_t bad = 0;
            Open = false;
            if ((quotes | inQuotes) != 0) {
                const std::uint64_t after = PrefixParity(quotes) ^ inQuotes;  // open after byte k
                before = (after << 1) | (inQuotes & 1);
                outside = Separators & ~before;
                const std::uint64_t fieldStarts =
                    (outside << 1) | (Ends << 1) | (starts ? std::uint64_t{1} << from : 0);
                bad = quotes & ~before & ~fieldStarts;
                Open = (after >> 63) != 0;
            }
            Before = (Before & keep) | (before & ~keep);
            Outside = (Outside & keep) | (outside & ~keep);
            Bad = (Bad & keep) | (bad & ~keep);
            StartsField = ((Outside | Ends) >> 63) != 0;
        }
    };

    // Whether the trimming keeps the byte at either end of a line.
    static bool Kept(char c) { return static_cast<unsigned char>(c) > 0x20; }

    // The masks of the first n (at most 64) bytes; the bits of bytes past n are clear.
    void Masks(const char* bytes, std::size_t n, TBlock& block) const {
        std::uint64_t ends = 0;
        std::uint64_t separators = 0;
        std::uint64_t quotes = 0;
        std::size_t k = 0;
#if defined(__SSE2__)
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i separator = _mm_set1_epi8(FSeparator);
        const __m128i quote = _mm_set1_epi8('"');
        const auto chunk = [&](std::size_t at) {
            const __m128i bytes16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
            const auto bits = [&](__m128i mask) {
                return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(mask))} << at;
            };
            ends |= bits(_mm_or_si128(_mm_cmpeq_epi8(bytes16, lf), _mm_cmpeq_epi8(bytes16, cr)));
            separators |= bits(_mm_cmpeq_epi8(bytes16, separator));
            quotes |= bits(_mm_cmpeq_epi8(bytes16, quote));
        };
        if (n == 64) {
            // Whole blocks, nearly all of them: the places of the four parts are constants.
            chunk(0);
            chunk(16);
            chunk(32);
            chunk(48);
            k = 64;
        }
        for (; k + 16 <= n; k += 16) {
            chunk(k);
        }
#endif
        for (; k < n; ++k) {
            const char c = bytes[k];
            ends |= std::uint64_t{c == '\n' || c == '\r'} << k;
            separators |= std::uint64_t{c == FSeparator} << k;
            quotes |= std::uint64_t{c == '"'} << k;
        }
        block.Ends = ends;
        block.Separators = separators;
        block.Quotes = quotes;
    }

    char FSeparator;
    std::string FLine;  // the start of a line cut by the end of a piece
    TLineEnds FEnds;
    std::size_t FLongLine;
    bool FLong = false;  // the line being cut is handed on in parts
};

// The separator of a kind, and whether runs of it count as one.
char SeparatorOf(TDelimiterKind kind);
bool SeparatorRunsOf(TDelimiterKind kind);

// Splits one trimmed line into fields, by the rules of SplitLineInPlace.
std::vector<std::string> SplitLine(std::string_view line, char separator, bool spaceRuns = false);

// Splits one trimmed record the standard way, in place, and calls field(std::string_view) with
// each field: a quote opens a quoted part only as a field's first byte, a doubled quote inside
// it is one quote, text after the closing quote is appended, and a quote inside an unquoted
// field is text. Returns false when the last quoted part was never closed (it runs to the end).
// A trailing separator adds no field, as in the classic reading.
template <typename Field>
bool SplitRecordInPlace(char* line, std::size_t size, char separator, Field&& field) {
    constexpr char kQuote = '"';
    TTwoByteScan scan(line, size, separator, kQuote);
    std::size_t p = 0;
    while (p < size) {
        const std::size_t start = p;
        std::size_t end = p;
        if (line[p] == kQuote) {
            ++p;
            for (;;) {
                const std::size_t q = scan.NextOf(kQuote, p);
                if (q >= size) {
                    std::memmove(line + end, line + p, size - p);
                    end += size - p;
                    field(std::string_view(line + start, end - start));
                    return false;
                }
                std::memmove(line + end, line + p, q - p);
                end += q - p;
                if (q + 1 < size && line[q + 1] == kQuote) {
                    line[end++] = kQuote;
                    p = q + 2;
                    continue;
                }
                p = q + 1;
                break;
            }
        }
        const std::size_t q = scan.NextOf(separator, p);
        if (end != p) {
            std::memmove(line + end, line + p, q - p);
        }
        end += q - p;
        field(std::string_view(line + start, end - start));
        if (q >= size) {
            return true;
        }
        p = q + 1;
    }
    return true;
}

// The number of fields SplitRecordInPlace finds in line[0, size), without moving a byte;
// closed is what it returns.
inline std::size_t CountRecordFields(const char* line, std::size_t size, char separator,
                                     bool& closed) {
    constexpr char kQuote = '"';
    TTwoByteScan scan(line, size, separator, kQuote);
    closed = true;
    std::size_t count = 0;
    std::size_t p = 0;
    while (p < size) {
        ++count;
        if (line[p] == kQuote) {
            ++p;
            for (;;) {
                const std::size_t q = scan.NextOf(kQuote, p);
                if (q >= size) {
                    closed = false;
                    return count;
                }
                p = q + 1;
                if (p < size && line[p] == kQuote) {
                    ++p;
                    continue;
                }
                break;
            }
        }
        const std::size_t q = scan.NextOf(separator, p);
        if (q >= size) {
            return count;
        }
        p = q + 1;
    }
    return count;
}

// What a TRecordReader gives for each row: its fields, or (for a first look at a text) only
// how many there are, which leaves the lines as they are and is much quicker.
enum class TRecordUse : std::uint8_t { ruFields, ruCount };

// Turns the lines of a text, in order, into rows of fields: one row per line that is not
// blank, or with the standard reading one row per record, which goes on over line ends while a
// quote is open (each line end becomes a line feed in the field). Only the record being read is
// held, so memory stays bounded by the longest record.
class TRecordReader {
public:
    // The space kind is always read the classic way.
    TRecordReader(TDelimiterKind kind, TCsvQuotes quotes, TRecordUse use = TRecordUse::ruFields);

    // Takes the next line, which it may change. True when a row is complete: its fields are in
    // Fields() (with ruFields), valid until the next call, and their count in FieldCount().
    bool Line(std::string& line) { return Line(std::span<char>(line)); }
    bool Line(std::span<char> line);
    // Takes the next line, read the classic way, as a line with nothing to trim, found by
    // TLineFieldCounter to have fields fields and, with openAtEnd, a quote left open at its
    // end: with ruCount, what Line would do with it. The row is complete.
    void PlainLine(std::size_t fields, bool openAtEnd) {
        FQuotesDiffer = FQuotesDiffer || FPendingOpen;
        FPendingOpen = openAtEnd;
        FCount = fields;
    }
    // Takes a record that a TRecordStream read (one not blank), with the fields it found and
    // what it noted of the quotes, as Line would have taken it. The row is complete.
    void StreamedRecord(std::size_t fields, TQuoteNotes notes);
    // The bytes gathered of a record that a quote keeps open over line ends (read the standard
    // way); 0 when none is open.
    std::size_t OpenBytes() const { return FOpen ? FRecord.size() : 0; }
    // Hands the open record over, for a TRecordStream to go on with: its bytes so far, its
    // line end still to come. No record is open after it.
    std::string TakeOpenRecord();
    // At the end of the text. True when a record left open by a quote is complete now.
    bool Finish();
    std::span<const std::string_view> Fields() const { return FFields; }
    std::size_t FieldCount() const { return FCount; }

    TQuoteFindings Findings() const { return {FQuotesDiffer, FUnterminated}; }

private:
    enum class TState : std::uint8_t { stFieldStart, stUnquoted, stQuoted, stQuoteInQuoted };
    // The state after text[from, size) read from state.
    TState Scan(std::string_view text, std::size_t from, TState state) const;
    // Splits (or counts) a whole record held in record[0, size), trimming it first.
    void Record(char* record, std::size_t size);

    TDelimiterKind FKind;
    char FSeparator;
    bool FSpaceRuns;
    bool FStandard;
    bool FCountOnly;
    std::string FRecord;
    bool FOpen = false;
    TState FState = TState::stFieldStart;
    bool FPendingOpen = false;
    bool FQuotesDiffer = false;
    bool FUnterminated = false;
    std::vector<std::string_view> FFields;
    std::size_t FCount = 0;
};

// Told the rows read so far and the most fields in one of them, after every row; throws to stop
// the reading (the window's capacity, checked before a table too large is split whole).
using TSplitCheck = std::function<void(long long rows, long long maxFields)>;

// Splits every line that is not empty after trimming, one row per such line.
TSplitTable ReadDelimitedLines(const std::vector<std::string>& lines, char separator,
                               const TSplitCheck& check = {});
TSplitTable ReadSpaceSeparatedLines(const std::vector<std::string>& lines,
                                    const TSplitCheck& check = {});

TSplitTable SplitLines(const std::vector<std::string>& lines, TDelimiterKind kind,
                       const TSplitCheck& check = {}, TCsvQuotes quotes = TCsvQuotes::cqClassic);
