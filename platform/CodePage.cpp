/*
 * Turns a file's bytes into UTF-8 text, either all at once or piece by piece. TTextReader holds
 * the first bytes until ClassifyTextStart can tell the encoding. Begin then drops any byte-order
 * mark, and Pass hands each later piece to a TUtf16Decoder or TUtf32Decoder, or copies bytes up to
 * the first zero. Each decoder carries a unit or surrogate cut by a piece's end into its next Feed
 * and counts every byte, so its Finish can refuse a byte count that no whole unit fits.
 * DecodeFileText runs the reader once over a whole buffer, then reads byte text that is not valid
 * UTF-8 as Shift-JIS through iconv.
 */
#include "CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "Utf.h"

namespace {

// Owns an iconv descriptor.
class TIconv {
public:
    // iconv_open reports failure as (iconv_t)-1 instead of throwing, so callers test Valid before
    // converting, and the destructor closes only a valid handle.
    TIconv(const char* to, const char* from) : FHandle(iconv_open(to, from)) {}
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    ~TIconv() {
        if (Valid()) {
            iconv_close(FHandle);
        }
    }
    bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return FHandle; }

private:
    iconv_t FHandle;
};

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view bytes) {
    TIconv converter("UTF-8", "CP932");
    if (!converter.Valid()) {
        return std::nullopt;
    }
    // Two-byte characters become three UTF-8 bytes, so ten input bytes start with 31. Single-byte
    // half-width katakana also grow to three bytes and can overflow this, which the E2BIG branch
    // answers by doubling.
    std::string out(bytes.size() * 3 / 2 + 16, '\0');
    // iconv takes a non-const input pointer but only reads through it and advances it.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t done = 0;
    while (inLeft > 0) {
        // Recomputed on every pass because resize may move the buffer; done keeps the bytes
        // already converted.
        char* outPtr = out.data() + done;
        std::size_t outLeft = out.size() - done;
        const std::size_t result = iconv(converter.Get(), &in, &inLeft, &outPtr, &outLeft);
        done = out.size() - outLeft;
        // Any result but -1 means all input was converted; otherwise errno tells a full buffer
        // from a bad sequence.
        if (result != static_cast<std::size_t>(-1)) {
            break;
        }
        if (errno != E2BIG) {
            return std::nullopt;  // an invalid or incomplete sequence
        }
        out.resize(out.size() * 2);
    }
    // Drops the unused tail. Empty input skips the loop and gives an empty string.
    out.resize(done);
    return out;
}

TUtf16Decoder::TUtf16Decoder(bool bigEndian) : FBigEndian(bigEndian) {}

bool TUtf16Decoder::Feed(std::string_view bytes, std::string& out) {
    // Flips for each piece of odd length, so after all pieces it says whether the total is odd. It
    // is updated before the ended test, so Finish still refuses an odd count after a U+0000.
    FOdd = FOdd != (bytes.size() % 2 != 0);
    if (FEnded) {
        return false;
    }
    // A byte held from the last piece pairs with the first byte of this one.
    std::size_t i = 0;
    const auto byteAt = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
    const auto unitOf = [&](std::uint8_t first, std::uint8_t second) {
        return static_cast<char16_t>(FBigEndian ? (first << 8) | second : (second << 8) | first);
    };
    FUnits.clear();
    // The held high surrogate goes first, so AppendUtf8 sees it next to the unit that may complete
    // it.
    if (FHigh != 0) {
        FUnits.push_back(FHigh);
        FHigh = 0;
    }
    // Little-endian example: a piece 41 00 3D gives U+0041 and holds 3D. A next piece starting D8
    // then makes D83D, a high surrogate that goes into FHigh at the end.
    if (FHeldByte >= 0 && !bytes.empty()) {
        FUnits.push_back(unitOf(static_cast<std::uint8_t>(FHeldByte), byteAt(0)));
        FHeldByte = -1;
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2) {
        FUnits.push_back(unitOf(byteAt(i), byteAt(i + 1)));
    }
    if (i < bytes.size()) {
        FHeldByte = byteAt(i);
    }
    // Units after a U+0000 are dropped and no byte stays held, so later Feed calls return at once.
    if (const std::size_t zero = FUnits.find(u'\0'); zero != std::u16string::npos) {
        FUnits.resize(zero);
        FEnded = true;
        FHeldByte = -1;
    } else if (!FUnits.empty() && FUnits.back() >= 0xD800 && FUnits.back() <= 0xDBFF) {
        // A high surrogate at the end of a piece may pair with the first unit of the next.
        FHigh = FUnits.back();
        FUnits.pop_back();
    }
    AppendUtf8(FUnits, out);
    return !FEnded;
}

bool TUtf16Decoder::Finish(std::string& out) {
    // A high surrogate still held has no partner and is written alone. A held odd byte is not
    // written; FOdd already reports it.
    if (FHigh != 0) {
        AppendUtf8(std::u16string_view(&FHigh, 1), out);
        FHigh = 0;
    }
    FEnded = true;
    return !FOdd;
}

TUtf32Decoder::TUtf32Decoder(bool bigEndian)
    : FIconv(iconv_open("UTF-8", bigEndian ? "UTF-32BE" : "UTF-32LE")) {}

TUtf32Decoder::~TUtf32Decoder() {
    if (FIconv != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(static_cast<iconv_t>(FIconv));
    }
}

bool TUtf32Decoder::Feed(std::string_view bytes, std::string& out) {
    // Counted before the ended test so that Finish sees every byte fed.
    FCount += bytes.size();
    if (FEnded) {
        return false;
    }
    // Joins the held bytes to this piece and holds back a tail short of four. For example, 2 held
    // plus 7 new gives 9 bytes: two units are converted and 1 byte is held.
    std::string units = std::exchange(FHeld, std::string());
    units.append(bytes);
    FHeld.assign(units, units.size() - units.size() % 4, std::string::npos);
    units.resize(units.size() - FHeld.size());
    // Only whole aligned units are tested, so zero bytes inside a character never end the text.
    for (std::size_t at = 0; at < units.size(); at += 4) {
        if (units.compare(at, 4, std::string_view("\0\0\0\0", 4)) == 0) {
            units.resize(at);
            FEnded = true;
            FHeld.clear();
            break;
        }
    }
    const auto converter = static_cast<iconv_t>(FIconv);
    char* in = units.data();
    std::size_t inLeft = units.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = converter == reinterpret_cast<iconv_t>(-1)
                                       ? static_cast<std::size_t>(-1)
                                       : iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        // Read at once, before append can allocate and change errno.
        const int error = errno;
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        // E2BIG only means the 4096-byte buffer filled; its bytes were appended, and the loop goes
        // on with the rest.
        if (result == static_cast<std::size_t>(-1) && error != E2BIG) {
            // No character (or no converter at all): the unit stands as U+FFFD.
            out += "\xEF\xBF\xBD";
            in += 4;
            inLeft -= 4;
        }
    }
    return !FEnded;
}

TTextStart ClassifyTextStart(std::string_view head, bool whole) {
    // A UTF-32 mark starts like the UTF-16 one: the first four bytes decide.
    constexpr std::string_view kUtf32Le("\xFF\xFE\0\0", 4);
    constexpr std::string_view kUtf32Be("\0\0\xFE\xFF", 4);
    if (head.starts_with(kUtf32Le)) {
        return TTextStart::tsUtf32Le;
    }
    if (head.starts_with(kUtf32Be)) {
        return TTextStart::tsUtf32Be;
    }
    // A short head that could still grow into a UTF-32 mark waits. FF FE alone gives tsUnknown
    // while streaming but tsUtf16Le when whole.
    if (!whole && head.size() < 4 &&
        (kUtf32Le.starts_with(head) || kUtf32Be.starts_with(head))) {
        return TTextStart::tsUnknown;
    }
    if (head.starts_with("\xFF\xFE")) {
        return TTextStart::tsUtf16Le;
    }
    if (head.starts_with("\xFE\xFF")) {
        return TTextStart::tsUtf16Be;
    }
    whole = whole || head.size() >= kTextStartBytes;
    // UTF-16 without a mark has zero bytes at one parity of position in at least half of the
    // first units (each ASCII or Latin character has one) and hardly any at the other. A zero
    // byte that ends ordinary text, or a tail of zero bytes, does not look like this.
    const std::size_t units = std::min(head.size(), kTextStartBytes) / 2;
    std::size_t zeros[2] = {0, 0};
    for (std::size_t i = 0; i < units * 2; ++i) {
        zeros[i % 2] += head[i] == '\0' ? 1 : 0;
    }
    if (!whole) {
        // More bytes only add zeros; once both parities hold a quarter of the most units
        // looked at, none is "hardly any" whatever follows.
        constexpr std::size_t kMostUnits = kTextStartBytes / 2;
        // Both parities holding 64 zeros (64 × 4 = 256) rule out the one-sided pattern, so byte
        // text can be decided before 512 bytes arrive.
        return std::min(zeros[0], zeros[1]) * 4 >= kMostUnits ? TTextStart::tsBytes
                                                              : TTextStart::tsUnknown;
    }
    const auto oneSided = [&](std::size_t many, std::size_t few) {
        // Example on a whole head: A 00 B 00 C 00 gives 3 units, with 3 zeros at odd positions and
        // none at even ones, so it is refused. many >= 2 keeps a single closing zero from
        // counting.
        return many >= 2 && many * 2 >= units && few * 4 < units;
    };
    if (units > 0 && (oneSided(zeros[0], zeros[1]) || oneSided(zeros[1], zeros[0]))) {
        return TTextStart::tsUtf16WithoutMark;
    }
    return TTextStart::tsBytes;
}

TTextReader::TState TTextReader::Feed(std::string_view bytes, std::string& out) {
    if (FStart != TTextStart::tsUnknown) {
        return Pass(bytes, out);
    }
    // When the first piece decides alone, it is passed on without being copied into FHead.
    if (FHead.empty()) {
        FStart = ClassifyTextStart(bytes, false);
        if (FStart != TTextStart::tsUnknown) {
            return Begin(bytes, out);
        }
    }
    FHead.append(bytes);
    FStart = ClassifyTextStart(FHead, false);
    if (FStart == TTextStart::tsUnknown) {
        return TState::tsMore;
    }
    const std::string head = std::move(FHead);
    // Leaves FHead in a known empty state after the move.
    FHead.clear();
    return Begin(head, out);
}

TTextReader::TState TTextReader::Finish(std::string& out) {
    if (FStart == TTextStart::tsUnknown) {
        // With whole set the answer is never tsUnknown, so the start is decided here. Begin's
        // default refuses unmarked UTF-16.
        FStart = ClassifyTextStart(FHead, true);
        const std::string head = std::move(FHead);
        FHead.clear();
        if (Begin(head, out) == TState::tsRefused) {
            return TState::tsRefused;
        }
    }
    // A decoder's Finish catches a byte count that no unit fits, even after a U+0000 ended the
    // text.
    if (FStart == TTextStart::tsUtf16WithoutMark || (FUtf16 && !FUtf16->Finish(out)) ||
        (FUtf32 && !FUtf32->Finish())) {
        return TState::tsRefused;
    }
    return TState::tsEnded;
}

TTextReader::TState TTextReader::Begin(std::string_view head, std::string& out) {
    switch (FStart) {
        case TTextStart::tsUtf16Le:
        case TTextStart::tsUtf16Be:
            FUtf16.emplace(FStart == TTextStart::tsUtf16Be);
            return Pass(head.substr(2), out);
        case TTextStart::tsUtf32Le:
        case TTextStart::tsUtf32Be:
            FUtf32.emplace(FStart == TTextStart::tsUtf32Be);
            return Pass(head.substr(4), out);
        case TTextStart::tsBytes:
            // Whole, or long enough to hold a mark: a cut mark is never taken for one.
            if (constexpr std::string_view kBom = "\xEF\xBB\xBF"; head.starts_with(kBom)) {
                head.remove_prefix(kBom.size());
            }
            return Pass(head, out);
        default:
            return TState::tsRefused;
    }
}

TTextReader::TState TTextReader::Pass(std::string_view bytes, std::string& out) {
    if (FUtf16) {
        FUtf16->Feed(bytes, out);
        return TState::tsMore;  // the count of bytes decides, to the last
    }
    if (FUtf32) {
        FUtf32->Feed(bytes, out);
        return TState::tsMore;
    }
    if (FStart != TTextStart::tsBytes) {
        return TState::tsRefused;
    }
    // Once a zero byte has ended byte text, later pieces add nothing.
    if (FEnded) {
        return TState::tsEnded;
    }
    const std::size_t zero = bytes.find('\0');
    // With no zero byte, substr up to npos takes the whole piece.
    out.append(bytes.substr(0, zero));
    FEnded = zero != std::string_view::npos;
    return FEnded ? TState::tsEnded : TState::tsMore;
}

std::optional<std::string> DecodeFileText(std::string_view bytes) {
    TTextReader reader;
    std::string text;
    if (reader.Feed(bytes, text) == TTextReader::TState::tsRefused ||
        reader.Finish(text) == TTextReader::TState::tsRefused) {
        return std::nullopt;
    }
    // Byte text that is not valid UTF-8 is read as Shift-JIS, whose failure gives nullopt.
    if (IsValidUtf8(text)) {
        return text;
    }
    return Cp932ToUtf8(text);
}
