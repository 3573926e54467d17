/*
 * Parses span attribute values once and turns the number into a colspan, a rowspan, or a check of
 * how the value is written.
 */
#include "SpanValues.h"

#include <algorithm>

std::optional<long long> ParseSpanNumber(std::string_view text) {
    std::size_t i = 0;
    // The white space skipped is space, tab, line feed, form feed and carriage return.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\f' || text[i] == '\r')) {
        ++i;
    }
    if (i < text.size() && text[i] == '+') {
        ++i;
    }
    const std::size_t digits = i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Capping at 10^9 after each digit keeps value*10 far inside long long; "99999999999"
        // reads as 1000000000, which the span limits then cap.
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1'000'000'000LL);
    }
    if (i == digits) {
        return std::nullopt;
    }
    return value;
}

int ColSpanOf(std::string_view text) {
    const std::optional<long long> value = ParseSpanNumber(text);
    return value && *value > 0 ? static_cast<int>(std::min<long long>(*value, kMaxColSpanValue))
                               : 1;
}

int RowSpanOf(std::string_view text) {
    const std::optional<long long> value = ParseSpanNumber(text);
    return value ? static_cast<int>(std::min<long long>(*value, kMaxRowSpanValue)) : 1;
}

bool IsPlainSpan(std::string_view text, int limit) {
    // Leading zeros pass: "007" with limit 10 is plain.
    if (text.empty() || !std::all_of(text.begin(), text.end(),
                                     [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const std::optional<long long> value = ParseSpanNumber(text);
    return value && *value >= 1 && *value <= limit;
}
