/*
 * Splits lines of comma, tab or space separated text into a table of string fields. SplitAll feeds
 * each line to one TRecordReader, keeps the fields of every record it completes, then asks Finish
 * for a record still open at the end. The classic reading splits each trimmed line by itself and
 * notes where a standard reading of its quotes would differ. The standard reading joins lines
 * while Scan finds a quote still open, then splits the whole record once it closes. CountLineEnds
 * counts line breaks in text read in pieces.
 */
#include "DelimitedReader.h"

#include <algorithm>

namespace {

bool IsTrimmed(char c) {
    // The cast makes bytes from 0x80 up count as text, so only control bytes and the space are
    // trimmed.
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
            // check sees the number of rows read so far and the widest row, after each row.
            check(static_cast<long long>(table.Rows.size()), table.MaxFields);
        }
    };
    std::string line;
    for (const std::string& text : lines) {
        // Line takes a writable buffer, so each line is copied and the caller's lines are left as
        // they were. The fields may view this buffer, and keep copies them before the next line
        // replaces it.
        line = text;
        if (reader.Line(line)) {
            keep();
        }
    }
    // A quoted record still open when the input ends becomes the last row.
    if (reader.Finish()) {
        keep();
    }
    table.Quotes = reader.Findings();
    return table;
}

// Any separator other than tab or space reads as the comma kind, whose separator is ','.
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
    // For the tab kind, tabs at either end are kept so empty fields there survive: "\tx\t " keeps
    // three fields.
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
    // Reached for dkComma and for any value outside the enumeration.
    return ',';
}

bool SeparatorRunsOf(TDelimiterKind kind) {
    return kind == TDelimiterKind::dkSpace;
}

TSplitTable SplitLines(const std::vector<std::string>& lines, TDelimiterKind kind,
                       const TSplitCheck& check, TCsvQuotes quotes) {
    return SplitAll(lines, kind, quotes, check);
}

// The space kind is always read the classic way, whatever quotes asks for.
TRecordReader::TRecordReader(TDelimiterKind kind, TCsvQuotes quotes, TRecordUse use)
    : FKind(kind),
      FSeparator(SeparatorOf(kind)),
      FSpaceRuns(SeparatorRunsOf(kind)),
      FStandard(quotes == TCsvQuotes::cqStandard && kind != TDelimiterKind::dkSpace),
      FCountOnly(use == TRecordUse::ruCount) {}

bool TRecordReader::Line(std::span<char> line) {
    const std::string_view view(line.data(), line.size());
    if (!FStandard) {
        const std::string_view trimmed = TrimLine(view, FKind);
        // A blank line gives no record unless it falls inside an open quote in the standard
        // reading.
        if (trimmed.empty()) {
            return false;
        }
        // A quote left open on an earlier line would have taken this line into its field.
        FQuotesDiffer = FQuotesDiffer || FPendingOpen;
        FPendingOpen = false;
        TQuoteNotes notes;
        TQuoteNotes* const watch = FKind != TDelimiterKind::dkSpace ? &notes : nullptr;
        if (FCountOnly) {
            FCount = CountLineFields(trimmed.data(), trimmed.size(), FSeparator, FSpaceRuns, watch);
        } else {
            FFields.clear();
            SplitLineInPlace(
                line.data() + (trimmed.data() - view.data()), trimmed.size(), FSeparator,
                FSpaceRuns, [&](std::string_view field) { FFields.push_back(field); }, watch);
            FCount = FFields.size();
        }
        // FQuotesDiffer only ever turns on, so one line is enough to mark the whole reading.
        FQuotesDiffer = FQuotesDiffer || notes.Doubled;
        FPendingOpen = notes.OpenAtEnd;
        return true;
    }
    if (FOpen) {
        // Lines of a quoted record are joined with '\n' whatever break they had, and blank lines
        // are kept. Only the new part is scanned, from the saved state. Example: a,"b then c",d
        // join to a,"b\nc",d, which closes and is split.
        FRecord += '\n';
        const std::size_t from = FRecord.size();
        FRecord.append(view);
        FState = Scan(FRecord, from, FState);
        FOpen = FState == TState::stQuoted;
        if (FOpen) {
            return false;
        }
        Record(FRecord.data(), FRecord.size());
        return true;
    }
    const std::string_view trimmed = TrimLine(view, FKind);
    if (trimmed.empty()) {
        return false;
    }
    FState = Scan(trimmed, 0, TState::stFieldStart);
    FOpen = FState == TState::stQuoted;
    if (FOpen) {
        // The record goes on over the line end: it is gathered apart from the lines.
        FRecord.assign(trimmed);
        return false;
    }
    Record(line.data() + (trimmed.data() - view.data()), trimmed.size());
    return true;
}

// Updates the same quote findings as Line does, for a record whose fields were counted elsewhere.
void TRecordReader::StreamedRecord(std::size_t fields, TQuoteNotes notes) {
    if (FStandard) {
        FUnterminated = FUnterminated || notes.OpenAtEnd;
    } else {
        FQuotesDiffer = FQuotesDiffer || FPendingOpen;
        // The space kind's quotes never differ between the readings.
        const bool watched = FKind != TDelimiterKind::dkSpace;
        FQuotesDiffer = FQuotesDiffer || (watched && notes.Doubled);
        FPendingOpen = watched && notes.OpenAtEnd;
    }
    FCount = fields;
}

std::string TRecordReader::TakeOpenRecord() {
    FOpen = false;
    std::string record;
    // Swapping hands over the gathered text and leaves the reader with an empty record.
    record.swap(FRecord);
    return record;
}

bool TRecordReader::Finish() {
    if (!FOpen) {
        return false;
    }
    FOpen = false;
    Record(FRecord.data(), FRecord.size());
    return true;
}

TRecordReader::TState TRecordReader::Scan(std::string_view text, std::size_t from,
                                          TState state) const {
    // Inside a field only the byte that ends it matters: the separator, or in quotes the
    // quote. Those are searched for, and the bytes between them passed over.
    const std::size_t n = text.size();
    std::size_t i = from;
    while (i < n) {
        switch (state) {
            case TState::stFieldStart:
            case TState::stQuoteInQuoted: {
                // After a quote inside quotes, a second quote means a doubled quote and stays
                // quoted, while a separator ends the field.
                const char c = text[i++];
                state = c == '"'          ? TState::stQuoted
                        : c == FSeparator ? TState::stFieldStart
                                          : TState::stUnquoted;
                break;
            }
            case TState::stUnquoted: {
                // FindByte gives n when the byte is missing, so i runs to the end and the state
                // stays as it is.
                const std::size_t q = FindByte(text.data(), i, n, FSeparator);
                if (q < n) {
                    state = TState::stFieldStart;
                }
                i = q + 1;
                break;
            }
            case TState::stQuoted: {
                const std::size_t q = FindByte(text.data(), i, n, '"');
                if (q < n) {
                    state = TState::stQuoteInQuoted;
                }
                i = q + 1;
                break;
            }
        }
    }
    return state;
}

void TRecordReader::Record(char* record, std::size_t size) {
    const std::string_view whole(record, size);
    // The record is trimmed again because the later lines of a joined record were gathered
    // untrimmed.
    const std::string_view trimmed = TrimLine(whole, FKind);
    char* const start = record + (trimmed.data() - whole.data());
    bool closed = true;
    if (FCountOnly) {
        FCount = CountRecordFields(start, trimmed.size(), FSeparator, closed);
    } else {
        FFields.clear();
        closed = SplitRecordInPlace(start, trimmed.size(), FSeparator,
                                    [&](std::string_view field) { FFields.push_back(field); });
        FCount = FFields.size();
    }
    // FUnterminated stays set once any record ends with a quote left open.
    FUnterminated = FUnterminated || !closed;
}

long long CountLineEnds(std::string_view text, bool& pendingCr) {
    long long ends = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\n') {
            // pendingCr carries over between calls, so a CR LF split across two pieces counts
            // once: "a\r" gives 1, then "\nb" gives 0.
            ends += pendingCr ? 0 : 1;
        } else if (c == '\r') {
            ++ends;
        }
        pendingCr = c == '\r';
    }
    return ends;
}
