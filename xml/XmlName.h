#pragma once

#include <string_view>

// True when name is an XML 1.0 (fifth edition) Name: not empty, a NameStartChar (letters of
// every script, "_", ":") followed by NameChars (also digits, "-", ".", U+00B7 and combining
// marks). Characters beyond the basic plane count only as a well-formed surrogate pair.
bool IsXmlName(std::u16string_view name);
