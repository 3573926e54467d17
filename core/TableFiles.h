#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// Calls visit with each line of text, cut at CR, LF or CR LF (one line end). A final line
// without a line end is a line like the others; an empty text has no lines.
template <typename Visit>
void VisitLines(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            visit(text.substr(start));
            return;
        }
        visit(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
}

// Cuts text into lines at CR, LF or CR LF; a zero byte ends the text. A final line without
// a line end is a line like the others.
std::vector<std::string> SplitTextLines(std::string_view text);

// The lines of a table file's bytes, decoded to UTF-8 by DecodeFileText; throws
// EUnknownEncoding (naming path).
std::vector<std::string> DecodeTableFile(std::string_view bytes, const std::string& path);

// Reads the file and loads it split on commas. The table stays as it was when the file cannot
// be read (EFOpenError), is not a regular file (ENotRegularFile: a FIFO or device is never
// waited on or read), is not text (EUnknownEncoding) or is too large (ETableTooLarge).
void LoadCsvFile(TTableDocument& document, const std::string& path);

// Loads path when it has the ".csv" extension; any other file is ignored silently.
// Returns whether it loaded.
bool OpenTableFile(TTableDocument& document, const std::string& path);
