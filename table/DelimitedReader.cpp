#include "DelimitedReader.h"

#include <algorithm>

namespace {

bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

TSplitTable SplitAll(const std::vector<std::string>& lines, TDelimiterKind kind,
                     TCsvQuotes quotes, const TSplitCheck& check) {
    TSplitTable table;
    TRecordReader reader(kind, quotes);
    const auto keep = [&] {
        const std::span<const std::string_view> fields = reader.Fields();
        table.Rows.emplace_back(fields.begin(), fields.end());
        table.MaxFields = std::max(table.MaxFields, static_cast<int>(fields.size()));
        if (check) {
            check(static_cast<long long>(table.Rows.size()), table.MaxFields);
        }
    };
    std::string line;
    for (const std::string& text : lines) {
        line = text;
        if (reader.Line(line)) {
            keep();
        }
    }
    if (reader.Finish()) {
        keep();
    }
    table.Quotes = reader.Findings();
    return table;
}

TDelimiterKind KindOf(char separator) {
    return separator == '\t' ? TDelimiterKind::dkTab
           : separator == ' ' ? TDelimiterKind::dkSpace
                              : TDelimiterKind::dkComma;
}

}  // namespace

std::string_view TrimLine(std::string_view line, TDelimiterKind kind) {
    const bool keepTabs = kind == TDelimiterKind::dkTab;
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && IsTrimmed(line[begin]) && !(keepTabs && line[begin] == '\t')) {
        ++begin;
    }
    while (end > begin && IsTrimmed(line[end - 1]) && !(keepTabs && line[end - 1] == '\t')) {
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
    return SplitAll(lines, KindOf(separator), TCsvQuotes::cqClassic, check);
}

TSplitTable ReadSpaceSeparatedLines(const std::vector<std::string>& lines,
                                    const TSplitCheck& check) {
    return SplitAll(lines, TDelimiterKind::dkSpace, TCsvQuotes::cqClassic, check);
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
                       const TSplitCheck& check, TCsvQuotes quotes) {
    return SplitAll(lines, kind, quotes, check);
}

TRecordReader::TRecordReader(TDelimiterKind kind, TCsvQuotes quotes)
    : FKind(kind),
      FSeparator(SeparatorOf(kind)),
      FSpaceRuns(SeparatorRunsOf(kind)),
      FStandard(quotes == TCsvQuotes::cqStandard && kind != TDelimiterKind::dkSpace) {}

bool TRecordReader::Line(std::string& line) {
    if (!FStandard) {
        const std::string_view trimmed = TrimLine(line, FKind);
        if (trimmed.empty()) {
            return false;
        }
        // A quote left open on an earlier line would have taken this line into its field.
        FQuotesDiffer = FQuotesDiffer || FPendingOpen;
        FPendingOpen = false;
        FFields.clear();
        TQuoteNotes notes;
        const bool watch = FKind != TDelimiterKind::dkSpace;
        SplitLineInPlace(
            line.data() + (trimmed.data() - line.data()), trimmed.size(), FSeparator, FSpaceRuns,
            [&](std::string_view field) { FFields.push_back(field); }, watch ? &notes : nullptr);
        FQuotesDiffer = FQuotesDiffer || notes.Doubled;
        FPendingOpen = notes.OpenAtEnd;
        return true;
    }
    if (FOpen) {
        FRecord += '\n';
        const std::size_t from = FRecord.size();
        FRecord += line;
        Scan(from);
    } else {
        const std::string_view trimmed = TrimLine(line, FKind);
        if (trimmed.empty()) {
            return false;
        }
        FRecord.assign(trimmed);
        FState = TState::stFieldStart;
        Scan(0);
    }
    FOpen = FState == TState::stQuoted;
    if (FOpen) {
        return false;
    }
    SplitRecord();
    return true;
}

bool TRecordReader::Finish() {
    if (!FOpen) {
        return false;
    }
    FOpen = false;
    SplitRecord();
    return true;
}

void TRecordReader::Scan(std::size_t from) {
    TState state = FState;
    for (std::size_t i = from; i < FRecord.size(); ++i) {
        const char c = FRecord[i];
        switch (state) {
            case TState::stFieldStart:
                state = c == '"'          ? TState::stQuoted
                        : c == FSeparator ? TState::stFieldStart
                                          : TState::stUnquoted;
                break;
            case TState::stUnquoted:
                if (c == FSeparator) {
                    state = TState::stFieldStart;
                }
                break;
            case TState::stQuoted:
                if (c == '"') {
                    state = TState::stQuoteInQuoted;
                }
                break;
            case TState::stQuoteInQuoted:
                state = c == '"'          ? TState::stQuoted
                        : c == FSeparator ? TState::stFieldStart
                                          : TState::stUnquoted;
                break;
        }
    }
    FState = state;
}

void TRecordReader::SplitRecord() {
    const std::string_view trimmed = TrimLine(FRecord, FKind);
    FFields.clear();
    const bool closed = SplitRecordInPlace(
        FRecord.data() + (trimmed.data() - FRecord.data()), trimmed.size(), FSeparator,
        [&](std::string_view field) { FFields.push_back(field); });
    FUnterminated = FUnterminated || !closed;
}
