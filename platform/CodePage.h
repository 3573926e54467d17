#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Shift-JIS (code page 932) to UTF-8; nullopt when the bytes are not valid in that code page.
std::optional<std::string> Cp932ToUtf8(std::string_view bytes);

// The text of a file as UTF-8, for every reader of table files (window and converter alike):
// - UTF-32 with a byte-order mark (FF FE 00 00 little-endian, 00 00 FE FF big-endian) and
//   UTF-16 with one (FF FE, FE FF) are converted, up to their first U+0000;
// - otherwise a zero byte ends the text, a leading UTF-8 byte-order mark is dropped, valid
//   UTF-8 is taken as it is and anything else is read as Shift-JIS.
// nullopt when it is none of these, and for UTF-16 without a byte-order mark, which would
// otherwise pass as a few bytes of garbage cut at its first zero byte.
std::optional<std::string> DecodeFileText(std::string_view bytes);

// What the first bytes of a text say about its encoding.
enum class TTextStart : std::uint8_t {
    tsUnknown,           // more bytes are needed to tell
    tsUtf16Le,           // FF FE
    tsUtf16Be,           // FE FF
    tsUtf32Le,           // FF FE 00 00
    tsUtf32Be,           // 00 00 FE FF
    tsUtf16WithoutMark,  // refused: it would pass as a few bytes of garbage
    tsBytes,             // UTF-8 or Shift-JIS, ended by a zero byte
};

// How many bytes at most ClassifyTextStart looks at.
inline constexpr std::size_t kTextStartBytes = 512;

// Classifies a text by its first bytes, head. whole: head is the whole text. Without it the
// answer is tsUnknown while later bytes could still change it, so that a reader of a stream
// decides exactly as DecodeFileText does on the whole.
TTextStart ClassifyTextStart(std::string_view head, bool whole);

// UTF-16 of one byte order (after its mark) turned into UTF-8 piece by piece, exactly as
// DecodeFileText turns the whole: an unpaired surrogate becomes U+FFFD, a U+0000 ends the text.
// Memory stays bounded by the piece.
class TUtf16Decoder {
public:
    explicit TUtf16Decoder(bool bigEndian);
    // Appends the UTF-8 of the next bytes to out. Returns false once a U+0000 has ended the
    // text; later bytes are only counted.
    bool Feed(std::string_view bytes, std::string& out);
    // Appends what a held surrogate stands for. Returns false when the count of bytes fed is
    // odd: such text is not UTF-16.
    bool Finish(std::string& out);

private:
    bool FBigEndian;
    bool FEnded = false;
    bool FOdd = false;
    int FHeldByte = -1;  // the first byte of a unit cut by the end of a piece
    char16_t FHigh = 0;  // a high surrogate that may pair with the next piece's first unit
    std::u16string FUnits;
};

// UTF-32 of one byte order (after its mark) turned into UTF-8 piece by piece by the C library:
// a unit that is no character (a surrogate, past U+10FFFF) becomes U+FFFD, a U+0000 ends the
// text. Memory stays bounded by the piece.
class TUtf32Decoder {
public:
    explicit TUtf32Decoder(bool bigEndian);
    TUtf32Decoder(const TUtf32Decoder&) = delete;
    TUtf32Decoder& operator=(const TUtf32Decoder&) = delete;
    ~TUtf32Decoder();
    // As TUtf16Decoder::Feed.
    bool Feed(std::string_view bytes, std::string& out);
    // Returns false when the count of bytes fed is not a multiple of four.
    bool Finish() const { return FCount % 4 == 0; }

private:
    void* FIconv;
    bool FEnded = false;
    unsigned long long FCount = 0;
    std::string FHeld;  // the first bytes of a unit cut by the end of a piece
};

// A text's bytes taken piece by piece (a stream read in chunks), giving what DecodeFileText
// decides on: UTF-16 with a mark decoded to UTF-8, other text up to its first zero byte without
// its UTF-8 mark (UTF-8 or Shift-JIS, for the caller to tell). It holds the first bytes until
// they tell the encoding; memory stays bounded by a piece.
class TTextReader {
public:
    enum class TState : std::uint8_t {
        tsMore,     // later bytes may add to the text
        tsEnded,    // the text has ended; later bytes change nothing
        tsRefused,  // not text: UTF-16 without a mark, or an odd count of UTF-16 bytes
    };
    // Appends to out the text the next bytes complete.
    TState Feed(std::string_view bytes, std::string& out);
    // After the last bytes: appends the rest of the text.
    TState Finish(std::string& out);
    // Whether Feed would now append the bytes as they are, up to a zero byte that ends the text
    // (text of bytes, its start decided): a caller may then take them itself.
    bool PassesBytes() const { return FStart == TTextStart::tsBytes && !FEnded; }
    // Whether a zero byte has ended text of bytes.
    bool EndedAtZero() const { return FEnded; }

private:
    TState Begin(std::string_view head, std::string& out);
    TState Pass(std::string_view bytes, std::string& out);

    TTextStart FStart = TTextStart::tsUnknown;
    std::string FHead;
    std::optional<TUtf16Decoder> FUtf16;
    std::optional<TUtf32Decoder> FUtf32;
    bool FEnded = false;
};
