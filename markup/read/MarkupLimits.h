#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

// Markup the reader refuses before it builds any tree: nested deeper, or with more attributes
// on one element, than a table needs. Such files are made to hurt: the parsers' trees would
// take time and stack without bound. The message says what was refused; callers add the file.
class EMarkupLimit : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Elements open inside each other, counted as an HTML parser nests them (a cell, row or group
// that starts closes the open one of its kind, as do a list item and a paragraph).
inline constexpr std::size_t kMaxMarkupNesting = 512;
inline constexpr std::size_t kMaxMarkupAttributes = 1000;

// Throws EMarkupLimit when text passes either limit. Linear in the text.
void CheckMarkupLimits(std::string_view text);
