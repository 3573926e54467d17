/*
 * Decides how a table file is read, turns its bytes into decoded lines, and loads CSV files into a
 * TTableDocument. LoadCsvFile and PourCsvFile take the same path: read the regular file's bytes,
 * refuse an over-long line, decode and split into lines, pick comma or tab with CsvFileDelimiter,
 * then hand the lines to the document, either through LoadTableText or through SplitTableData and
 * PourData. Each failure along the way throws before the document is touched. After loading, both
 * note ZeroByteLine from the raw bytes, because the split lines end at a zero byte. The message
 * functions turn these findings into status text.
 */
#include "TableFiles.h"

#include <algorithm>

#include "AsciiText.h"
#include "CodePage.h"
#include "DelimitedReader.h"
#include "Errors.h"
#include "Files.h"
#include "TableDocument.h"

namespace {

// The extension from the last "." after the last "/", dot included; empty when there is none.
std::string_view Extension(std::string_view path) {
    // A dot found before the last slash belongs to a directory name: "dir.v/data" has slash 5 and
    // dot 3, so it has no extension, while "x/t.CSV" gives ".CSV".
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return path.substr(dot);
}

}  // namespace

bool HasCsvExtension(std::string_view path) {
    // The comparison ignores A–Z case, so "A.Csv" counts.
    return AsciiSameText(Extension(path), ".csv");
}

bool HasMarkupExtension(std::string_view path) {
    const std::string_view extension = Extension(path);
    return AsciiSameText(extension, ".html") || AsciiSameText(extension, ".htm") ||
           AsciiSameText(extension, ".xhtml");
}

TTableFileKind TableFileKind(const std::string& path, std::string_view bytes) {
    // The extension decides before any byte is looked at; a markup extension is checked first.
    if (HasMarkupExtension(path)) {
        return TTableFileKind::tkMarkup;
    }
    if (HasCsvExtension(path)) {
        return TTableFileKind::tkCsv;
    }
    // A text file holds no zero byte; UTF-16 and UTF-32 have them everywhere, but only after
    // their mark.
    const TTextStart start = ClassifyTextStart(bytes, true);
    // UTF-32 marks are counted here as well, since both wide encodings hold zero bytes as a matter
    // of course.
    const bool utf16 = start == TTextStart::tsUtf16Le || start == TTextStart::tsUtf16Be ||
                       start == TTextStart::tsUtf32Le || start == TTextStart::tsUtf32Be;
    const std::optional<std::string> text = DecodeFileText(bytes);
    // Text that cannot be decoded, or a zero byte in a byte-wide encoding, is refused rather than
    // guessed at as CSV.
    if (!text || (!utf16 && bytes.find('\0') != std::string_view::npos)) {
        throw EUnknownEncoding(path);
    }
    std::string_view rest = *text;
    // A mark left at the start of the decoded text is skipped so that the '<' test sees the first
    // real character.
    if (rest.starts_with("\xEF\xBB\xBF")) {
        rest.remove_prefix(3);
    }
    // Text that is all white space, or starts with anything but '<', is taken as CSV.
    const std::size_t first = rest.find_first_not_of(" \t\r\n\f");
    if (first == std::string_view::npos || rest[first] != '<') {
        return TTableFileKind::tkCsv;
    }
    // Every '<' from the first on is tried; a tag name starting with the five letters in any case
    // counts, so "<TABLE border>" makes it markup, while "</table>" alone does not.
    for (std::size_t at = rest.find('<', first); at != std::string_view::npos;
         at = rest.find('<', at + 1)) {
        if (AsciiSameText(rest.substr(at + 1, 5), "table")) {
            return TTableFileKind::tkMarkup;
        }
    }
    return TTableFileKind::tkCsv;
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    // Finish is called after Feed so that a last line with no line end still reaches lines.
    TLineCutter cutter;
    const auto keep = [&](std::string& line) { lines.push_back(std::move(line)); };
    cutter.Feed(text, keep);
    cutter.Finish(keep);
    return lines;
}

std::vector<std::string> DecodeTableFile(std::string_view bytes, const std::string& path) {
    const auto text = DecodeFileText(bytes);
    if (!text) {
        throw EUnknownEncoding(path);
    }
    return SplitTextLines(*text);
}

long long ZeroByteLine(std::string_view bytes) {
    // Only byte-wide text is looked at; in UTF-16 or UTF-32 zero bytes are ordinary.
    if (ClassifyTextStart(bytes, true) != TTextStart::tsBytes) {
        return 0;
    }
    const std::size_t zero = bytes.find('\0');
    if (zero == std::string_view::npos) {
        return 0;
    }
    bool pendingCr = false;
    return CountLineEnds(bytes.substr(0, zero), pendingCr) + 1;
}

void RefuseLongLines(std::string_view bytes, const std::string& path) {
    // No line of a file within the ceiling can pass it: only a larger file is looked through.
    if (bytes.size() <= kMaxWholeInput) {
        return;
    }
    long long line = 1;
    std::size_t start = 0;
    // Lines end at CR, LF or a zero byte; the length measured leaves the line end out.
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r' &&
               bytes[end] != '\0') {
            ++end;
        }
        if (end - start > kMaxWholeInput) {
            throw ETableTooLarge("ファイル " + path + " の " + std::to_string(line) + " 行目は " +
                                 kMaxWholeInputText +
                                 " を超えるため読み込みません（ひとつの行の上限です）");
        }
        // Nothing after a zero byte is read, so the scan stops there.
        if (end == bytes.size() || bytes[end] == '\0') {
            return;
        }
        start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
        ++line;
    }
}

namespace {

// How many fields each of the first lines splits into on separator, quotes read the classic way.
std::vector<std::size_t> FieldCounts(const std::vector<std::string>& lines, char separator) {
    // At most 20 lines that hold more than spaces, tabs and CRs are counted; blank lines are
    // skipped and do not use up that count.
    constexpr std::size_t kLooked = 20;
    std::vector<std::size_t> counts;
    for (const std::string& line : lines) {
        if (counts.size() == kLooked) {
            break;
        }
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        std::size_t fields = 1;
        bool quoted = false;
        for (const char c : line) {
            // Each quote flips the state, so a separator between quotes does not split: a,"b,c",d
            // gives 3; a doubled quote flips twice and changes nothing.
            if (c == '"') {
                quoted = !quoted;
            } else if (c == separator && !quoted) {
                ++fields;
            }
        }
        counts.push_back(fields);
    }
    return counts;
}

// Every line splits into the same number of fields, more than one.
bool SplitsAlike(const std::vector<std::size_t>& counts) {
    // An empty list or lines of a single field never count as alike.
    return !counts.empty() && counts.front() > 1 &&
           std::all_of(counts.begin(), counts.end(),
                       [&](std::size_t n) { return n == counts.front(); });
}

}  // namespace

TDelimiterKind CsvFileDelimiter(const std::vector<std::string>& lines) {
    // Tabs win only when the tab counts agree and the comma counts do not: three lines "a\tb\tc"
    // with no commas give tab counts 3,3,3 and comma counts 1,1,1, so tab; when commas also split
    // alike, comma stays.
    return SplitsAlike(FieldCounts(lines, '\t')) && !SplitsAlike(FieldCounts(lines, ','))
               ? TDelimiterKind::dkTab
               : TDelimiterKind::dkComma;
}

std::string DelimiterMessage(TDelimiterKind kind) {
    // The comma gets an empty message, so callers can show nothing in the usual case.
    return kind == TDelimiterKind::dkTab
               ? "ファイルの行がカンマではなくタブで区切られているため、タブ区切りとして読み込み"
                 "ました。"
               : std::string();
}

TQuoteFindings LoadCsvFile(TTableDocument& document, const std::string& path,
                           TCsvQuotes quotes, TDelimiterKind* kind) {
    const std::string bytes = ReadRegularFileBytes(path);
    // Long lines are refused on the raw bytes, before decoding makes copies of them.
    RefuseLongLines(bytes, path);
    const std::vector<std::string> lines = DecodeTableFile(bytes, path);
    const TDelimiterKind used = CsvFileDelimiter(lines);
    TQuoteFindings found = document.LoadTableText(lines, used, quotes);
    // The zero-byte line comes from the raw bytes, over whatever LoadTableText reported.
    found.ZeroByteLine = ZeroByteLine(bytes);
    if (kind) {
        *kind = used;
    }
    return found;
}

TSplitTable SplitTableData(const std::vector<std::string>& lines, TDelimiterKind kind,
                           TCsvQuotes quotes) {
    // The model's capacity check is passed in, so splitting stops at the first row too many.
    return SplitLines(lines, kind, TTableModel::CheckCapacity, quotes);
}

std::string PourCsvFile(TTableDocument& document, const std::string& path, TCsvQuotes reading,
                        TQuoteFindings* quotes, TDelimiterKind* kind) {
    const std::string bytes = ReadRegularFileBytes(path);
    RefuseLongLines(bytes, path);
    const std::vector<std::string> lines = DecodeTableFile(bytes, path);
    const TDelimiterKind used = CsvFileDelimiter(lines);
    if (kind) {
        *kind = used;
    }
    const TSplitTable data = SplitTableData(lines, used, reading);
    const std::string covered = CoveredTextMessage(document.PourData(data));
    // quotes is filled only after PourData has succeeded.
    if (quotes) {
        *quotes = data.Quotes;
        quotes->ZeroByteLine = ZeroByteLine(bytes);
    }
    // With no covered cells the result stays empty; otherwise the file name goes in front.
    return covered.empty() ? std::string() : "ファイル " + path + ": " + covered;
}

bool OpenTableFile(TTableDocument& document, const std::string& path, TCsvQuotes reading,
                   TQuoteFindings* quotes) {
    // Any other extension returns false without the file being read.
    if (!HasCsvExtension(path)) {
        return false;
    }
    const TQuoteFindings found = LoadCsvFile(document, path, reading);
    if (quotes) {
        *quotes = found;
    }
    return true;
}

std::string ZeroByteMessage(const TQuoteFindings& found) {
    // Zero means no zero byte was found.
    if (found.ZeroByteLine == 0) {
        return {};
    }
    return std::to_string(found.ZeroByteLine) +
           " 行目に値 0 のバイト (NUL) があるため、そこから後は読み込みませんでした。";
}

std::string QuoteFindingsMessage(const TQuoteFindings& quotes) {
    // When the quotes differ, the unterminated-quote message is not given as well: only one
    // message is returned.
    if (quotes.QuotesDiffer) {
        return "引用符 (\") の中に二重の引用符か改行があります。表計算ソフトと同じ標準の読み方 "
               "(RFC 4180) で読むと、違う表になります。";
    }
    if (quotes.Unterminated) {
        return "閉じられていない引用符 (\") があるため、そこから最後までを一つのセルとして"
               "読み込みました。";
    }
    return {};
}
