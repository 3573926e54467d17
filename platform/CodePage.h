#pragma once

#include <optional>
#include <string>
#include <string_view>

// Shift-JIS (code page 932) to UTF-8; nullopt when the bytes are not valid in that code page.
std::optional<std::string> Cp932ToUtf8(std::string_view bytes);

// The text of a file as UTF-8: a leading UTF-8 byte-order mark is dropped, valid UTF-8 is
// taken as it is, anything else is read as Shift-JIS. nullopt when it is neither.
std::optional<std::string> DecodeFileText(std::string_view bytes);
