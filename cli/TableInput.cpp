#include "TableInput.h"

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "CodePage.h"
#include "FileErrors.h"
#include "Files.h"
#include "MarkupStream.h"
#include "TableFiles.h"
#include "TempFiles.h"
#include "Utf.h"

namespace {

constexpr std::size_t kReadSize = 256 * 1024;

std::string ErrnoText(int error) {
    return FileErrorCause(error, true);
}

}  // namespace

void DecodeInputLine(TInputEncoding encoding, std::string& line, const std::string& name) {
    if (encoding == TInputEncoding::ieUtf8) {
        return;
    }
    // Code page 932 keeps no state between characters and none of its trail bytes is CR or
    // LF, so a line converts alone exactly as it does inside the whole text.
    std::optional<std::string> decoded = Cp932ToUtf8(line);
    if (!decoded) {
        throw EUnknownEncoding(name);
    }
    line = std::move(*decoded);
}

TTableInput::TTableInput(const std::optional<std::string>& path, int stdinFd, TDelimiterKind kind,
                         TCsvQuotes quotes)
    : FKind(kind), FQuoteReading(quotes) {
    FIsStdin = !path || *path == "-";
    struct stat info {};
    if (FIsStdin) {
        FName = kStdinName;
        FFd = stdinFd;
        if (::fstat(FFd, &info) != 0) {
            throw EInputError(FName + " を読み込めません (" + ErrnoText(errno) + ")");
        }
    } else {
        FName = *path;
        FOwned.Reset(::open(path->c_str(), O_RDONLY | O_CLOEXEC));
        FFd = FOwned.Get();
        if (FFd < 0 || ::fstat(FFd, &info) != 0) {
            throw EFOpenError(FName);
        }
    }
    if (S_ISDIR(info.st_mode)) {
        if (FIsStdin) {
            throw EInputError(FName + " を読み込めません (" + ErrnoText(EISDIR) + ")");
        }
        throw EFOpenError(FName, EISDIR);
    }
    // A regular file is read twice from where it starts; anything else only once.
    if (S_ISREG(info.st_mode)) {
        const off_t start = ::lseek(FFd, 0, SEEK_CUR);
        if (start >= 0) {
            FStart = start;
            FRewindable = true;
        }
    }
}

TTableInput::~TTableInput() = default;

void TTableInput::ReadFailed() const {
    if (!FIsStdin) {
        throw EFOpenError(FName);
    }
    throw EInputError(FName + " を読み込めません (" + ErrnoText(errno) + ")");
}

void TTableInput::ReadLines(const std::function<void(std::string& line)>& line) {
    int fd = FFd;
    bool spool = false;
    if (FRewindable) {
        if (::lseek(FFd, FStart, SEEK_SET) < 0) {
            ReadFailed();
        }
    } else if (FSpool.Valid()) {
        fd = FSpool.Get();
        if (::lseek(fd, 0, SEEK_SET) < 0) {
            throw EInputError(FName + " の一時ファイルを読み込めません (" + ErrnoText(errno) + ")");
        }
    } else {
        // The first reading of a pipe or terminal keeps a copy for the second. The file is
        // created exclusively with owner-only access and unlinked at once.
        std::string pattern = GetTempDir() + "quillet-input-XXXXXX";
        FSpool.Reset(::mkostemp(pattern.data(), O_CLOEXEC));
        if (!FSpool.Valid()) {
            throw EFCreateError(pattern);
        }
        ::unlink(pattern.c_str());
        spool = true;
    }
    // The spool keeps the text as the reader gives it (a UTF-16 input decoded, nothing past the
    // end of the text), and is read again as it is.
    const bool decode = fd != FSpool.Get();
    TTextReader reader;
    TLineCutter cutter;
    std::string text;
    const auto pass = [&](TTextReader::TState state) {
        if (state == TTextReader::TState::tsRefused) {
            throw EUnknownEncoding(FName);
        }
        cutter.Feed(text, line);
        if (spool && !WriteAllBytes(FSpool.Get(), text)) {
            throw EInputError(FName + " を一時ファイルに書き込めません (" + ErrnoText(errno) + ")");
        }
        text.clear();
        return state;
    };
    std::vector<char> buffer(kReadSize);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ReadFailed();
        }
        const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
        if (!decode) {
            text.assign(bytes);
        }
        if (pass(decode ? reader.Feed(bytes, text) : TTextReader::TState::tsMore) ==
            TTextReader::TState::tsEnded) {
            break;  // a zero byte ends the text: nothing after it is read
        }
    }
    if (decode) {
        pass(reader.Finish(text));
    }
    cutter.Finish(line);
}

TInputShape TTableInput::Analyse() {
    TInputShape shape;
    bool utf8 = true;
    // Separators, quotes and the trimmed bytes are never a trail byte of Shift_JIS, so the
    // shape of the undecoded text is the shape of the decoded one.
    TRecordReader reader(FKind, FQuoteReading);
    const auto count = [&] {
        ++shape.Rows;
        shape.MaxFields = std::max(shape.MaxFields, static_cast<int>(reader.Fields().size()));
    };
    ReadLines([&](std::string& line) {
        utf8 = utf8 && IsValidUtf8(line);
        if (reader.Line(line)) {
            count();
        }
    });
    if (reader.Finish()) {
        count();
    }
    FQuotes = reader.Findings();
    if (!utf8) {
        shape.Encoding = TInputEncoding::ieShiftJis;
        ReadLines([&](std::string& line) { DecodeInputLine(shape.Encoding, line, FName); });
    }
    return shape;
}

void TTableInput::VisitRows(const TInputShape& shape,
                            const std::function<void(std::span<const std::string_view>)>& row) {
    std::vector<std::string_view> fields;
    fields.reserve(static_cast<std::size_t>(shape.MaxFields));
    TRecordReader reader(FKind, FQuoteReading);
    const auto visit = [&] {
        const std::span<const std::string_view> read = reader.Fields();
        if (static_cast<int>(read.size()) > shape.MaxFields) {
            throw EInputError(FName + " が読み込みの途中で変わりました");
        }
        fields.assign(read.begin(), read.end());
        fields.resize(static_cast<std::size_t>(shape.MaxFields));
        row(fields);
    };
    ReadLines([&](std::string& line) {
        DecodeInputLine(shape.Encoding, line, FName);
        if (reader.Line(line)) {
            visit();
        }
    });
    if (reader.Finish()) {
        visit();
    }
}

bool ConvertTableInput(TTableInput& input, int theadRows, const TOutputPreferences& preferences,
                       TStream& stream, std::size_t& replaced) {
    TInputShape shape = input.Analyse();
    // A text without rows loads as the window's empty table: one row of one empty cell.
    const bool empty = shape.Rows == 0;
    shape.MaxFields = std::max(shape.MaxFields, 1);
    const auto columns = static_cast<std::size_t>(shape.MaxFields);

    TTableCell bodyCell;
    TTableCell headCell;
    headCell.Th = true;
    headCell.EditAttributes().push_back("scope=col");
    const std::vector<TTableCell*> bodyCells(columns, &bodyCell);
    const std::vector<TTableCell*> headCells(columns, &headCell);

    TMarkupStreamWriter writer(preferences, stream);
    long long rowIndex = 0;
    const auto write = [&](std::span<const std::string_view> fields) {
        const bool head = rowIndex++ < theadRows;
        writer.Row({static_cast<int>(std::min<long long>(rowIndex, INT_MAX)),
                    head ? TRowKind::rkThead : TRowKind::rkTbody,
                    {},
                    false,
                    fields,
                    head ? headCells : bodyCells,
                    false});
    };
    if (empty) {
        const std::string_view none[1] = {};
        write(none);
    } else {
        input.VisitRows(shape, write);
    }
    const bool written = writer.Finish();
    replaced = writer.Replaced();
    return written;
}
