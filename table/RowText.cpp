/*
 * Trims the bytes 0x00–0x20 from both ends; a text of such bytes alone gives an empty view at its
 * end.
 */
#include "RowText.h"

std::string_view TrimControls(std::string_view text) {
    const auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && trimmed(text[begin])) {
        ++begin;
    }
    while (end > begin && trimmed(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}
