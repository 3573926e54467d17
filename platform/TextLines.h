#pragma once

#include <string_view>

// Calls visit with each line of text, cut at CR, LF or CR LF (one line end). A final line
// without a line end is a line like the others; an empty text has no lines.
template <typename Visit>
void VisitLines(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            visit(text.substr(start));
            return;
        }
        visit(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
}
