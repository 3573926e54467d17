#include "EscapedText.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, std::string_view prefix, unsigned char byte) {
    out += prefix;
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// Whether three bytes are the UTF-8 of an embedding, override or isolate control.
bool IsBidiControl(std::string_view three) {
    const auto second = static_cast<unsigned char>(three[1]);
    const auto third = static_cast<unsigned char>(three[2]);
    return (second == 0x80 && third >= 0xAA && third <= 0xAE) ||
           (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

}  // namespace

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
            AppendHexByte(out, "\\x", byte);
        } else if (byte == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080…U+009F: a terminal may take them for the 8-bit escape sequences.
            AppendHexByte(out, "\\u00", static_cast<unsigned char>(text[++i]));
        } else if (byte == 0xE2 && i + 2 < text.size() && IsBidiControl(text.substr(i, 3))) {
            // U+202A…U+202E, U+2066…U+2069: they reorder what follows them on the line, so
            // that a name can show other bytes than it holds.
            const char32_t cp = 0x2000 + ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) +
                                (static_cast<unsigned char>(text[i + 2]) & 0x3F);
            out += "\\u";
            out += kHex[(cp >> 12) & 0xF];
            out += kHex[(cp >> 8) & 0xF];
            out += kHex[(cp >> 4) & 0xF];
            out += kHex[cp & 0xF];
            i += 2;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

TEscapingStream::TEscapingStream(std::ostream& target) : std::ostream(nullptr), FBuffer(target) {
    rdbuf(&FBuffer);
}

TEscapingStream::~TEscapingStream() {
    FBuffer.pubsync();
}

int TEscapingStream::TBuffer::sync() {
    FTarget << EscapeControls(FPending);
    FPending.clear();
    FTarget.flush();
    return FTarget ? 0 : -1;
}

int TEscapingStream::TBuffer::overflow(int c) {
    if (c == traits_type::eof()) {
        return traits_type::not_eof(c);
    }
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize TEscapingStream::TBuffer::xsputn(const char* text, std::streamsize count) {
    FPending.append(text, static_cast<std::size_t>(count));
    // Whole lines go out at once: a line end is never inside a character.
    const std::size_t end = FPending.rfind('\n');
    if (end != std::string::npos) {
        FTarget << EscapeControls(std::string_view(FPending).substr(0, end + 1));
        FPending.erase(0, end + 1);
    }
    return count;
}
