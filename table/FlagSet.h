#pragma once

#include <initializer_list>
#include <type_traits>

// A set of enumeration flags held as bits, bit n for the flag of value n; kMask keeps the
// bits that name flags when a stored value is read back.
template <typename TFlag, typename TBits, TBits kMask = static_cast<TBits>(~TBits{})>
class TFlagSet {
    static_assert(std::is_enum_v<TFlag> && std::is_unsigned_v<TBits>);

public:
    constexpr TFlagSet() = default;
    constexpr TFlagSet(std::initializer_list<TFlag> flags) {
        for (TFlag f : flags) {
            FBits |= Bit(f);
        }
    }
    static constexpr TFlagSet FromBits(TBits bits) {
        TFlagSet s;
        s.FBits = static_cast<TBits>(bits & kMask);
        return s;
    }

    constexpr TBits Bits() const { return FBits; }
    constexpr bool Contains(TFlag f) const { return (FBits & Bit(f)) != 0; }
    constexpr TFlagSet With(TFlag f) const { return FromBits(static_cast<TBits>(FBits | Bit(f))); }
    constexpr TFlagSet Without(TFlag f) const {
        return FromBits(static_cast<TBits>(FBits & ~Bit(f)));
    }
    constexpr bool operator==(const TFlagSet&) const = default;

private:
    static constexpr TBits Bit(TFlag f) {
        return static_cast<TBits>(1u << static_cast<unsigned>(f));
    }
    TBits FBits = 0;
};
