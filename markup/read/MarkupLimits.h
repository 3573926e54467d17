#pragma once

#include <cstddef>
#include <functional>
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

// Where a parser's tree stops being copied: deeper elements are cut off and marked
// (TMarkupNode::Truncated), so that copying and freeing never run out of stack. The XML tree
// and gumbo's tree, copied whole or a unit at a time, cut at this one depth and so read alike.
inline constexpr int kMaxCopiedDepth = 200;

// Throws EMarkupLimit when text passes either limit. Linear in the text.
void CheckMarkupLimits(std::string_view text);
// The same, telling passed(at) now and then that the text before at is within the limits.
void CheckMarkupLimits(std::string_view text, const std::function<void(std::size_t)>& passed);
