#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Text that should have been an integer.
class EConvertError : public std::invalid_argument {
public:
    explicit EConvertError(std::string_view text)
        : std::invalid_argument("'" + std::string(text) + "' は整数ではありません") {}
};

// A 32-bit signed integer in decimal, with optional leading blanks and sign, or in
// hexadecimal after "$" or "0x". Anything else throws EConvertError naming the text.
std::int32_t StrToInt(std::string_view text);
