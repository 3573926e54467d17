/*
 * Joins times copies of piece; zero or negative times gives an empty string, with capacity
 * reserved once.
 */
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// piece, times times over.
inline std::string Repeat(std::string_view piece, int times) {
    std::string text;
    text.reserve(piece.size() * static_cast<std::size_t>(std::max(times, 0)));
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}
