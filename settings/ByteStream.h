#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// Bytes with a position: writing at the position overwrites and extends, as a file does.
class TByteStream {
public:
    TByteStream() = default;
    explicit TByteStream(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}

    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
    std::size_t Size() const { return FBytes.size(); }
    std::size_t Position() const { return FPosition; }
    // Positions past the end are allowed; the next write fills the gap with zeros.
    void SetPosition(std::size_t position) { FPosition = position; }

    void Write(std::span<const std::uint8_t> bytes) {
        if (FPosition + bytes.size() > FBytes.size()) {
            FBytes.resize(FPosition + bytes.size());
        }
        std::copy(bytes.begin(), bytes.end(),
                  FBytes.begin() + static_cast<std::ptrdiff_t>(FPosition));
        FPosition += bytes.size();
    }
    // The bytes from the position to the end; the position moves to the end.
    std::span<const std::uint8_t> ReadToEnd() {
        const std::size_t start = std::min(FPosition, FBytes.size());
        FPosition = std::max(FPosition, FBytes.size());
        return std::span<const std::uint8_t>(FBytes).subspan(start);
    }

private:
    std::vector<std::uint8_t> FBytes;
    std::size_t FPosition = 0;
};
