/*
 * Parses a signed decimal 32-bit integer with std::from_chars.
 */
#include "IntegerText.h"

#include <charconv>

std::optional<std::int32_t> TextToInteger(std::string_view text) {
    // from_chars takes no leading plus, so it is stripped here. After stripping, "+-5" would parse
    // as -5, so that case is rejected.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}
