#pragma once

#include <optional>
#include <string>
#include <string_view>

// Shift-JIS (code page 932) to UTF-8; nullopt when the bytes are not valid in that code page.
std::optional<std::string> Cp932ToUtf8(std::string_view bytes);

// The text of a file as UTF-8, for every reader of table files (window and converter alike):
// - UTF-16 with a byte-order mark (FF FE little-endian, FE FF big-endian) is converted, up to
//   its first U+0000;
// - otherwise a zero byte ends the text, a leading UTF-8 byte-order mark is dropped, valid
//   UTF-8 is taken as it is and anything else is read as Shift-JIS.
// nullopt when it is none of these, and for UTF-16 without a byte-order mark, which would
// otherwise pass as a few bytes of garbage cut at its first zero byte.
std::optional<std::string> DecodeFileText(std::string_view bytes);
