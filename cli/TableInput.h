#pragma once

// How messages name standard input.
inline constexpr char kStdinName[] = "(標準入力)";

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "AccessibilityCheck.h"
#include "DelimitedReader.h"
#include "FileDescriptor.h"
#include "MappedFile.h"
#include "OutputPreferences.h"
#include "RecordStream.h"

class TStream;

// Reading the input failed after it was opened (an I/O error, a directory, a closed
// descriptor); the message names the input.
class EInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How the input's bytes are turned into UTF-8, decided over the whole input before any row is
// written.
enum class TInputEncoding : std::uint8_t { ieUtf8, ieShiftJis };

// What the first pass learns: the encoding, and what the layout needs before the first row.
struct TInputShape {
    TInputEncoding Encoding = TInputEncoding::ieUtf8;
    long long Rows = 0;  // lines that are not empty after trimming
    int MaxFields = 0;   // the most fields of one row
};

// A table's text read for the converter: a named file, or standard input. The text is read
// twice in chunks, first to learn its shape, then to hand it over row by row; a regular file
// is mapped into memory once for both, and standard input that cannot be read twice is
// spooled to an exclusive temporary file that nobody else can open. A record longer than
// kLongRecord bytes is never held whole: it is read in pieces as they come (see VisitRows),
// so memory stays bounded whatever the length of a line or a cell.
class TTableInput {
public:
    static constexpr std::size_t kLongRecord = 1024 * 1024;

    // path empty or "-": standard input (the descriptor stdinFd). Throws EFOpenError for a
    // file that cannot be opened or is a directory, EInputError when standard input cannot be
    // read.
    TTableInput(const std::optional<std::string>& path, int stdinFd, TDelimiterKind kind,
                TCsvQuotes quotes = TCsvQuotes::cqClassic);
    TTableInput(const TTableInput&) = delete;
    TTableInput& operator=(const TTableInput&) = delete;
    ~TTableInput();

    // The first pass. Throws EUnknownEncoding when the text is neither UTF-8, Shift_JIS nor
    // UTF-16 with a byte-order mark (decoded as it is read), EInputError or EFOpenError when
    // reading fails.
    TInputShape Analyse();

    // The second pass: calls row with the fields of each row, decoded to UTF-8, in order (a
    // row shorter than the widest as it is); checked when they are texts as
    // TStreamRow::CheckedTexts takes them.
    // When classicLine is given, each line of comma or tab text read the classic way that is
    // well-formed UTF-8 and not blank is offered to it first, trimmed, with kTextReadAhead
    // readable bytes after it; the lines it takes (returning true) are rows it has dealt
    // with, the others are split and handed to row.
    // When pieces is given, a record longer than the long-record bound goes to it instead, its
    // fields in pieces of UTF-8 as they are read (not checked: they may be ill-formed); without,
    // every record is read whole.
    void VisitRows(
        const TInputShape& shape,
        const std::function<void(std::span<const std::string_view> fields, bool checked)>& row,
        const std::function<bool(std::span<char> line)>& classicLine = {},
        TFieldSink* pieces = nullptr);
    TDelimiterKind Kind() const { return FKind; }
    // Records longer than bytes are read in pieces from here on (kLongRecord unless set).
    void SetLongRecord(std::size_t bytes) { FLongRecord = bytes; }

    const std::string& Name() const { return FName; }
    // What the first pass saw of the quotes (see TSplitTable), and where a zero byte ended the
    // text.
    const TQuoteFindings& Quotes() const { return FQuotes; }

private:
    // Reads the text from its start and calls line(std::span<char> line, bool utf8) with each
    // line, and true when it is known to be well-formed UTF-8 (false: not known); a zero byte
    // ends the text. With ownBytes each line lies in memory of this process alone, whose bytes
    // stay as they were checked, and may be changed in place; without, a line may lie in the
    // read-only mapping of the file, where whoever writes the file may still change it: it is
    // only looked at. A template, not a std::function: it is called for every line.
    // A line longer than longLine goes to part(std::span<char> bytes, bool last) in parts
    // instead (see TLineCutter::FeedInPlace), with no room promised after them.
    template <typename Line, typename Part>
    void ReadLines(Line&& line, Part&& part, bool ownBytes, std::size_t longLine);
    // Reads the text from its start, as ReadLines does, and calls piece with each piece of it
    // in order, the end of the bytes that may be read after it (kTextReadAhead at least), and
    // whether all text up to its end is well-formed UTF-8. Returns whether the whole text is.
    bool ReadText(
        const std::function<void(std::span<char> text, const char* readable, bool utf8)>& piece,
        bool ownBytes);
    [[noreturn]] void ReadFailed() const;
    // The mapping of the text to read in this pass, made by the first pass; nothing when the
    // text is read by read(), as it is when the file has become longer or shorter since.
    TMappedFile* MappedText();
    // After the mapping lost bytes: the file was cut short, or could not be read.
    [[noreturn]] void MappingFailed() const;

    std::string FName;
    bool FIsStdin = false;
    int FFd = -1;             // the file's own descriptor or standard input's
    TFileDescriptor FOwned;   // FFd when it is the file's
    long long FStart = 0;     // where the text starts in FFd
    TFileDescriptor FSpool;   // standard input's copy, once it has been read
    bool FRewindable = false;
    bool FRegular = false;
    bool FMapTried = false;
    std::unique_ptr<TMappedFile> FMapping;
    TDelimiterKind FKind;
    TCsvQuotes FQuoteReading;
    TQuoteFindings FQuotes;
    bool FZeroByte = false;  // a zero byte ended the text
    std::size_t FLongRecord = kLongRecord;
};

// The line's bytes as UTF-8. The one place where the input's encoding is applied.
void DecodeInputLine(TInputEncoding encoding, std::string& line, const std::string& name);

// Writes the markup of the input: the first theadRows rows become thead rows with th cells
// and scope="col", every other row a tbody row; rows shorter than the widest get empty cells.
// With the headers/id preference, a head of two rows or more (which makes the table complex)
// gives the head cells ids and the body cells headers, as the window's output does.
// Returns false when the stream refused bytes; replaced receives the count of U+FFFD put in.
// With findings, the table is checked for accessibility as it is written (see
// TPlainTableCheck), and what was found put there.
bool ConvertTableInput(TTableInput& input, int theadRows, const TOutputPreferences& preferences,
                       TStream& stream, std::size_t& replaced,
                       std::vector<TFinding>* findings = nullptr);

// The findings of the accessibility check for the table ConvertTableInput would write, with
// nothing written.
std::vector<TFinding> CheckTableInput(TTableInput& input, int theadRows,
                                      const TOutputPreferences& preferences);
