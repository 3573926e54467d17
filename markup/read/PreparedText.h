#pragma once

#include <string>

// Decoded text as the parsers read it: the header a clipboard puts before the markup
// ("Version:0.9", "StartHTML:…") dropped, and rows or cells that stand without a table put
// into one. Its limits are not checked here (CheckMarkupLimits).
std::string PrepareMarkupText(std::string decoded);
