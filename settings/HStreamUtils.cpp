/*
 * Converts byte streams to and from the hexadecimal text lines kept in ini files. The two
 * functions agree, so a line written by BytesToHexLines decodes back to the same bytes.
 */
#include "HStreamUtils.h"

#include "AsciiText.h"

namespace {

constexpr std::size_t kBytesPerLine = 32;

}  // namespace

std::vector<std::string> BytesToHexLines(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A new line begins at every 32nd byte, so 33 bytes give one 64-digit line and one 2-digit
        // line.
        if (i % kBytesPerLine == 0) {
            lines.emplace_back();
            lines.back().reserve(2 * kBytesPerLine);
        }
        lines.back() += kDigits[bytes[i] >> 4];
        lines.back() += kDigits[bytes[i] & 0x0F];
    }
    return lines;
}

std::vector<std::uint8_t> HexLineToBytes(std::string_view line) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve((line.size() + 1) / 2);
    for (std::size_t i = 0; i < line.size(); i += 2) {
        const int high = AsciiHexDigit(line[i]);
        if (i + 1 == line.size()) {
            bytes.push_back(static_cast<std::uint8_t>(high < 0 ? 0 : high));
            break;
        }
        const int low = AsciiHexDigit(line[i + 1]);
        bytes.push_back(high < 0 || low < 0 ? 0 : static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}
