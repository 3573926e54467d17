#pragma once

#include <optional>
#include <string>

#include "NumberFormat.h"

struct TSection;

// A date and time section of a number format applied to a serial day number, rounded to what
// the section shows of the seconds; nothing before the epoch or past 9999-12-31.
std::optional<std::string> FormatDate(const TSection& section, double serial, TDateSystem dates);
