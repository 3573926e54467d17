#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Streams kept in ini files as text lines: two upper-case hexadecimal digits per byte,
// 32 bytes (64 digits) per line, the last line possibly shorter; no bytes give no lines.
std::vector<std::string> BytesToHexLines(std::span<const std::uint8_t> bytes);

// Decodes a line two characters at a time. A pair that is not two hexadecimal digits gives the
// byte 0; a single trailing character is read as one digit (0 when it is none).
std::vector<std::uint8_t> HexLineToBytes(std::string_view line);
