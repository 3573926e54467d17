#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Decimal text of a 32-bit signed integer: an optional sign and digits, nothing else (no
// blanks, no hexadecimal). Anything else, and numbers out of range, give nothing.
std::optional<std::int32_t> TextToInteger(std::string_view text);

inline std::int32_t TextToIntegerDef(std::string_view text, std::int32_t otherwise) {
    return TextToInteger(text).value_or(otherwise);
}
