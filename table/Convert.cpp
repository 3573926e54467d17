/*
 * Parses an integer text into a 32-bit signed value. It strips leading blanks, a sign and a hex
 * prefix, then reads unsigned digits with std::from_chars.
 */
#include "Convert.h"

#include <charconv>

std::int32_t StrToInt(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
        rest.remove_prefix(1);
    }
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int base = 10;
    if (rest.starts_with('$')) {
        base = 16;
        rest.remove_prefix(1);
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        rest.remove_prefix(2);
    }
    // Unsigned digits only: a second sign is not a number.
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, base);
    // Blanks after the digits fail the end check. The negative limit is one larger: "-2147483648"
    // passes, while "2147483648" throws.
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size() ||
        magnitude > (negative ? 0x80000000ULL : 0x7FFFFFFFULL)) {
        throw EConvertError(text);
    }
    // Negation goes through 64 bits, so magnitude 0x80000000 gives the minimum without overflow.
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}
