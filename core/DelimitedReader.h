#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TDelimiterKind : std::uint8_t { dkComma, dkTab, dkSpace };

// Lines split into fields; MaxFields is the largest field count of any row.
struct TSplitTable {
    std::vector<std::vector<std::string>> Rows;
    int MaxFields = 0;
};

// Removes the bytes 0x00–0x20 from both ends of a line.
std::string_view TrimLine(std::string_view line);

// Splits one trimmed line. Only the first quote of a field opens a quoted part and the next
// quote closes it; a doubled quote is no escape, an unterminated quote runs to the end of the
// line, and a trailing separator adds no field. With spaceRuns, a run of separators counts as one.
std::vector<std::string> SplitLine(std::string_view line, char separator, bool spaceRuns = false);

// Splits every line that is not empty after trimming, one row per such line.
TSplitTable ReadDelimitedLines(const std::vector<std::string>& lines, char separator);
TSplitTable ReadSpaceSeparatedLines(const std::vector<std::string>& lines);

TSplitTable SplitLines(const std::vector<std::string>& lines, TDelimiterKind kind);
