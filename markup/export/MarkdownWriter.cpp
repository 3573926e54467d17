#include "MarkdownWriter.h"

#include <array>
#include <string_view>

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
        AppendPipeRow(row.Slots);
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

void TMarkdownWriter::AppendPipeRow(std::span<const TExportSlot> slots) {
    std::string& out = Out();
    out += '|';
    for (const TExportSlot& slot : slots) {
        out += ' ';
        // Filled: a span's text in every slot (without spans every slot is a first one).
        AppendCellText(out, slot.Text);
        out += " |";
    }
    out += '\n';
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
