#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "DelimitedReader.h"
#include "TextLines.h"

class TTableDocument;

// Raised when a file's bytes are text in neither of the encodings a table file may use.
class EUnknownEncoding : public std::runtime_error {
public:
    explicit EUnknownEncoding(const std::string& path)
        : std::runtime_error("ファイル " + path +
                             " は UTF-8 でも Shift_JIS でもないため読み込めません") {}
};

// Whether the extension (from the last "." after the last "/") is ".csv", A–Z in any case.
bool HasCsvExtension(std::string_view path);
// Whether the extension is ".html", ".htm" or ".xhtml", A–Z in any case.
bool HasMarkupExtension(std::string_view path);

// How a table file is read: split on commas, as markup, or as a spreadsheet book.
enum class TTableFileKind : std::uint8_t { tkCsv, tkMarkup, tkSheet };

// By the extension (".csv"; ".html", ".htm", ".xhtml"). A name whose extension says neither is
// decided by its bytes: text that starts, after a byte-order mark and white space, with "<" and
// holds a table element is markup; other text is CSV. Bytes that are no text (a zero byte in
// them, or neither UTF-8 nor Shift_JIS) throw EUnknownEncoding naming path.
TTableFileKind TableFileKind(const std::string& path, std::string_view bytes);

// Cuts text into lines at CR, LF or CR LF; a zero byte ends the text. A final line without
// a line end is a line like the others.
std::vector<std::string> SplitTextLines(std::string_view text);

// The lines of a table file's bytes, decoded to UTF-8 by DecodeFileText; throws
// EUnknownEncoding (naming path).
std::vector<std::string> DecodeTableFile(std::string_view bytes, const std::string& path);

// Refuses, with ETableTooLarge naming path and the line, bytes holding a line longer than
// what is read whole (kMaxWholeInput): the window holds every cell whole, with copies on the
// way in, and such a cell would cost it many times its size.
void RefuseLongLines(std::string_view bytes, const std::string& path);

// The separator of a CSV file's lines: commas, unless the first lines hold no commas to split
// them alike but the same number of tabs, as a tab-separated file saved under a .csv name does.
// Such a file would otherwise come in as one column of texts.
TDelimiterKind CsvFileDelimiter(const std::vector<std::string>& lines);

// "タブ区切りとして読み込みました…" when kind is not the comma, else "".
std::string DelimiterMessage(TDelimiterKind kind);

// Reads the file and loads it split on commas (or tabs, CsvFileDelimiter), quotes read as
// asked; kind receives the separator used, when given. The table stays as it was
// when the file cannot be read (EFOpenError), is not a regular file (ENotRegularFile: a FIFO or
// device is never waited on or read), is not text (EUnknownEncoding) or is too large
// (ETableTooLarge, also for a line past RefuseLongLines). Returns what the quotes showed, and where a zero byte ended the text.
TQuoteFindings LoadCsvFile(TTableDocument& document, const std::string& path,
                           TCsvQuotes quotes = TCsvQuotes::cqClassic,
                           TDelimiterKind* kind = nullptr);

// The lines split by kind as the data of TTableDocument::PourData; a table too large for the
// window stops the splitting at its first row too many (ETableTooLarge).
TSplitTable SplitTableData(const std::vector<std::string>& lines, TDelimiterKind kind,
                           TCsvQuotes quotes = TCsvQuotes::cqClassic);

// Reads the file as LoadCsvFile does and pours its texts into the table as it is marked up.
// Returns the message naming the covered cells its texts could not go into, naming the file
// ("" when there were none). The table stays as it was whenever LoadCsvFile's would. quotes
// receives what the quotes showed, and kind the separator used, when given.
std::string PourCsvFile(TTableDocument& document, const std::string& path,
                        TCsvQuotes reading = TCsvQuotes::cqClassic,
                        TQuoteFindings* quotes = nullptr, TDelimiterKind* kind = nullptr);

// Loads path when it has the ".csv" extension; any other file is ignored silently.
// Returns whether it loaded; quotes receives what the quotes showed, when given.
bool OpenTableFile(TTableDocument& document, const std::string& path,
                   TCsvQuotes reading = TCsvQuotes::cqClassic, TQuoteFindings* quotes = nullptr);

// The one message that tells what the quotes showed; empty when there is nothing to tell.
std::string QuoteFindingsMessage(const TQuoteFindings& quotes);

// The line where a zero byte ended the text of a file's bytes (UTF-8 or Shift_JIS), from 1;
// 0 when none did.
long long ZeroByteLine(std::string_view bytes);

// One sentence that says where a zero byte ended the text (TQuoteFindings::ZeroByteLine),
// for the status bar and the converter; "" when none did.
std::string ZeroByteMessage(const TQuoteFindings& found);
