#include "EscapedText.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, std::string_view prefix, unsigned char byte) {
    out += prefix;
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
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
