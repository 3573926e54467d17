#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A color as the platform keeps it: 0x00BBGGRR, or a system color with the high byte 0xFF.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);

// The color's identifier (such as "clRed") when it has one, else "$" and eight upper-case
// hexadecimal digits.
std::string ColorToString(TColor color);
// An identifier (without regard to case), "$" with one to eight hexadecimal digits, or a
// decimal integer; any other text gives nothing.
std::optional<TColor> StringToColor(std::string_view text);

// Style bits in the platform's order.
enum TFontStyleBit : std::uint8_t {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};

// What a font setting stores: face name, size in points, color, style bits, character set.
struct TFont {
    std::string Name = "MS UI Gothic";
    std::int32_t Size = 9;
    TColor Color = clWindowText;
    std::uint8_t Style = 0;    // TFontStyleBit values or-ed together
    std::int32_t Charset = 1;  // DEFAULT_CHARSET

    bool operator==(const TFont&) const = default;
};
