#include "MarkupStream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "AttributeList.h"
#include "DelimitedReader.h"
#include "DomException.h"
#include "GridData.h"
#include "HeaderIds.h"
#include "MarkupNameError.h"
#include "MarkupProfile.h"
#include "Stream.h"
#include "TableLayout.h"
#include "Utf.h"
#include "XmlName.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// What the escaping does with each byte: copy it, replace it by an entity, or (a control
// character XML does not allow) write U+FFFD; bytes from 0x80 on start a UTF-8 sequence.
enum class TByteClass : std::uint8_t { bcPlain, bcEntity, bcIllegal, bcSequence };

struct TEscapeTable {
    std::array<TByteClass, 256> Classes{};
    std::array<std::string_view, 128> Entities{};
    // The plain bytes from 0x20 on, which are copied as they are.
    std::array<bool, 256> Plain{};
    // The bytes from 0x20 on that are no plain byte, for the scan that passes plain runs.
    std::array<char, 3> Stops{};
};

enum class TEscapeKind : std::uint8_t { ekText, ekCellText, ekAttribute };

constexpr TEscapeTable MakeEscapeTable(TEscapeKind kind) {
    const bool attribute = kind == TEscapeKind::ekAttribute;
    TEscapeTable table;
    for (int b = 0; b < 256; ++b) {
        table.Classes[b] = b >= 0x80                ? TByteClass::bcSequence
                           : IsXmlChar(char32_t(b)) ? TByteClass::bcPlain
                                                    : TByteClass::bcIllegal;
    }
    const auto entity = [&](char c, std::string_view text) {
        table.Classes[static_cast<unsigned char>(c)] = TByteClass::bcEntity;
        table.Entities[static_cast<unsigned char>(c)] = text;
    };
    entity('&', "&amp;");
    entity('<', "&lt;");
    if (attribute) {
        // Raw white space in a value would come back as blanks from any XML reader.
        entity('"', "&#34;");
        entity('\t', "&#x9;");
        entity('\n', "&#xA;");
        entity('\r', "&#xD;");
        table.Stops = {'&', '<', '"'};
    } else {
        entity('>', "&gt;");
        entity('\r', "&#xD;");
        table.Stops = {'&', '<', '>'};
    }
    if (kind == TEscapeKind::ekCellText) {
        // A line feed in a cell is a line break element, as the tree chain writes it.
        entity('\n', "<br />");
    }
    for (int b = 0x20; b < 0x80; ++b) {
        table.Plain[b] = table.Classes[b] == TByteClass::bcPlain;
    }
    return table;
}

constexpr TEscapeTable kTextEscapes = MakeEscapeTable(TEscapeKind::ekText);
constexpr TEscapeTable kCellTextEscapes = MakeEscapeTable(TEscapeKind::ekCellText);
constexpr TEscapeTable kAttributeEscapes = MakeEscapeTable(TEscapeKind::ekAttribute);

// The most bytes one byte of text becomes ("<br />" for a line feed in a cell), and the room
// past its end the escaping may write into: it stores blocks of 16 bytes whole before it knows
// how many of them are plain.
constexpr std::size_t kMostEscapedBytes = 6;
constexpr std::size_t kEscapeSlack = 16;

std::size_t EscapedBound(std::size_t textSize) {
    return textSize * kMostEscapedBytes + kEscapeSlack;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed sequence of an allowed character at s[i] that needs no
// further look (the common two- and three-byte forms), or 0 when the full check must decide.
std::size_t PlainSequenceLength(const unsigned char* s, std::size_t i, std::size_t n) {
    const unsigned char lead = s[i];
    const std::size_t left = n - i;
    // E0, ED and F0–F4 limit their second byte; EF BF ends in U+FFFE and U+FFFF.
    if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED) {
        return left >= 3 && IsContinuation(s[i + 1]) && IsContinuation(s[i + 2]) &&
                       !(lead == 0xEF && s[i + 1] == 0xBF)
                   ? 3
                   : 0;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return left >= 2 && IsContinuation(s[i + 1]) ? 2 : 0;
    }
    return 0;
}

char* Put(char* out, std::string_view bytes) {
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

// Writes text escaped by table at out, which has room for EscapedBound(text.size()) bytes, and
// returns the end of what it wrote; counts the characters XML does not allow in replaced.
char* EscapeInto(char* out, std::string_view text, const TEscapeTable& table,
                 std::size_t& replaced) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    // Compared as signed bytes, both the controls below 0x20 and every byte from 0x80 on are
    // less than 0x20.
    const __m128i blank = _mm_set1_epi8(0x20);
    const __m128i stop0 = _mm_set1_epi8(table.Stops[0]);
    const __m128i stop1 = _mm_set1_epi8(table.Stops[1]);
    const __m128i stop2 = _mm_set1_epi8(table.Stops[2]);
#endif
    for (;;) {
#if defined(__SSE2__)
        // Runs of printable ASCII, most of a table's text, go 16 bytes at a time: each block
        // is stored whole, and the end moves on over its plain bytes only.
        while (i + 16 <= n) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
            const __m128i stops = _mm_or_si128(
                _mm_cmplt_epi8(bytes, blank),
                _mm_or_si128(
                    _mm_cmpeq_epi8(bytes, stop0),
                    _mm_or_si128(_mm_cmpeq_epi8(bytes, stop1), _mm_cmpeq_epi8(bytes, stop2))));
            const int mask = _mm_movemask_epi8(stops);
            if (mask != 0) {
                const auto plain =
                    static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
                i += plain;
                out += plain;
                break;
            }
            i += 16;
            out += 16;
        }
#endif
        while (i < n && table.Plain[s[i]]) {
            *out++ = static_cast<char>(s[i++]);
        }
        if (i == n) {
            return out;
        }
        const unsigned char byte = s[i];
        switch (table.Classes[byte]) {
            case TByteClass::bcEntity:
                out = Put(out, table.Entities[byte]);
                ++i;
                break;
            case TByteClass::bcIllegal:
                out = Put(out, kReplacement);
                ++replaced;
                ++i;
                break;
            case TByteClass::bcPlain:  // a tab, passed over by the scan
                *out++ = static_cast<char>(byte);
                ++i;
                break;
            case TByteClass::bcSequence:
                // A run of other characters (Japanese text is mostly three-byte ones) in one
                // loop.
                do {
                    const std::size_t length = PlainSequenceLength(s, i, n);
                    if (length == 3) {
                        out[0] = static_cast<char>(s[i]);
                        out[1] = static_cast<char>(s[i + 1]);
                        out[2] = static_cast<char>(s[i + 2]);
                        out += 3;
                        i += 3;
                        continue;
                    }
                    if (length == 2) {
                        out[0] = static_cast<char>(s[i]);
                        out[1] = static_cast<char>(s[i + 1]);
                        out += 2;
                        i += 2;
                        continue;
                    }
                    const TUtf8Step step = ReadUtf8(text, i);
                    if (!step.Valid) {
                        out = Put(out, kReplacement);
                    } else if (!IsXmlChar(step.CodePoint)) {
                        out = Put(out, kReplacement);
                        ++replaced;
                    } else {
                        out = Put(out, text.substr(i, step.Length));
                    }
                    i += step.Length;
                } while (i < n && s[i] >= 0x80);
                break;
        }
    }
}

// Bit k set where s[k], k below 16, is a byte the copy of a cell's text stops at: a control
// character, one of & < >, EF followed by BF (U+FFF0 to U+FFFF, among them the two characters
// from 0x80 on that XML does not allow in well-formed text), and with Quote a quote. s[16] is
// read.
template <bool Quote>
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline unsigned
StopBytes16(const char* s) {
#if defined(__SSE2__)
    const __m128i control = _mm_set1_epi8(0x1F);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 1));
    __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&'))),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')),
                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>'))),
                     _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xEF))),
                                   _mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(0xBF))))));
    if constexpr (Quote) {
        stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(stops));
#else
    unsigned mask = 0;
    for (std::size_t k = 0; k < 16; ++k) {
        const auto byte = static_cast<unsigned char>(s[k]);
        const bool stop = byte < 0x20 || (Quote && byte == '"') || byte == '&' || byte == '<' ||
                          byte == '>' ||
                          (byte == 0xEF && static_cast<unsigned char>(s[k + 1]) == 0xBF);
        mask |= stop ? 1u << k : 0u;
    }
    return mask;
#endif
}

// EscapeInto for the text of a cell that is well-formed UTF-8 and may be read kTextReadAhead
// bytes past its end: every block of 16 bytes is looked at at once, the last one too, and only
// the bytes that need a change stop the copy. Valid text leaves only U+FFFE and U+FFFF
// (EF BF BE, EF BF BF) among the characters from 0x80 on that XML does not allow.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline char* EscapeCheckedCellInto(char* out, std::string_view text, std::size_t& replaced) {
    const TEscapeTable& table = kCellTextEscapes;
    const char* const s = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t left = n - i;
        std::memcpy(out, s + i, 16);
        unsigned mask = StopBytes16<false>(s + i);
        if (left < 16) {
            mask |= 1u << left;  // the end; what lies past it is no stop of the text's
        }
        if (mask == 0) {
            i += 16;
            out += 16;
            continue;
        }
        const auto plain = static_cast<std::size_t>(std::countr_zero(mask));
        i += plain;
        out += plain;
        if (i >= n) {
            break;
        }
        const auto byte = static_cast<unsigned char>(s[i]);
        if (byte == 0xEF) {
            // EF BF and a continuation byte: U+FFF0 to U+FFFF.
            const auto last = static_cast<unsigned char>(s[i + 2]);
            if (last >= 0xBE) {
                out = Put(out, kReplacement);
                ++replaced;
            } else {
                out = Put(out, text.substr(i, 3));
            }
            i += 3;
            continue;
        }
        switch (table.Classes[byte]) {
            case TByteClass::bcEntity:
                out = Put(out, table.Entities[byte]);
                break;
            case TByteClass::bcIllegal:
                out = Put(out, kReplacement);
                ++replaced;
                break;
            default:  // a tab
                *out++ = static_cast<char>(byte);
                break;
        }
        ++i;
    }
    return out;
}

// Bit k set where text[k], for k below n (at most 64), is a byte the copy of a classic line's
// cell texts stops at: a quote or a byte StopBytes16 stops at. 16 bytes past n may be read.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline std::uint64_t LineStops(const char* text, std::size_t n) {
    std::uint64_t mask = 0;
    for (std::size_t k = 0; k < n; k += 16) {
        mask |= std::uint64_t{StopBytes16<true>(text + k)} << k;
    }
    return n < 64 ? mask & ((std::uint64_t{1} << n) - 1) : mask;
}

// Copies size bytes from text to out in blocks of 16, at least one: 16 bytes past the end of
// either may be read or written.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline char* CopyRun(char* out, const char* text, std::size_t size) {
#if defined(__SSE2__)
    std::size_t k = 0;
    do {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k)));
        k += 16;
    } while (k < size);
#else
    std::memcpy(out, text, size);
#endif
    return out + size;
}

// What a byte LineStops finds becomes, stored as one block of 16 bytes of which Length count:
// a quote nothing, a byte with an entity the entity, a control character U+FFFD, a tab itself;
// the entries from 256 on are the separators outside quotes, which end a cell and start the
// next. EF needs a look at the character it starts.
struct TLineEvent {
    std::array<char, 16> Bytes{};
    std::uint8_t Length = 0;
    std::uint8_t Replaced = 0;
    bool LooksFurther = false;
};

constexpr std::size_t kSeparatorEvents = 256;

constexpr std::array<TLineEvent, 2 * kSeparatorEvents> MakeLineEvents() {
    std::array<TLineEvent, 2 * kSeparatorEvents> events{};
    const auto set = [&](std::size_t at, std::string_view bytes, std::uint8_t replaced) {
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            events[at].Bytes[k] = bytes[k];
        }
        events[at].Length = static_cast<std::uint8_t>(bytes.size());
        events[at].Replaced = replaced;
    };
    for (std::size_t b = 0; b < 256; ++b) {
        switch (kCellTextEscapes.Classes[b]) {
            case TByteClass::bcEntity:
                set(b, kCellTextEscapes.Entities[b], 0);
                break;
            case TByteClass::bcIllegal:
                set(b, kReplacement, 1);
                break;
            case TByteClass::bcPlain:
                if (b != '"') {
                    const char byte[1] = {static_cast<char>(b)};
                    set(b, std::string_view(byte, 1), 0);
                }
                break;
            case TByteClass::bcSequence:
                events[b].LooksFurther = true;
                break;
        }
    }
    for (std::size_t b = 0; b < 256; ++b) {
        set(kSeparatorEvents + b, "</td><td>", 0);
    }
    return events;
}

constexpr std::array<TLineEvent, 2 * kSeparatorEvents> kLineEvents = MakeLineEvents();

// The separators outside quotes of a trimmed line read the classic way, a 64-byte block each,
// for a line that TQuoteBlocks reads and that is not too long to keep them in hand.
class TLineSeparators {
public:
    static constexpr std::size_t kMostBlocks = 32;

    // False for a line this reading does not fit.
    bool Read(const char* line, std::size_t size, char separator) {
        if (size > kMostBlocks * 64) {
            return false;
        }
        FBlocks = (size + 63) / 64;
        TQuoteBlocks blocks(line, size, separator);
        return ReadLineBlocks(
            blocks, size, [&](std::size_t b) { FSeparators[b] = blocks.Separators; }, FCount,
            FLastField);
    }
    std::size_t Blocks() const { return FBlocks; }
    std::uint64_t Block(std::size_t b) const { return FSeparators[b]; }
    std::size_t FieldCount() const { return FCount; }
    // False when a separator ends the line, which then adds no field.
    bool LastField() const { return FLastField; }

private:
    std::size_t FBlocks = 0;
    std::uint64_t FSeparators[kMostBlocks];
    std::size_t FCount = 0;
    bool FLastField = false;
};

// Appends text escaped by table; returns the count of characters XML does not allow.
std::size_t AppendEscaped(std::string& out, std::string_view text, const TEscapeTable& table) {
    std::size_t replaced = 0;
    const std::size_t start = out.size();
    out.resize(start + EscapedBound(text.size()));
    char* const end = EscapeInto(out.data() + start, text, table, replaced);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return replaced;
}

// The text as the tree holds it, back in UTF-8: ill-formed sequences become U+FFFD. Pieces
// made valid this way join exactly as their UTF-16 forms do.
std::string ValidUtf8(std::string_view text) {
    return IsValidUtf8(text) ? std::string(text) : Utf16ToUtf8(Utf8ToUtf16(text));
}

// The row's text for an element that stands for the whole row, made valid UTF-8.
std::string RowText(const TStreamRow& row) {
    return ValidUtf8(JoinRowTexts(row.Texts));
}

// Fails as the tree would, naming the row and the name for the user.
void CheckName(std::string_view name, const char* kind, int gridRow) {
    if (!IsXmlName(Utf8ToUtf16(name))) {
        EBadMarkupName error(TdomExceptionCode::ecInvalidCharacter, kind, std::string(name));
        error.SetRow(gridRow);
        throw error;
    }
}

void CheckAttributeNames(const TTableCell& cell, int gridRow) {
    for (const std::string& line : cell.Attributes()) {
        CheckName(AttributeLineName(line), "属性名", gridRow);
    }
}

}  // namespace

// Attributes in the order of their first setting, each with its last value, names compared
// exactly as the tree compares them.
class TAttributeSet {
public:
    void Set(std::string name, std::string_view value) {
        for (auto& [present, presentValue] : FEntries) {
            if (present == name) {
                presentValue = value;
                return;
            }
        }
        FEntries.emplace_back(std::move(name), std::string(value));
    }
    // The cell's attributes that the profile writes on the element.
    void SetCell(const TTableCell& cell, std::string_view element,
                 const TOutputPreferences& preferences) {
        for (const std::string& line : cell.Attributes()) {
            const std::string_view name = AttributeLineName(line);
            if (WritesAttribute(preferences, element, name)) {
                Set(ValidUtf8(name), AttributeValue(cell.Attributes(), name));
            }
        }
    }
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return FEntries; }

private:
    std::vector<std::pair<std::string, std::string>> FEntries;
};

void CheckMarkupRow(const TStreamRow& row) {
    if (row.Kind == TRowKind::rkSummary) {
        return;
    }
    if (row.Kind == TRowKind::rkBlock) {
        CheckName(row.ElementName, "要素名", row.GridRow);
    }
    for (std::size_t c = 0; c < row.Texts.size(); ++c) {
        const TTableCell& cell = *row.Cells[c];
        if (!IsGroupKind(row.Kind) || cell.Cover == TCellCover::ccNone) {
            CheckAttributeNames(cell, row.GridRow);
        }
    }
}

TMarkupStreamWriter::TMarkupStreamWriter(const TOutputPreferences& preferences, TStream& stream)
    : FPreferences(preferences), FStream(stream) {
    std::string unit;
    FIndentUnitReplaced = AppendEscaped(unit, Utf16ToUtf8(preferences.IndentUnit()), kTextEscapes);
    // The deepest line is a tr inside a group inside a table inside the body.
    for (int depth = 0; depth <= 3; ++depth) {
        std::string indent;
        for (int i = 0; i < depth; ++i) {
            indent += unit;
        }
        FIndents.push_back(std::move(indent));
    }
    FEmptyCellReplaced = AppendEscaped(FEmptyCell, preferences.EmptyCells, kCellTextEscapes);
    FOut.reserve(kChunkSize + kChunkSize / 4);
    FOut += "<body>\n";
}

void TMarkupStreamWriter::AppendIndent(std::string& out, int depth) {
    out += FIndents[static_cast<std::size_t>(depth)];
    FReplaced += FIndentUnitReplaced * static_cast<std::size_t>(depth);
}

void TMarkupStreamWriter::AppendText(std::string& out, std::string_view text) {
    FReplaced += AppendEscaped(out, text, kTextEscapes);
}

void TMarkupStreamWriter::AppendAttributeValue(std::string& out, std::string_view value) {
    out += '"';
    FReplaced += AppendEscaped(out, value, kAttributeEscapes);
    out += '"';
}

void TMarkupStreamWriter::Row(const TStreamRow& row) {
    if (FFailed) {
        return;
    }
    const TRowPlacement placement = PlaceRow(FPrevious, row.Kind, row.NewGroup);
    if (placement.NewTable) {
        NewTable();
    }
    switch (row.Kind) {
        case TRowKind::rkSummary:
            SummaryRow(row);
            break;
        case TRowKind::rkCaption:
            CaptionRow(row);
            break;
        case TRowKind::rkThead:
        case TRowKind::rkTfoot:
        case TRowKind::rkTbody:
            GroupRow(row, placement);
            break;
        case TRowKind::rkBlock:
            BlockRow(row);
            break;
    }
    FPrevious = row.Kind;
    FlushIfFull();
}

bool TMarkupStreamWriter::Finish() {
    if (!FFailed) {
        EndTable();
        FOut += "</body>\n";
        Flush();
    }
    return !FFailed;
}

void TMarkupStreamWriter::NewTable() {
    EndTable();
    FTableOpen = true;
}

void TMarkupStreamWriter::ReleaseTable() {
    if (FStreaming) {
        return;
    }
    AppendIndent(FOut, 1);
    FOut += "<table";
    const bool html = FPreferences.Profile == TOutputProfile::opHtml;
    if (FSummary && !html) {
        FOut += " summary=";
        AppendAttributeValue(FOut, *FSummary);
    }
    FOut += ">\n";
    if (FSummary && html) {
        std::string details;
        AppendSummaryDetails(details);
        if (FCaptionEnd) {
            const auto [chunk, at] = *FCaptionEnd;
            FChunks[chunk].Bytes.insert(at, details);
        } else {
            AppendIndent(FOut, 2);
            FOut += "<caption>" + details + "</caption>\n";
        }
    }
    for (const TChunk& chunk : FChunks) {
        FOut += chunk.Bytes;
    }
    FChunks.clear();
    FCaptionEnd.reset();
    FGroup = -1;
    FStreaming = true;
}

void TMarkupStreamWriter::EndTable() {
    if (!FTableOpen) {
        return;
    }
    CloseGroup();
    ReleaseTable();
    FOut += FFoot;
    FFoot.clear();
    AppendIndent(FOut, 1);
    FOut += "</table>\n";
    FTableOpen = false;
    FSummary.reset();
    FStreaming = false;
}

void TMarkupStreamWriter::CloseGroup() {
    if (FGroupName.empty()) {
        return;
    }
    std::string& out = GroupTarget();
    AppendIndent(out, 2);
    out += "</";
    out += FGroupName;
    out += ">\n";
    FGroupName = {};
    FGroup = -1;
    FInFoot = false;
}

std::string& TMarkupStreamWriter::TableChildTarget() {
    if (FStreaming) {
        return FOut;
    }
    if (FChunks.empty() || FChunks.back().Tbody) {
        FChunks.emplace_back();
    }
    return FChunks.back().Bytes;
}

std::string& TMarkupStreamWriter::GroupTarget() {
    if (FInFoot) {
        return FFoot;
    }
    if (FStreaming || FGroup < 0) {
        return TableChildTarget();
    }
    return FChunks[static_cast<std::size_t>(FGroup)].Bytes;
}

void TMarkupStreamWriter::SummaryRow(const TStreamRow& row) {
    std::string text = RowText(row);
    if (FPrevious == TRowKind::rkSummary && FSummary) {
        text.insert(0, *FSummary);
    }
    FSummary = std::string(TrimControls(text));
}

void TMarkupStreamWriter::CaptionRow(const TStreamRow& row) {
    std::string& out = TableChildTarget();
    AppendRowElement(out, 2, "caption", row);
    if (!FCaptionEnd) {
        constexpr std::string_view kEnd = "</caption>\n";
        FCaptionEnd.emplace(FChunks.size() - 1, out.size() - kEnd.size());
    }
}

void TMarkupStreamWriter::AppendSummaryDetails(std::string& out) {
    out += "<details><summary>";
    out += kSummaryTitle;
    out += "</summary><p>";
    AppendText(out, *FSummary);
    out += "</p></details>";
}

std::string& TMarkupStreamWriter::OpenRowLine(TRowKind kind, const TRowPlacement& placement) {
    const bool basic = FPreferences.BasicTable;
    if (placement.NewGroup && !basic) {
        CloseGroup();
        FGroupName = GroupName(kind);
        std::string* out = &FOut;
        if (FootGoesLast(FPreferences) && kind == TRowKind::rkTfoot) {
            FInFoot = true;
            out = &FFoot;
        } else if (!FStreaming) {
            auto at = FChunks.end();
            if (placement.BeforeFirstTbody && !FootGoesLast(FPreferences)) {
                at = std::find_if(FChunks.begin(), FChunks.end(),
                                  [](const TChunk& chunk) { return chunk.Tbody; });
            }
            at = FChunks.insert(at, TChunk{kind == TRowKind::rkTbody, {}});
            FGroup = static_cast<int>(at - FChunks.begin());
            out = &at->Bytes;
        }
        AppendIndent(*out, 2);
        *out += '<';
        *out += FGroupName;
        *out += ">\n";
    }
    std::string& out = basic ? TableChildTarget() : GroupTarget();
    AppendIndent(out, basic ? 2 : 3);
    return out;
}

void TMarkupStreamWriter::CloseRowLine(bool tfootAhead) {
    // From here on no summary changes the start tag, and without a tfoot row to come no
    // group is ever put before one already written. A tfoot group put before the tbody is
    // held until it closes, since its rows go before what follows it.
    const bool openGroupIsLast = FGroup < 0 || FGroup + 1 == static_cast<int>(FChunks.size());
    if (FPreferences.BasicTable || FootGoesLast(FPreferences) || (!tfootAhead && openGroupIsLast)) {
        ReleaseTable();
    }
}

void TMarkupStreamWriter::GroupRow(const TStreamRow& row, const TRowPlacement& placement) {
    std::string& out = OpenRowLine(row.Kind, placement);
    if (FHeaderIds || !AppendPlainRow(out, row)) {
        out += "<tr>";
        for (std::size_t c = 0; c < row.Texts.size(); ++c) {
            const TTableCell& cell = *row.Cells[c];
            if (cell.Cover == TCellCover::ccNone) {
                AppendCell(out, row.Texts[c], cell,
                           FHeaderIds ? FHeaderIds->Find(static_cast<int>(c) + 1, row.GridRow)
                                      : nullptr);
            }
        }
        out += "</tr>\n";
    }
    CloseRowLine(row.TfootAhead);
}

char* TMarkupStreamWriter::BeginPlainRow(TRowKind kind, std::size_t textBytes,
                                         std::size_t cells) {
    const TRowPlacement placement = PlaceRow(FPrevious, kind);
    if (placement.NewTable) {
        NewTable();
    }
    FPlainTarget = &OpenRowLine(kind, placement);
    constexpr std::size_t kRowTags = 4 + 6;   // <tr></tr> LF
    constexpr std::size_t kCellTags = 4 + 5;  // <td></td>
    const std::size_t bound = kRowTags + EscapedBound(textBytes) +
                              cells * (kCellTags + FEmptyCell.size()) + FPlainStartsExtra;
    if (bound > FRowCapacity) {
        FRowCapacity = std::max(bound, 2 * FRowCapacity);
        FRowBuffer = std::make_unique<char[]>(FRowCapacity);
    }
    return Put(FRowBuffer.get(), "<tr>");
}

char* TMarkupStreamWriter::PutEmptyCells(char* p, std::size_t first, std::size_t count) {
    for (std::size_t c = first; c < first + count; ++c) {
        p = Put(p, PlainStart(c));
        p = Put(p, FEmptyCell);
        p = Put(p, "</td>");
    }
    FReplaced += FEmptyCellReplaced * count;
    return p;
}

void TMarkupStreamWriter::EndPlainRow(TRowKind kind, char* end, std::size_t firstEmpty,
                                      std::size_t emptyCells) {
    char* const start = FRowBuffer.get();
    if (emptyCells <= kEmptyCellsInBuffer) {
        end = PutEmptyCells(end, firstEmpty, emptyCells);
        end = Put(end, "</tr>\n");
        FPlainTarget->append(start, static_cast<std::size_t>(end - start));
    } else {
        // A row padded to a table of very many columns: its empty cells go to the output a
        // batch at a time, which needs the table out first (it goes at the end of this row
        // anyway).
        ReleaseTable();
        FOut.append(start, static_cast<std::size_t>(end - start));
        PutManyEmptyCells(firstEmpty, emptyCells);
        FOut += "</tr>\n";
    }
    CloseRowLine(false);
    FPrevious = kind;
    FlushIfFull();
}

void TMarkupStreamWriter::PutManyEmptyCells(std::size_t first, std::size_t count) {
    for (std::size_t c = first; c < first + count; ++c) {
        FOut += PlainStart(c);
        FOut += FEmptyCell;
        FOut += "</td>";
        if ((c - first) % kEmptyCellsInBuffer == 0) {
            FlushIfFull();
        }
    }
    FReplaced += FEmptyCellReplaced * count;
}

void TMarkupStreamWriter::PlainRow(TRowKind kind, std::span<const std::string_view> texts,
                                   std::size_t columns, bool checked) {
    if (FFailed) {
        return;
    }
    std::size_t textBytes = 0;
    for (const std::string_view text : texts) {
        textBytes += text.size() + kEscapeSlack;
    }
    const std::size_t emptyCells = columns - std::min(columns, texts.size());
    char* p = BeginPlainRow(kind, textBytes, texts.size() + InBuffer(emptyCells));
    for (std::size_t c = 0; c < texts.size(); ++c) {
        const std::string_view text = texts[c];
        if (text.empty()) {
            p = PutEmptyCells(p, c, 1);
            continue;
        }
        p = Put(p, PlainStart(c));
        p = checked ? EscapeCheckedCellInto(p, text, FReplaced)
                    : EscapeInto(p, text, kCellTextEscapes, FReplaced);
        p = Put(p, "</td>");
    }
    EndPlainRow(kind, p, texts.size(), emptyCells);
}

bool TMarkupStreamWriter::DelimitedRow(TRowKind kind, std::span<char> line, char separator,
                                       std::size_t columns) {
    const char* const s = line.data();
    const std::size_t size = line.size();
    if (!FPlainStarts.empty()) {
        return false;  // the line's cells are written with the plain tag only
    }
    TLineSeparators separators;
    if (!separators.Read(s, size, separator)) {
        if (CountLineFields(s, size, separator, false) > columns) {
            return false;
        }
        FLineFields.clear();
        SplitLineInPlace(line.data(), size, separator, false,
                         [&](std::string_view field) { FLineFields.push_back(field); });
        PlainRow(kind, FLineFields, columns, true);
        return true;
    }
    if (separators.FieldCount() > columns) {
        return false;
    }
    if (FFailed) {
        return true;
    }
    // The line is escaped whole where it lies, its cells' clean runs copied in bulk between the
    // bytes that need work: a separator ends a cell, a quote (which only opens or closes here)
    // is left out, and the rest is escaped as EscapeCheckedCellInto does. A cell is empty when
    // nothing was written since its start tag.
    const std::size_t emptyCells = columns - separators.FieldCount();
    char* p = BeginPlainRow(kind, size, separators.FieldCount() + InBuffer(emptyCells));
    p = Put(p, "<td>");
    char* cell = p;
    const auto fillIfEmpty = [&] {
        if (p == cell) {
            p = Put(p, FEmptyCell);
            FReplaced += FEmptyCellReplaced;
        }
    };
    std::size_t from = 0;
    std::size_t replaced = 0;
    for (std::size_t b = 0; b < separators.Blocks(); ++b) {
        const std::size_t base = b * 64;
        const std::uint64_t ends = separators.Block(b);
        for (std::uint64_t events =
                 LineStops(s + base, std::min<std::size_t>(64, size - base)) | ends;
             events != 0; events &= events - 1) {
            const auto bit = static_cast<unsigned>(std::countr_zero(events));
            const std::size_t k = base + bit;
            if (k < from) {
                continue;  // inside a character passed whole
            }
            p = CopyRun(p, s + from, k - from);
            from = k + 1;
            // Which kind of byte comes next cannot be guessed: all but EF take the same steps,
            // with no branch on the kind.
            const auto ending = static_cast<std::size_t>((ends >> bit) & 1);
            const TLineEvent& event =
                kLineEvents[static_cast<unsigned char>(s[k]) | (ending << 8)];
            if (event.LooksFurther) {
                // EF BF and a continuation byte: U+FFF0 to U+FFFF.
                if (static_cast<unsigned char>(s[k + 2]) >= 0xBE) {
                    p = Put(p, kReplacement);
                    ++replaced;
                } else {
                    p = Put(p, std::string_view(s + k, 3));
                }
                from = k + 3;
                continue;
            }
            if ((ending & static_cast<std::size_t>(p == cell)) != 0) {
                fillIfEmpty();
            }
#if defined(__SSE2__)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(event.Bytes.data())));
#else
            std::memcpy(p, event.Bytes.data(), event.Bytes.size());
#endif
            p += event.Length;
            replaced += event.Replaced;
            cell = ending != 0 ? p : cell;
        }
    }
    FReplaced += replaced;
    p = CopyRun(p, s + from, size - from);
    if (!separators.LastField()) {
        p -= 4;  // the start tag of a cell that never came
    } else {
        fillIfEmpty();
        p = Put(p, "</td>");
    }
    EndPlainRow(kind, p, separators.FieldCount(), emptyCells);
    return true;
}

void TMarkupStreamWriter::BeginPieceRow(TRowKind kind, const TTableCell& cell) {
    if (FFailed) {
        return;
    }
    const TRowPlacement placement = PlaceRow(FPrevious, kind);
    if (placement.NewTable) {
        NewTable();
    }
    OpenRowLine(kind, placement);
    // With no tfoot row ahead the table goes out at the end of this row anyway; out now, its
    // row's text goes straight to the output instead of a held chunk.
    ReleaseTable();
    FOut += "<tr>";
    FPieceKind = kind;
    FPieceStart.clear();
    AppendCellStart(FPieceStart, cell, nullptr);
    FPieceEnd = cell.Th ? "</th>" : "</td>";
    FPieceCells = 0;
    FPieceCellOpen = false;
    FPieceCarry.clear();
}

namespace {

// Where text may be cut so that no character is: before a lead byte among its last three
// bytes, whose sequence may go on past them. Escaping the two sides apart gives the bytes
// escaping them together gives: a sequence is read from its lead byte over continuation bytes
// only, which a lead byte never is.
std::size_t WholeCharacters(std::string_view text) {
    const std::size_t n = text.size();
    for (std::size_t k = n; k > 0 && n - k < 3; --k) {
        const auto byte = static_cast<unsigned char>(text[k - 1]);
        if (byte >= 0xC2 && byte <= 0xF4) {
            return k - 1;
        }
        if (!IsContinuation(byte)) {
            break;
        }
    }
    return n;
}

}  // namespace

void TMarkupStreamWriter::PieceText(std::string_view piece) {
    if (FFailed || piece.empty()) {
        return;
    }
    if (!FPieceCellOpen) {
        FOut += FPieceStart;
        FPieceCellOpen = true;
    }
    if (!FPieceCarry.empty()) {
        // The carried lead byte takes the continuation bytes that follow it.
        std::size_t take = 0;
        while (take < piece.size() && FPieceCarry.size() + take < 4 &&
               IsContinuation(static_cast<unsigned char>(piece[take]))) {
            ++take;
        }
        FPieceCarry.append(piece.substr(0, take));
        piece.remove_prefix(take);
        if (piece.empty() && FPieceCarry.size() < 4) {
            return;  // the next piece may finish it
        }
        FReplaced += AppendEscaped(FOut, FPieceCarry, kCellTextEscapes);
        FPieceCarry.clear();
    }
    // Escaped in slices, so that the room the escaping asks for stays small.
    const std::size_t whole = WholeCharacters(piece);
    std::size_t at = 0;
    while (at < whole) {
        std::string_view slice = piece.substr(at, std::min(kChunkSize, whole - at));
        if (const std::size_t cut = WholeCharacters(slice); at + slice.size() < whole && cut > 0) {
            slice = slice.substr(0, cut);
        }
        FReplaced += AppendEscaped(FOut, slice, kCellTextEscapes);
        at += slice.size();
        FlushIfFull();
    }
    FPieceCarry.assign(piece.substr(whole));
}

void TMarkupStreamWriter::EndPieceCell() {
    if (FFailed) {
        return;
    }
    if (!FPieceCarry.empty()) {
        FReplaced += AppendEscaped(FOut, FPieceCarry, kCellTextEscapes);
        FPieceCarry.clear();
    } else if (!FPieceCellOpen) {
        FOut += FPieceStart;
        FOut += FEmptyCell;
        FReplaced += FEmptyCellReplaced;
    }
    FOut += FPieceEnd;
    FPieceCellOpen = false;
    ++FPieceCells;
    FlushIfFull();
}

void TMarkupStreamWriter::EndPieceRow(std::size_t columns) {
    if (FFailed) {
        return;
    }
    for (std::size_t c = FPieceCells; c < columns; ++c) {
        FOut += FPieceStart;
        FOut += FEmptyCell;
        FOut += FPieceEnd;
        if ((c - FPieceCells) % kEmptyCellsInBuffer == 0) {
            FlushIfFull();
        }
    }
    FReplaced += FEmptyCellReplaced * (columns - std::min(columns, FPieceCells));
    FOut += "</tr>\n";
    CloseRowLine(false);
    FPrevious = FPieceKind;
    FlushIfFull();
}

void TMarkupStreamWriter::AppendAttributes(std::string& out, const TAttributeSet& attributes) {
    for (const auto& [attribute, value] : attributes.Entries()) {
        out += ' ';
        out += attribute;
        out += '=';
        AppendAttributeValue(out, value);
    }
}

bool TMarkupStreamWriter::AppendPlainRow(std::string& out, const TStreamRow& row) {
    // What AppendCell writes for cells without attributes, emphasis or link, put together in
    // a buffer of the writer's with room enough for the row, and appended to out at once.
    std::size_t bound = 0;
    for (std::size_t c = 0; c < row.Texts.size(); ++c) {
        const TTableCell& cell = *row.Cells[c];
        if (cell.Cover != TCellCover::ccNone) {
            continue;
        }
        if (!cell.Attributes().empty() || cell.Em || !cell.Href().empty()) {
            return false;
        }
        bound += row.Texts[c].empty() ? FEmptyCell.size() : EscapedBound(row.Texts[c].size());
    }
    constexpr std::string_view kStart = "<tr>";
    constexpr std::string_view kEnd = "</tr>\n";
    constexpr std::size_t kCellTags = 9;  // <td></td>
    bound += kStart.size() + kEnd.size() + row.Texts.size() * kCellTags;
    if (bound > FRowCapacity) {
        FRowCapacity = std::max(bound, 2 * FRowCapacity);
        FRowBuffer = std::make_unique<char[]>(FRowCapacity);
    }
    char* const start = FRowBuffer.get();
    char* p = Put(start, kStart);
    for (std::size_t c = 0; c < row.Texts.size(); ++c) {
        const TTableCell& cell = *row.Cells[c];
        if (cell.Cover != TCellCover::ccNone) {
            continue;
        }
        p = Put(p, cell.Th ? std::string_view("<th>") : std::string_view("<td>"));
        const std::string_view text = row.Texts[c];
        if (text.empty()) {
            p = Put(p, FEmptyCell);
            FReplaced += FEmptyCellReplaced;
        } else if (row.CheckedTexts) {
            p = EscapeCheckedCellInto(p, text, FReplaced);
        } else {
            p = EscapeInto(p, text, kCellTextEscapes, FReplaced);
        }
        p = Put(p, cell.Th ? std::string_view("</th>") : std::string_view("</td>"));
    }
    p = Put(p, kEnd);
    out.append(start, static_cast<std::size_t>(p - start));
    return true;
}

void TMarkupStreamWriter::AppendCellStart(std::string& out, const TTableCell& cell,
                                          const TGeneratedAttribute* generated) {
    if (cell.Attributes().empty() && !generated) {
        out.append(cell.Th ? "<th>" : "<td>");
    } else {
        out.append(cell.Th ? "<th" : "<td");
        TAttributeSet attributes;
        attributes.SetCell(cell, cell.Th ? "th" : "td", FPreferences);
        if (generated) {
            attributes.Set(ValidUtf8(generated->Name), generated->Value);
        }
        AppendAttributes(out, attributes);
        out += '>';
    }
}

void TMarkupStreamWriter::SetPlainCells(std::span<TTableCell* const> cells) {
    FPlainStarts.assign(cells.size(), {});
    FPlainStartsExtra = 0;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        AppendCellStart(FPlainStarts[c], *cells[c], nullptr);
        FPlainStartsExtra += FPlainStarts[c].size();
    }
}

std::string_view TMarkupStreamWriter::PlainStart(std::size_t column) const {
    return column < FPlainStarts.size() ? std::string_view(FPlainStarts[column]) : "<td>";
}

void TMarkupStreamWriter::AppendCell(std::string& out, std::string_view text,
                                     const TTableCell& cell, const TGeneratedAttribute* generated) {
    AppendCellStart(out, cell, generated);
    if (cell.Em) {
        out += "<em>";
    }
    if (!cell.Href().empty()) {
        out += "<a href=";
        AppendAttributeValue(out, cell.Href());
        out += '>';
    }
    FReplaced += AppendEscaped(out, text.empty() ? std::string_view(FPreferences.EmptyCells) : text,
                               kCellTextEscapes);
    if (!cell.Href().empty()) {
        out += "</a>";
    }
    if (cell.Em) {
        out += "</em>";
    }
    out.append(cell.Th ? "</th>" : "</td>");
}

void TMarkupStreamWriter::AppendRowElement(std::string& out, int depth, std::string_view name,
                                           const TStreamRow& row) {
    TAttributeSet attributes;
    for (std::size_t c = 0; c < row.Texts.size(); ++c) {
        attributes.SetCell(*row.Cells[c], name, FPreferences);
    }
    AppendIndent(out, depth);
    out += '<';
    out += name;
    AppendAttributes(out, attributes);
    out += '>';
    AppendText(out, TrimControls(RowText(row)));
    out += "</";
    out += name;
    out += ">\n";
}

void TMarkupStreamWriter::BlockRow(const TStreamRow& row) {
    EndTable();
    AppendRowElement(FOut, 1, ValidUtf8(row.ElementName), row);
}

void TMarkupStreamWriter::FlushIfFull() {
    if (FOut.size() >= kChunkSize) {
        Flush();
    }
}

void TMarkupStreamWriter::Flush() {
    if (!FFailed && !FOut.empty()) {
        FFailed = !FStream.Write(FOut);
    }
    FOut.clear();
}

bool WriteTableMarkup(const TGridData& grid, const TTableModel& model,
                      const TOutputPreferences& preferences, TStream& stream,
                      std::size_t* replaced, const THeaderIds* headerIds) {
    const int rows = grid.RowCount() - 1;
    const int cols = grid.ColCount() - 1;
    int lastTfoot = -1;
    std::vector<std::string_view> texts(static_cast<std::size_t>(cols));
    const auto streamRow = [&](int r) {
        const TTableRow& row = model.Row(r);
        for (int c = 0; c < cols; ++c) {
            texts[static_cast<std::size_t>(c)] = grid.Cells(c + 1, r + 1);
        }
        return TStreamRow{
            r + 1,
            row.Kind,
            row.ElementName,
            row.NewGroup,
            texts,
            std::span<TTableCell* const>(row.Cells.data(), static_cast<std::size_t>(cols)),
            lastTfoot > r};
    };
    // The first pass: what the tree chain would fail on, in its order, before any byte.
    for (int r = 0; r < rows; ++r) {
        CheckMarkupRow(streamRow(r));
        if (model.Row(r).Kind == TRowKind::rkTfoot) {
            lastTfoot = r;
        }
    }
    TMarkupStreamWriter writer(preferences, stream);
    writer.SetHeaderIds(headerIds);
    for (int r = 0; r < rows; ++r) {
        writer.Row(streamRow(r));
    }
    const bool written = writer.Finish();
    if (replaced) {
        *replaced = writer.Replaced();
    }
    return written;
}
