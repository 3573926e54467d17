/*
 * Parses one record of delimited text from byte pieces that may split it anywhere, keeping the
 * quote state between calls. Feed trims blanks before the record's first byte and holds back the
 * blanks at the end of each piece. Those blanks are stepped through as text once a non-blank byte
 * follows, and are dropped if the record ends first. Step passes text, field ends and the record
 * end to the sink. Begin or BeginGathered starts a record, and LineEnd or Finish ends it.
 */
#include "RecordStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "FileErrors.h"
#include "Files.h"
#include "TempFiles.h"

// Only the comma and tab kinds read quotes the standard way, so with the space kind LineEnd always
// ends the record.
TRecordStream::TRecordStream(TDelimiterKind kind, TCsvQuotes quotes, TFieldSink& sink)
    : FKind(kind),
      FSeparator(SeparatorOf(kind)),
      FSpaceRuns(SeparatorRunsOf(kind)),
      FStandard(quotes == TCsvQuotes::cqStandard && kind != TDelimiterKind::dkSpace),
      FSink(sink) {}

// With the tab kind the tab is the separator and is not trimmed; any other byte up to 0x20, line
// feed included, is.
bool TRecordStream::IsBlank(char c) const {
    // The bytes TrimLine takes off a line's ends.
    return static_cast<unsigned char>(c) <= 0x20 && !(FKind == TDelimiterKind::dkTab && c == '\t');
}

void TRecordStream::Begin() {
    FState = TState::stFieldStart;
    FAfterSeparator = false;
    FStarted = false;
    FFirstLine = true;
    FEnded = false;
    FFields = 0;
    FDoubled = false;
    FOpenAtEnd = false;
    DropHeld();
}

// Feed trims the start of the gathered bytes and holds their trailing blanks; with FFirstLine
// cleared, LineEnd keeps those blanks inside an open quote and holds the line feed after them.
void TRecordStream::BeginGathered(std::string_view gathered) {
    Begin();
    Feed(gathered);
    // Its first line was trimmed when it was gathered; blanks at its end are a later line's.
    FFirstLine = false;
    LineEnd();
}

void TRecordStream::Feed(std::string_view bytes) {
    if (!FStarted) {
        std::size_t first = 0;
        while (first < bytes.size() && IsBlank(bytes[first])) {
            ++first;
        }
        bytes.remove_prefix(first);
        if (bytes.empty()) {
            return;
        }
        FStarted = true;
    }
    // Example with commas: Feed("a  ") steps "a" and holds two blanks; a later Feed(" b") steps
    // them and then " b", so the field reads "a   b", whereas a LineEnd in between would drop
    // them.
    std::size_t end = bytes.size();
    while (end > 0 && IsBlank(bytes[end - 1])) {
        --end;
    }
    if (end == 0) {
        Hold(bytes);
        return;
    }
    Release();
    Step(bytes.substr(0, end));
    Hold(bytes.substr(end));
}

bool TRecordStream::LineEnd() {
    if (FStarted && FStandard && FState == TState::stQuoted) {
        if (FFirstLine) {
            // A record's first line is trimmed at both ends, even inside the quotes.
            DropHeld();
            FFirstLine = false;
        }
        // The line feed is held like a trailing blank: it becomes field text if the quoted field
        // goes on, and is trimmed if the record ends here.
        Hold("\n");
        return false;
    }
    End();
    return true;
}

void TRecordStream::Finish() {
    if (!FEnded) {
        End();
    }
}

void TRecordStream::End() {
    FEnded = true;
    DropHeld();
    // A record that never started sends nothing to the sink; one ending at a field start, as
    // straight after a separator, ends no further field.
    if (!FStarted) {
        return;
    }
    if (FState == TState::stQuoted) {
        FOpenAtEnd = true;
    }
    if (FState != TState::stFieldStart) {
        FSink.FieldEnd();
        ++FFields;
    }
    FSink.RecordEnd();
}

void TRecordStream::Step(std::string_view bytes) {
    constexpr char kQuote = '"';
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    const auto text = [&](std::size_t from, std::size_t to) {
        if (to > from) {
            FSink.Text(bytes.substr(from, to - from));
        }
    };
    const auto endField = [&] {
        FSink.FieldEnd();
        ++FFields;
        FState = TState::stFieldStart;
        FAfterSeparator = true;
    };
    while (i < n) {
        const char c = bytes[i];
        switch (FState) {
            case TState::stFieldStart:
                if (c == FSeparator) {
                    // A run of spaces separates two fields once; any other separator here ends
                    // an empty field.
                    if (!(FSpaceRuns && FAfterSeparator)) {
                        endField();
                    }
                    ++i;
                } else if (c == kQuote) {
                    FState = TState::stQuoted;
                    ++i;
                } else {
                    FState = TState::stUnquoted;
                }
                break;
            case TState::stUnquoted: {
                // Text runs to the next separator or to the piece's end, where the state stays
                // unquoted for the next piece; quotes here are plain text.
                const std::size_t q = FindByte(bytes.data(), i, n, FSeparator);
                text(i, q);
                i = q;
                if (q < n) {
                    endField();
                    ++i;
                }
                break;
            }
            case TState::stQuoted: {
                // The closing quote is not passed on; the byte after it, possibly in the next
                // piece, decides whether the field ends.
                const std::size_t q = FindByte(bytes.data(), i, n, kQuote);
                text(i, q);
                i = q;
                if (q < n) {
                    FState = TState::stClosed;
                    ++i;
                }
                break;
            }
            case TState::stClosed:
                if (c == FSeparator) {
                    endField();
                    ++i;
                } else if (c == kQuote) {
                    // The standard way a doubled quote is one quote and the quoted part goes
                    // on; the classic way the second quote is text after the closing one.
                    FDoubled = true;
                    text(i, i + 1);
                    FState = FStandard ? TState::stQuoted : TState::stUnquoted;
                    ++i;
                } else {
                    // Any other byte after a closing quote makes the rest of the field unquoted
                    // text: "a"b reads as ab.
                    FState = TState::stUnquoted;
                }
                break;
        }
    }
}

void TRecordStream::Hold(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    FHeld.append(bytes);
    if (FHeld.size() <= kHeldInMemory) {
        return;
    }
    if (!FSpill.Valid()) {
        // Created exclusively, readable by its owner only, and unlinked at once: nobody else
        // sees what the text held.
        std::string pattern = GetTempDir() + "quillet-blank-XXXXXX";
        FSpill.Reset(::mkostemp(pattern.data(), O_CLOEXEC));
        if (!FSpill.Valid()) {
            throw EFCreateError(pattern);
        }
        ::unlink(pattern.c_str());
    }
    // The file's offset stays at its end, so each spill appends; Release reads the file first and
    // then FHeld, which keeps the bytes in order.
    if (!WriteAllBytes(FSpill.Get(), FHeld)) {
        throw std::runtime_error("一時ファイルに書き込めません" +
                                 CauseSuffix(FileErrorCause(errno)));
    }
    FSpilled = true;
    FHeld.clear();
}

void TRecordStream::Release() {
    if (FSpilled) {
        if (::lseek(FSpill.Get(), 0, SEEK_SET) < 0) {
            throw std::runtime_error("一時ファイルを読み込めません" +
                                     CauseSuffix(FileErrorCause(errno, true)));
        }
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const ssize_t n = ::read(FSpill.Get(), buffer.data(), buffer.size());
            if (n == 0) {
                break;
            }
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw std::runtime_error("一時ファイルを読み込めません" +
                                         CauseSuffix(FileErrorCause(errno, true)));
            }
            Step(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        }
    }
    Step(FHeld);
    DropHeld();
}

void TRecordStream::DropHeld() {
    FHeld.clear();
    if (FHeld.capacity() > kHeldInMemory) {
        FHeld.shrink_to_fit();
    }
    if (FSpilled) {
        // Truncating and rewinding lets the same file take the next spill from offset zero.
        if (::ftruncate(FSpill.Get(), 0) != 0 || ::lseek(FSpill.Get(), 0, SEEK_SET) < 0) {
            throw std::runtime_error("一時ファイルを読み直せません" +
                                     CauseSuffix(FileErrorCause(errno)));
        }
        FSpilled = false;
    }
}
