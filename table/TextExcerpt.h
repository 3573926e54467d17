#pragma once

#include <string>
#include <string_view>

// The text without blanks at its ends, cut (never inside a UTF-8 sequence) to a length that
// fits a message line, with "…" where it was cut.
std::string Excerpt(std::string_view text);
