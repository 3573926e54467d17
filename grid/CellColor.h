#pragma once

#include <cstdint>

// Colour roles of the desktop, numbered as the platform numbers its system colours. A colour
// of a role follows the widget's palette when it is drawn.
enum class TSCGSystemColor : std::uint8_t {
    scWindow = 5,
    scWindowText = 8,
    scHighlight = 13,
    scHighlightText = 14,
    scBtnFace = 15,
    scBtnShadow = 16,
    scGrayText = 17,
    scBtnText = 18,
    scBtnHighlight = 20,
};

// A cell colour: either an RGB value or a system colour role. Value() is the platform's
// 32-bit form: 0x00BBGGRR for RGB, 0x80000000 plus the role number for a role.
class TSCGColor {
public:
    static constexpr std::uint32_t SystemFlag = 0x80000000u;

    constexpr TSCGColor() = default;
    constexpr TSCGColor(TSCGSystemColor role)  // implicit: a role is a colour
        : FValue(SystemFlag | static_cast<std::uint32_t>(role)) {}

    static constexpr TSCGColor Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        return FromValue(static_cast<std::uint32_t>(red) |
                         (static_cast<std::uint32_t>(green) << 8) |
                         (static_cast<std::uint32_t>(blue) << 16));
    }
    // Takes the platform's 32-bit form; the unused byte of an RGB value is dropped.
    static constexpr TSCGColor FromValue(std::uint32_t value) {
        TSCGColor c;
        c.FValue = (value & SystemFlag) ? (SystemFlag | (value & 0xFF)) : (value & 0xFFFFFF);
        return c;
    }

    constexpr std::uint32_t Value() const { return FValue; }
    constexpr bool IsSystem() const { return (FValue & SystemFlag) != 0; }
    constexpr TSCGSystemColor Role() const { return static_cast<TSCGSystemColor>(FValue & 0xFF); }
    constexpr std::uint8_t Red() const { return FValue & 0xFF; }
    constexpr std::uint8_t Green() const { return (FValue >> 8) & 0xFF; }
    constexpr std::uint8_t Blue() const { return (FValue >> 16) & 0xFF; }

    constexpr bool operator==(const TSCGColor&) const = default;

private:
    std::uint32_t FValue = 0;
};
