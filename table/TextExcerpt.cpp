/*
 * Trims blanks from both ends of a text and keeps at most its first 40 bytes, adding an ellipsis
 * when it cuts; an all-blank text gives an empty result.
 */
#include "TextExcerpt.h"

#include <algorithm>

std::string Excerpt(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t\r\n\f");
    const std::size_t end = text.find_last_not_of(" \t\r\n\f");
    text =
        begin == std::string_view::npos ? std::string_view() : text.substr(begin, end - begin + 1);
    std::size_t cut = std::min<std::size_t>(text.size(), 40);
    // Bytes of the form 10xxxxxx continue a character, so stepping back over them drops a
    // character that straddles byte 40 whole.
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a UTF-8 sequence
    }
    return std::string(text.substr(0, cut)) + (cut < text.size() ? "…" : "");
}
