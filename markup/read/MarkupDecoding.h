#pragma once

#include <string>
#include <string_view>

// The bytes of a markup file or clipboard HTML as UTF-8: a byte-order mark is dropped; the
// encoding named by an XML declaration or a meta charset is converted from (Shift_JIS and
// its aliases included); undeclared bytes are taken as UTF-8 when they are valid, else as
// Shift_JIS. Bytes that fit no encoding become U+FFFD; this never fails.
std::string DecodeMarkupText(std::string_view bytes);

// DecodeMarkupText of bytes given up by the caller. UTF-8 that needs no change, as most files
// are, is taken as it stands rather than copied; other bytes are let go of once decoded.
std::string DecodeOwnedMarkup(std::string bytes);
