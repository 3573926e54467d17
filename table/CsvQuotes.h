#pragma once

#include <cstdint>

// How quotes in comma and tab text are read: the program's own way (a quoted part ends at the
// next quote and never spans lines), or as spreadsheets write CSV (RFC 4180: a doubled quote
// inside quotes is one quote, and a quoted field may hold line breaks).
enum class TCsvQuotes : std::uint8_t { cqClassic, cqStandard };
