#pragma once

#include <string>
#include <string_view>

// Office Open XML writes characters XML cannot hold as _xHHHH_ (a line feed's CR as _x000D_);
// they are turned back, and "_x005F_" before such a form keeps it as it is written.
std::string DecodeOfficeEscapes(std::string_view text);

// CR LF and lone CR become the cell's line feed.
std::string NormalizeLineBreaks(std::string text);

// Whether a link may become a cell's link: never script (javascript:, vbscript:, data:).
bool IsSafeLink(std::string_view href);
