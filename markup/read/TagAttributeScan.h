#pragma once

#include <cstddef>
#include <string_view>

#include "AsciiText.h"

// Walks the attributes of a tag from at (just after its name) to its ">", as the HTML
// standard's prescan does: values with or without quotes. Gives each name and value as they
// stand to take(name, value) and returns where the tag ends. The ends of names, values and the
// tag are the same in the text and in its lower case.
template <typename TTake>
std::size_t ScanTagAttributes(std::string_view text, std::size_t at, TTake take) {
    while (at < text.size()) {
        while (at < text.size() && (IsAsciiWhiteSpace(text[at]) || text[at] == '/')) {
            ++at;
        }
        if (at >= text.size() || text[at] == '>') {
            return at;
        }
        const std::size_t nameStart = at;
        while (at < text.size() && !IsAsciiWhiteSpace(text[at]) && text[at] != '=' && text[at] != '>' &&
               text[at] != '/') {
            ++at;
        }
        const std::string_view name = text.substr(nameStart, at - nameStart);
        while (at < text.size() && IsAsciiWhiteSpace(text[at])) {
            ++at;
        }
        std::string_view value;
        if (at < text.size() && text[at] == '=') {
            ++at;
            while (at < text.size() && IsAsciiWhiteSpace(text[at])) {
                ++at;
            }
            if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
                const char quote = text[at++];
                const std::size_t end = text.find(quote, at);
                const std::size_t stop = end == std::string_view::npos ? text.size() : end;
                value = text.substr(at, stop - at);
                at = stop + 1;
            } else {
                const std::size_t valueStart = at;
                while (at < text.size() && !IsAsciiWhiteSpace(text[at]) && text[at] != '>') {
                    ++at;
                }
                value = text.substr(valueStart, at - valueStart);
            }
        }
        take(name, value);
    }
    return at;
}

