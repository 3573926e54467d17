#include "DelimitedReader.h"

#include <algorithm>

namespace {

bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

TSplitTable SplitAll(const std::vector<std::string>& lines, char separator, bool spaceRuns,
                     const TSplitCheck& check) {
    TSplitTable table;
    for (const std::string& line : lines) {
        const std::string_view trimmed = TrimLine(line);
        if (trimmed.empty()) {
            continue;
        }
        auto& fields = table.Rows.emplace_back(SplitLine(trimmed, separator, spaceRuns));
        table.MaxFields = std::max(table.MaxFields, static_cast<int>(fields.size()));
        if (check) {
            check(static_cast<long long>(table.Rows.size()), table.MaxFields);
        }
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
    std::string buffer(line);
    std::vector<std::string> fields;
    SplitLineInPlace(buffer.data(), buffer.size(), separator, spaceRuns,
                     [&](std::string_view field) { fields.emplace_back(field); });
    return fields;
}

TSplitTable ReadDelimitedLines(const std::vector<std::string>& lines, char separator,
                               const TSplitCheck& check) {
    return SplitAll(lines, separator, false, check);
}

TSplitTable ReadSpaceSeparatedLines(const std::vector<std::string>& lines,
                                    const TSplitCheck& check) {
    return SplitAll(lines, ' ', true, check);
}

char SeparatorOf(TDelimiterKind kind) {
    switch (kind) {
        case TDelimiterKind::dkTab:
            return '\t';
        case TDelimiterKind::dkSpace:
            return ' ';
        case TDelimiterKind::dkComma:
            break;
    }
    return ',';
}

bool SeparatorRunsOf(TDelimiterKind kind) {
    return kind == TDelimiterKind::dkSpace;
}

TSplitTable SplitLines(const std::vector<std::string>& lines, TDelimiterKind kind,
                       const TSplitCheck& check) {
    return SplitAll(lines, SeparatorOf(kind), SeparatorRunsOf(kind), check);
}
