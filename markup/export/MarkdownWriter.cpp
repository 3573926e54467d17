#include "MarkdownWriter.h"

#include <array>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Backslash escapes of the characters that would start something other than text inside a
// cell: emphasis, code, links, HTML, entities, strikethrough, and the cell separator. Looked up
// by byte, so that runs of plain text go out whole.
constexpr auto kSpecial = [] {
    std::array<bool, 256> special{};
    for (const char c : std::string_view("\\`*_[]<>~&|\n\r")) {
        special[static_cast<unsigned char>(c)] = true;
    }
    return special;
}();

// Puts the cell text escaped at p, which has room for four bytes a byte; returns the end.
char* PutCellText(char* p, std::string_view text) {
    for (const char c : text) {
        if (!kSpecial[static_cast<unsigned char>(c)]) {
            *p++ = c;
        } else if (c == '\n') {
            std::memcpy(p, "<br>", 4);
            p += 4;
        } else if (c != '\r') {
            *p++ = '\\';
            *p++ = c;
        }
    }
    return p;
}

#if defined(__SSE2__)
// The bytes of v from lo to hi, as a mask.
inline __m128i InRange(__m128i v, char lo, char hi) {
    const __m128i x = _mm_sub_epi8(v, _mm_set1_epi8(lo));
    return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(static_cast<char>(hi - lo))), x);
}

// PutCellText for a text that may be read kExportReadAhead bytes past its end: looked at and
// copied 16 bytes at a time, the common cell with nothing to escape in one step.
char* PutReadAheadCellText(char* p, std::string_view text) {
    static_assert(kExportReadAhead >= 16);
    const char* const s = text.data();
    const std::size_t n = text.size();
    for (std::size_t k = 0; k < n; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        // Five ranges hold every byte to escape and a few more (= ' ( ) ^ }), which only send
        // the text the byte-by-byte way.
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(InRange(v, '\n', '\r'), InRange(v, '&', '*')),
                         _mm_or_si128(InRange(v, '<', '>'), InRange(v, '[', '`'))),
            InRange(v, '|', '~'));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (n - k < 16) {
            mask &= (1U << (n - k)) - 1;
        }
        if (mask != 0) {
            return PutCellText(p, text);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + k), v);
    }
    return p + n;
}
#endif

void AppendCellText(std::string& out, std::string_view text) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!kSpecial[static_cast<unsigned char>(c)]) {
            continue;
        }
        out.append(text.data() + run, i - run);
        run = i + 1;
        if (c == '\n') {
            out += "<br>";
        } else if (c != '\r') {
            out += '\\';
            out += c;
        }
    }
    out.append(text.data() + run, text.size() - run);
}

// A paragraph's text: as a cell's, and its start escaped where Markdown would begin a heading,
// a list item or a thematic break there ("# x", "- x", "+ x", "1. x", "2) x").
void AppendParagraphText(std::string& out, std::string_view text) {
    if (!text.empty() && (text[0] == '#' || text[0] == '-' || text[0] == '+')) {
        out += '\\';
    }
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        ++digits;
    }
    if (digits > 0 && digits < text.size() && (text[digits] == '.' || text[digits] == ')')) {
        AppendCellText(out, text.substr(0, digits));
        out += '\\';
        text.remove_prefix(digits);
    }
    AppendCellText(out, text);
}

void AppendHtmlText(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\n':
                out += "<br />";
                break;
            case '\r':
                break;
            default:
                out += c;
        }
    }
}

std::string_view GroupTag(TExportRowPart part) {
    switch (part) {
        case TExportRowPart::epHead:
            return "thead";
        case TExportRowPart::epFoot:
            return "tfoot";
        default:
            return "tbody";
    }
}

}  // namespace

TMarkdownWriter::TMarkdownWriter(TStream& stream, TMarkdownSpans spans)
    : TExportWriter(stream), FSpans(spans) {}

void TMarkdownWriter::BeginTable(const TExportTableInfo& info) {
    FInfo = info;
    FHtml = info.Spans && FSpans == TMarkdownSpans::msHtml;
    FHtmlGroupOpen = false;
    FHeadWritten = false;
    FHeadTexts.clear();
    std::string& out = Out();
    if (FAnyTable) {
        out += '\n';
    }
    FAnyTable = true;
    if (!info.Caption.empty()) {
        std::string caption = info.Caption;
        for (char& c : caption) {
            // A caption is one paragraph: its line breaks would end it.
            if (c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        AppendParagraphText(out, caption);
        out += "\n\n";
    }
    const std::string number = std::to_string(info.Number);
    if (FHtml) {
        Note("表 " + number + " には結合したセルがあるため、Markdown に HTML の表として書きました");
        out += "<table>\n";
        return;
    }
    if (info.Spans) {
        Note("表 " + number + " の結合したセルは、そのテキストを覆うセルすべてに繰り返しました");
    }
    if (info.HeadRows > 1) {
        Note("表 " + number + " の見出しは最後の行だけを Markdown の見出しにし、それより前の " +
             std::to_string(info.HeadRows - 1) + " 行は本体の先頭に置きました");
    }
    if (info.HeadRows == 0) {
        ReleaseHead();
    }
}

void TMarkdownWriter::Row(const TExportRow& row) {
    if (FHtml) {
        AppendHtmlRow(row);
    } else if (!FHeadWritten && row.Part == TExportRowPart::epHead) {
        std::vector<std::string> texts;
        texts.reserve(row.Slots.size());
        for (const TExportSlot& slot : row.Slots) {
            std::string text;
            AppendCellText(text, slot.Text);
            texts.push_back(std::move(text));
        }
        FHeadTexts.push_back(std::move(texts));
        if (static_cast<int>(FHeadTexts.size()) == FInfo.HeadRows) {
            ReleaseHead();
        }
        return;
    } else {
        ReleaseHead();
        AppendPipeRow(row);
    }
    FlushIfFull();
}

void TMarkdownWriter::EndTable() {
    if (FHtml) {
        if (FHtmlGroupOpen) {
            Out() += "</" + std::string(GroupTag(FHtmlPart)) + ">\n";
        }
        Out() += "</table>\n";
        return;
    }
    ReleaseHead();
}

void TMarkdownWriter::ReleaseHead() {
    if (FHeadWritten) {
        return;
    }
    FHeadWritten = true;
    std::string& out = Out();
    const auto appendTexts = [&out](const std::vector<std::string>& texts) {
        out += '|';
        for (const std::string& text : texts) {
            out += ' ';
            out += text;
            out += " |";
        }
        out += '\n';
    };
    if (FHeadTexts.empty()) {
        appendTexts(std::vector<std::string>(static_cast<std::size_t>(FInfo.Columns)));
    } else {
        appendTexts(FHeadTexts.back());
    }
    AppendDelimiterRow();
    for (std::size_t r = 0; r + 1 < FHeadTexts.size(); ++r) {
        appendTexts(FHeadTexts[r]);
    }
    FHeadTexts.clear();
}

void TMarkdownWriter::AppendPipeRow(const TExportRow& row) {
    // Laid out in a buffer of the row's largest size, then appended at once.
    std::size_t room = 2 + 16;
    for (const TExportSlot& slot : row.Slots) {
        room += 3 + 4 * slot.Text.size();
    }
    if (FRow.size() < room) {
        FRow.resize(std::max(room, 2 * FRow.size()));
    }
    char* const start = FRow.data();
    char* p = start;
    *p++ = '|';
    for (const TExportSlot& slot : row.Slots) {
        *p++ = ' ';
        // Filled: a span's text in every slot (without spans every slot is a first one).
#if defined(__SSE2__)
        p = row.ReadAhead ? PutReadAheadCellText(p, slot.Text) : PutCellText(p, slot.Text);
#else
        p = PutCellText(p, slot.Text);
#endif
        *p++ = ' ';
        *p++ = '|';
    }
    *p++ = '\n';
    Out().append(start, static_cast<std::size_t>(p - start));
}

void TMarkdownWriter::AppendDelimiterRow() {
    std::string& out = Out();
    out += '|';
    for (int c = 0; c < FInfo.Columns; ++c) {
        const TColumnAlign align = static_cast<std::size_t>(c) < FInfo.Align.size()
                                       ? FInfo.Align[static_cast<std::size_t>(c)]
                                       : TColumnAlign::caNone;
        switch (align) {
            case TColumnAlign::caLeft:
                out += " :--- |";
                break;
            case TColumnAlign::caCenter:
                out += " :---: |";
                break;
            case TColumnAlign::caRight:
                out += " ---: |";
                break;
            case TColumnAlign::caNone:
                out += " --- |";
                break;
        }
    }
    out += '\n';
}

void TMarkdownWriter::AppendHtmlRow(const TExportRow& row) {
    std::string& out = Out();
    if (!FHtmlGroupOpen || row.Part != FHtmlPart) {
        if (FHtmlGroupOpen) {
            out += "</" + std::string(GroupTag(FHtmlPart)) + ">\n";
        }
        FHtmlPart = row.Part;
        FHtmlGroupOpen = true;
        out += "<" + std::string(GroupTag(FHtmlPart)) + ">\n";
    }
    out += "<tr>";
    for (const TExportSlot& slot : row.Slots) {
        if (slot.Covered) {
            continue;
        }
        const std::string_view tag = slot.Header ? "th" : "td";
        out += '<';
        out += tag;
        if (slot.Width > 1) {
            out += " colspan=\"" + std::to_string(slot.Width) + '"';
        }
        if (slot.Height > 1) {
            out += " rowspan=\"" + std::to_string(slot.Height) + '"';
        }
        out += '>';
        AppendHtmlText(out, slot.Text);
        out += "</";
        out += tag;
        out += '>';
    }
    out += "</tr>\n";
}
