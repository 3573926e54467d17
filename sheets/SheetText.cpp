/*
 * Turns the raw strings of a spreadsheet part into the text a cell shows and checks link addresses
 * before they are kept. DecodeOfficeEscapes rewrites each _xHHHH_ form as the UTF-8 of its code,
 * using HexValue and AppendUtf8. NormalizeLineBreaks makes every break a single line feed.
 * IsSafeLink reads a link's scheme the way a browser would and refuses the script-running schemes.
 */
#include "SheetText.h"

#include "AsciiText.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code comes from four hex digits, so it is at most 0xFFFF and three bytes always suffice; for
// example, 0x3042 becomes E3 81 82.
void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string DecodeOfficeEscapes(std::string_view text) {
    // Text without "_x" holds no escape and is returned as it is, without the copy loop.
    if (text.find("_x") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // i + 6 < size makes sure all seven characters of the form, from '_' to '_', are inside
        // the text.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            unsigned code = 0;
            bool hex = true;
            for (std::size_t k = 2; k < 6; ++k) {
                const int v = HexValue(text[i + k]);
                hex = hex && v >= 0;
                // A digit that is not hex still adds 0 here, so the sum stays defined; the hex
                // flag alone decides whether the form is kept as written.
                code = code * 16 + static_cast<unsigned>(std::max(v, 0));
            }
            // Surrogate halves are no characters of their own.
            if (hex && (code < 0xD800 || code > 0xDFFF)) {
                AppendUtf8(out, code);
                // Skips the rest of the form. For "_x005F_x000D_", the first form becomes '_' and
                // the next character is 'x', so "x000D_" is copied literally and "_x000D_"
                // survives.
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string NormalizeLineBreaks(std::string text) {
    if (text.find('\r') == std::string::npos) {
        return text;
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For example, "a\r\nb\rc" becomes "a\nb\nc": CR LF counts as one break and a lone CR as
        // another.
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsSafeLink(std::string_view href) {
    const std::size_t colon = href.find(':');
    if (colon == std::string_view::npos) {
        // With no colon there is no scheme, so the address is relative.
        return true;
    }
    std::string scheme;
    for (const char c : href.substr(0, colon)) {
        if (c == '/' || c == '?' || c == '#') {
            return true;  // no scheme: a relative address
        }
        // Browsers skip blanks and control characters inside a scheme.
        if (static_cast<unsigned char>(c) > ' ') {
            scheme += c;
        }
    }
    // For example, "java\tscript:x" yields the scheme "javascript" and is refused.
    return !AsciiSameText(scheme, "javascript") && !AsciiSameText(scheme, "vbscript") &&
           !AsciiSameText(scheme, "data");
}
