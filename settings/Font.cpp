/*
 * Converts colors to and from text. Both directions check the table of named colors first, so a
 * color that has a name is always written as that name, and any name reads back as its value.
 * Colors without a name are written as "$" and eight hexadecimal digits. When reading, "$" text is
 * parsed as hexadecimal and any other text as a decimal integer.
 */
#include "Font.h"

#include <cstdio>

#include "AsciiText.h"
#include "IntegerText.h"

namespace {

struct TColorName {
    TColor Color;
    const char* Name;
};

// The standard colors and the system colors a font is commonly given.
constexpr TColorName kColorNames[] = {
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
    {static_cast<TColor>(0xFF000005), "clWindow"},
    {static_cast<TColor>(0xFF000008), "clWindowText"},
    {static_cast<TColor>(0xFF00000F), "clBtnFace"},
    {static_cast<TColor>(0xFF000012), "clBtnText"},
    {static_cast<TColor>(0xFF00000D), "clHighlight"},
    {static_cast<TColor>(0xFF00000E), "clHighlightText"},
    {static_cast<TColor>(0xFF000011), "clGrayText"},
    {0x1FFFFFFF, "clNone"},
    {0x20000000, "clDefault"},
};

// Takes one to eight hex digits. Eight digits fill exactly 32 bits, so value cannot overflow; for
// example "FF" gives 255.
std::optional<TColor> HexColor(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (char c : digits) {
        const int digit = AsciiHexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return static_cast<TColor>(value);
}

}  // namespace

std::string ColorToString(TColor color) {
    for (const TColorName& entry : kColorNames) {
        if (entry.Color == color) {
            return entry.Name;
        }
    }
    // Ten bytes hold "$", eight digits and the terminator. The unsigned cast makes a negative
    // color print as its 32-bit pattern.
    char text[10];
    std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(color));
    return text;
}

std::optional<TColor> StringToColor(std::string_view text) {
    for (const TColorName& entry : kColorNames) {
        if (AsciiSameText(entry.Name, text)) {
            return entry.Color;
        }
    }
    // This check comes after the names, so text such as "clRed" never reaches the number parsers.
    // "$" text above 7FFFFFFF comes back as a negative TColor.
    if (text.starts_with('$')) {
        return HexColor(text.substr(1));
    }
    return TextToInteger(text);
}
