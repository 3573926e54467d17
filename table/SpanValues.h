#pragma once

#include <optional>
#include <string_view>

// colspan and rowspan values read as a browser reads them, the one rule for the reader, the
// header cells, the check and merging.

// The widest colspan and the deepest rowspan the HTML standard honours; larger values are
// taken as these.
inline constexpr int kMaxColSpanValue = 1000;
inline constexpr int kMaxRowSpanValue = 65534;

// The rules for parsing non-negative integers: leading white space, an optional "+", digits;
// whatever follows the digits is ignored. Nothing when no digit stands there ("", "x2",
// "-1"). Large numbers stop growing past the largest span, so that no value overflows.
std::optional<long long> ParseSpanNumber(std::string_view text);

// The columns a colspan value spans: 1 … kMaxColSpanValue; 0 and garbage give 1.
int ColSpanOf(std::string_view text);

// The rows a rowspan value spans: 0 … kMaxRowSpanValue, where 0 means "to the end of the row
// group"; garbage gives 1.
int RowSpanOf(std::string_view text);

// Whether text is a span as an author should write it: digits alone, no sign or blank, and a
// number from 1 to limit.
bool IsPlainSpan(std::string_view text, int limit);
