/*
 * Turns text lines into rows of fields. SplitLines picks the separator for a delimiter kind.
 * SplitAll trims each line, drops lines that end up empty, splits the rest with SplitLine and
 * keeps the widest row's field count in MaxFields. Quotes only group text and are never kept in a
 * field.
 */
#include "DelimitedReader.h"

#include <algorithm>

namespace {

constexpr char kQuote = '"';

bool IsTrimmed(char c) {
    // The unsigned cast keeps bytes 0x80 and up, such as the bytes of UTF-8 characters, from
    // counting as blanks.
    return static_cast<unsigned char>(c) <= 0x20;
}

TSplitTable SplitAll(const std::vector<std::string>& lines, char separator, bool spaceRuns) {
    TSplitTable table;
    table.Rows.reserve(lines.size());
    for (const std::string& line : lines) {
        const std::string_view trimmed = TrimLine(line);
        if (trimmed.empty()) {
            continue;
        }
        auto& fields = table.Rows.emplace_back(SplitLine(trimmed, separator, spaceRuns));
        table.MaxFields = std::max(table.MaxFields, static_cast<int>(fields.size()));
    }
    return table;
}

}  // namespace

std::string_view TrimLine(std::string_view line) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && IsTrimmed(line[begin])) {
        ++begin;
    }
    while (end > begin && IsTrimmed(line[end - 1])) {
        --end;
    }
    return line.substr(begin, end - begin);
}

std::vector<std::string> SplitLine(std::string_view line, char separator, bool spaceRuns) {
    std::vector<std::string> fields;
    std::size_t p = 0;
    const std::size_t n = line.size();
    while (p < n) {
        std::string& field = fields.emplace_back();
        // Text after a closing quote is appended up to the separator: "a"x,y gives ax and y, and
        // "a,b",c gives a,b and c.
        if (line[p] == kQuote) {
            const std::size_t close = line.find(kQuote, p + 1);
            if (close == std::string_view::npos) {
                field.assign(line.substr(p + 1));
                break;
            }
            field.assign(line.substr(p + 1, close - p - 1));
            p = close + 1;
        }
        const std::size_t q = line.find(separator, p);
        if (q == std::string_view::npos) {
            field.append(line.substr(p));
            break;
        }
        field.append(line.substr(p, q - p));
        p = q + 1;
        // With spaces, "a   b" gives a and b rather than a, two empty fields and b.
        if (spaceRuns) {
            while (p < n && line[p] == separator) {
                ++p;
            }
        }
    }
    return fields;
}

TSplitTable ReadDelimitedLines(const std::vector<std::string>& lines, char separator) {
    return SplitAll(lines, separator, false);
}

TSplitTable ReadSpaceSeparatedLines(const std::vector<std::string>& lines) {
    return SplitAll(lines, ' ', true);
}

TSplitTable SplitLines(const std::vector<std::string>& lines, TDelimiterKind kind) {
    switch (kind) {
        case TDelimiterKind::dkTab:
            return ReadDelimitedLines(lines, '\t');
        case TDelimiterKind::dkSpace:
            return ReadSpaceSeparatedLines(lines);
        // Comma, and any value outside the three kinds, splits on commas.
        case TDelimiterKind::dkComma:
            break;
    }
    return ReadDelimitedLines(lines, ',');
}
