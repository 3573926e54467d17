#include "TableInput.h"

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "CodePage.h"
#include "FileErrors.h"
#include "Files.h"
#include "HeaderCells.h"
#include "HeaderIds.h"
#include "MarkupStream.h"
#include "TableFiles.h"
#include "TempFiles.h"
#include "Utf.h"

namespace {

constexpr std::size_t kReadSize = 64 * 1024;

std::string ErrnoText(int error) {
    return FileErrorCause(error, true);
}

// Whether at lies in region (or at its end, with end), whatever object at points into.
bool Within(const char* at, std::string_view region, bool end = false) {
    const std::less_equal<const char*> notAfter;
    return notAfter(region.data(), at) &&
           (end ? notAfter(at, region.data() + region.size())
                : std::less<const char*>()(at, region.data() + region.size()));
}

// Sends the lines of a text to a record reader, and each record longer than a bound, in parts
// as they come, to a record stream instead: the one reads what is short enough to hold, the
// other what is not. ended() is called after each record the stream read.
class TRecordRouter {
public:
    TRecordRouter(TRecordReader& reader, TRecordStream& stream, std::size_t longRecord)
        : FReader(reader), FStream(stream), FLongRecord(longRecord) {}

    // Whether line, a whole line, goes to the stream: it goes on with a record the stream is
    // reading, or makes the record the reader holds open too long to hold.
    template <typename Ended>
    bool Line(std::span<const char> line, Ended&& ended) {
        if (!FStreaming) {
            const std::size_t open = FReader.OpenBytes();
            if (open == 0 || open + line.size() <= FLongRecord) {
                return false;
            }
            Start();
        }
        FStream.Feed(std::string_view(line.data(), line.size()));
        EndLine(ended);
        return true;
    }
    // Bytes of a line too long to hold, the last of them with last.
    template <typename Ended>
    void Part(std::span<const char> bytes, bool last, Ended&& ended) {
        if (!FStreaming) {
            Start();
        }
        FStream.Feed(std::string_view(bytes.data(), bytes.size()));
        if (last) {
            EndLine(ended);
        }
    }
    // At the end of the text.
    template <typename Ended>
    void Finish(Ended&& ended) {
        if (FStreaming) {
            FStreaming = false;
            FStream.Finish();
            Done(ended);
        }
    }

private:
    void Start() {
        FStreaming = true;
        if (FReader.OpenBytes() > 0) {
            FStream.BeginGathered(FReader.TakeOpenRecord());
        } else {
            FStream.Begin();
        }
    }
    template <typename Ended>
    void EndLine(Ended&& ended) {
        if (FStream.LineEnd()) {
            FStreaming = false;
            Done(ended);
        }
    }
    template <typename Ended>
    void Done(Ended&& ended) {
        if (FStream.Started()) {
            FReader.StreamedRecord(FStream.FieldCount(), FStream.Notes());
            ended();
        }
    }

    TRecordReader& FReader;
    TRecordStream& FStream;
    std::size_t FLongRecord;
    bool FStreaming = false;
};

// A record stream's fields when only their count matters.
class TUncountedFields final : public TFieldSink {
public:
    void Text(std::string_view) override {}
    void FieldEnd() override {}
    void RecordEnd() override {}
};

// Decodes a line of Shift_JIS that comes in parts, each cut after a whole character, so that
// the parts decode to what the whole line does (the code page keeps no state between
// characters).
class TCp932Parts {
public:
    explicit TCp932Parts(const std::string& name) : FName(name) {}

    // The UTF-8 of what bytes finish; last: the line ends with them.
    std::string_view Decode(std::span<const char> bytes, bool last) {
        FHeld.append(bytes.data(), bytes.size());
        std::size_t whole = 0;
        while (whole < FHeld.size()) {
            const auto lead = static_cast<unsigned char>(FHeld[whole]);
            const std::size_t length =
                (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
            if (whole + length > FHeld.size()) {
                break;
            }
            whole += length;
        }
        if (last) {
            whole = FHeld.size();
        }
        FDecoded.assign(FHeld, 0, whole);
        FHeld.erase(0, whole);
        DecodeInputLine(TInputEncoding::ieShiftJis, FDecoded, FName);
        return FDecoded;
    }

private:
    const std::string& FName;
    std::string FHeld;
    std::string FDecoded;
};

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
            FRegular = true;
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

TMappedFile* TTableInput::MappedText() {
    struct stat info {};
    if (!FRegular || ::fstat(FFd, &info) != 0 || info.st_size <= FStart ||
        static_cast<unsigned long long>(info.st_size - FStart) > SIZE_MAX) {
        // A file of nothing, or one that says so and has more (as some system files do), is
        // read by read().
        FMapping.reset();
        FMapTried = true;
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(info.st_size - FStart);
    if (FMapping && FMapping->Bytes().size() != size) {
        // The file has become longer or shorter since it was mapped: it is read as it is now,
        // and what changed is found as it was before the file was mapped.
        FMapping.reset();
    }
    if (!FMapTried) {
        FMapTried = true;
        auto mapping = std::make_unique<TMappedFile>(FFd, FStart, size);
        if (mapping->Valid()) {
            FMapping = std::move(mapping);
        }
    }
    if (FMapping) {
        FMapping->Rewind();
    }
    return FMapping.get();
}

void TTableInput::MappingFailed() const {
    struct stat info {};
    if (::fstat(FFd, &info) == 0 && FMapping &&
        static_cast<unsigned long long>(info.st_size - FStart) == FMapping->Bytes().size()) {
        errno = EIO;
        ReadFailed();
    }
    throw EInputError(FName + " が読み込みの途中で変わりました");
}

template <typename Line, typename Part>
void TTableInput::ReadLines(Line&& line, Part&& part, bool ownBytes, std::size_t longLine) {
    // The text reaches the cutter cut at its zero byte.
    TLineCutter cutter(true, longLine);
    // Every line is handed over with kTextReadAhead bytes after it that may be read: a line
    // that lies in the piece of text being cut is followed by the rest of what may be read
    // after it; a line cut by the end of a piece, or that ends too near the end of what may be
    // read, is copied to a buffer with that room.
    std::string_view piece;
    const char* readable = nullptr;
    std::string joined;
    // Whether all text before the end of the last piece cut is well-formed UTF-8: then so is
    // every line that ended in it.
    bool wellFormed = true;
    const auto handOver = [&](std::span<char> cut) {
        if (Within(cut.data(), piece) &&
            static_cast<std::size_t>(readable - cut.data()) >= cut.size() + kTextReadAhead) {
            line(cut, wellFormed);
            return;
        }
        joined.assign(cut.data(), cut.size());
        joined.append(kTextReadAhead, '\0');
        line(std::span<char>(joined.data(), cut.size()), wellFormed);
    };
    wellFormed = ReadText(
        [&](std::span<char> text, const char* end, bool valid) {
            piece = std::string_view(text.data(), text.size());
            readable = end;
            wellFormed = valid;
            cutter.FeedInPlace(text, handOver, part);
        },
        ownBytes);
    cutter.FinishInPlace(handOver, part);
}

bool TTableInput::ReadText(
    const std::function<void(std::span<char> text, const char* readable, bool utf8)>& piece,
    bool ownBytes) {
    int fd = FFd;
    bool spool = false;
    TMappedFile* const mapped = FRewindable ? MappedText() : nullptr;
    if (mapped) {
        // Read from the mapping below.
    } else if (FRewindable) {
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
    std::string text;
    TUtf8Check utf8;
    bool wellFormed = true;
    // Hands over a piece of the text that has room for kTextReadAhead bytes after it (in the
    // mapping, the rest of the file).
    const auto cut = [&](std::span<char> text) {
        const std::string_view bytes(text.data(), text.size());
        const bool inMapping =
            mapped &&
            Within(text.data(), std::string_view(mapped->Bytes().data(), mapped->Bytes().size()));
        // Kept before the lines are cut: a reader of the lines may change them in place.
        if (spool && !WriteAllBytes(FSpool.Get(), bytes)) {
            throw EInputError(FName + " を一時ファイルに書き込めません (" + ErrnoText(errno) + ")");
        }
        if (wellFormed) {
            utf8.Feed(bytes);
            wellFormed = utf8.Valid();
        }
        if (inMapping) {
            piece(text, mapped->Bytes().data() + mapped->Bytes().size(), wellFormed);
            return;
        }
        std::memset(text.data() + text.size(), 0, kTextReadAhead);
        piece(text, text.data() + text.size() + kTextReadAhead, wellFormed);
    };
    const auto pass = [&](TTextReader::TState state) {
        if (state == TTextReader::TState::tsRefused) {
            throw EUnknownEncoding(FName);
        }
        const std::size_t size = text.size();
        text.append(kTextReadAhead, '\0');
        cut(std::span<char>(text.data(), size));
        text.clear();
        return state;
    };
    // Lines that are written out are checked and read in a copy of the mapped bytes of this
    // process's own: a byte changed in the file meanwhile must not reach the output unchecked.
    const bool copy = !mapped || ownBytes;
    std::vector<char> buffer(copy ? kReadSize + kTextReadAhead : 0);
    std::span<char> unread = mapped ? mapped->Bytes() : std::span<char>();
    for (;;) {
        std::span<char> bytes;
        if (mapped) {
            mapped->Passed(unread.data());
            if (unread.empty()) {
                break;
            }
            bytes = unread.first(std::min(kReadSize, unread.size()));
            unread = unread.subspan(bytes.size());
            if (copy) {
                std::memcpy(buffer.data(), bytes.data(), bytes.size());
                bytes = std::span<char>(buffer.data(), bytes.size());
            }
        } else {
            const ssize_t n = ::read(fd, buffer.data(), kReadSize);
            if (n == 0) {
                break;
            }
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                ReadFailed();
            }
            bytes = std::span<char>(buffer.data(), static_cast<std::size_t>(n));
        }
        // Every byte of a mapped piece is looked at (copied, looked for a zero byte, or
        // decoded) before any of its lines is handed over, so that bytes lost to a file cut
        // short are never taken for text.
        const auto lost = [&] {
            if (mapped && mapped->Faulted()) {
                MappingFailed();
            }
        };
        if (!decode || reader.PassesBytes()) {
            // Bytes that are text as they are (the spool's, or past the start of a text that is
            // not UTF-16) are cut where they were read; a zero byte ends the text, and nothing
            // after it is read.
            const void* zero = decode ? std::memchr(bytes.data(), 0, bytes.size()) : nullptr;
            lost();
            if (zero) {
                FZeroByte = true;
                bytes = bytes.first(static_cast<std::size_t>(static_cast<const char*>(zero) -
                                                             bytes.data()));
            }
            cut(bytes);
            if (zero) {
                break;
            }
            continue;
        }
        const TTextReader::TState state =
            reader.Feed(std::string_view(bytes.data(), bytes.size()), text);
        lost();
        if (pass(state) == TTextReader::TState::tsEnded) {
            break;  // a zero byte ends the text: nothing after it is read
        }
    }
    if (mapped && mapped->Faulted()) {
        MappingFailed();
    }
    if (decode) {
        pass(reader.Finish(text));
        FZeroByte = FZeroByte || reader.EndedAtZero();
    }
    return wellFormed && utf8.Complete();
}

TInputShape TTableInput::Analyse() {
    TInputShape shape;
    bool utf8 = true;
    // Separators, quotes and the trimmed bytes are never a trail byte of Shift_JIS, so the
    // shape of the undecoded text is the shape of the decoded one. Only the count of fields
    // is needed here, which leaves the lines as they are.
    TRecordReader reader(FKind, FQuoteReading, TRecordUse::ruCount);
    // Records too long to hold are counted as they stream by.
    TUncountedFields uncounted;
    TRecordStream stream(FKind, FQuoteReading, uncounted);
    TRecordRouter router(reader, stream, FLongRecord);
    std::size_t maxFields = 0;
    const auto count = [&] {
        ++shape.Rows;
        maxFields = std::max(maxFields, reader.FieldCount());
    };
    if (FKind != TDelimiterKind::dkSpace && FQuoteReading == TCsvQuotes::cqClassic) {
        // Line ends are ASCII: the text is well-formed UTF-8 exactly when each line is.
        TLineFieldCounter counter(SeparatorOf(FKind), FLongRecord);
        const auto plain = [&](std::size_t fields, bool openAtEnd) {
            reader.PlainLine(fields, openAtEnd);
            count();
        };
        const auto other = [&](std::span<char> line) {
            if (reader.Line(line)) {
                count();
            }
        };
        const auto part = [&](std::span<char> bytes, bool last) {
            router.Part(bytes, last, count);
        };
        utf8 = ReadText([&](std::span<char> text, const char*,
                            bool) { counter.Feed(text, plain, other, part); },
                        false);
        counter.Finish(other, part);
    } else {
        TUtf8Check partsUtf8;
        ReadLines(
            [&](std::span<char> line, bool wellFormed) {
                utf8 =
                    utf8 && (wellFormed || IsValidUtf8(std::string_view(line.data(), line.size())));
                if (!router.Line(line, count) && reader.Line(line)) {
                    count();
                }
            },
            [&](std::span<char> bytes, bool last) {
                partsUtf8.Feed(std::string_view(bytes.data(), bytes.size()));
                if (last) {
                    utf8 = utf8 && partsUtf8.Complete();
                    partsUtf8 = TUtf8Check();
                }
                router.Part(bytes, last, count);
            },
            false, FLongRecord);
    }
    router.Finish(count);
    if (reader.Finish()) {
        count();
    }
    shape.MaxFields = static_cast<int>(std::min<std::size_t>(maxFields, INT_MAX));
    FQuotes = reader.Findings();
    if (FZeroByte) {
        // Text cut at a zero byte is rare: its lines are counted in a pass of their own, which
        // ends where the text does.
        long long ends = 0;
        bool pendingCr = false;
        ReadText(
            [&](std::span<char> text, const char*, bool) {
                ends += CountLineEnds(std::string_view(text.data(), text.size()), pendingCr);
            },
            false);
        FQuotes.ZeroByteLine = ends + 1;
    }
    if (!utf8) {
        shape.Encoding = TInputEncoding::ieShiftJis;
        std::string decoded;
        TCp932Parts parts(FName);
        ReadLines(
            [&](std::span<char> line, bool) {
                decoded.assign(line.data(), line.size());
                DecodeInputLine(shape.Encoding, decoded, FName);
            },
            [&](std::span<char> bytes, bool last) { parts.Decode(bytes, last); }, false,
            FLongRecord);
    }
    return shape;
}

void TTableInput::VisitRows(
    const TInputShape& shape,
    const std::function<void(std::span<const std::string_view>, bool checked)>& row,
    const std::function<bool(std::span<char> line)>& classicLine, TFieldSink* pieces) {
    const bool classic = classicLine && FKind != TDelimiterKind::dkSpace &&
                         FQuoteReading == TCsvQuotes::cqClassic;
    TRecordReader reader(FKind, FQuoteReading);
    TUncountedFields none;
    TRecordStream stream(FKind, FQuoteReading, pieces ? *pieces : none);
    const std::size_t longRecord = pieces ? FLongRecord : std::size_t(-1);
    TRecordRouter router(reader, stream, longRecord);
    const auto streamed = [] {};
    TCp932Parts parts(FName);
    // The first pass found every line well-formed UTF-8, and each comes with room to read past
    // it: fields that lie in their line (all but those of a record over several lines) are
    // handed on as checked texts.
    const bool utf8 = shape.Encoding == TInputEncoding::ieUtf8;
    bool lineChecked = false;
    const auto visit = [&](std::span<const char> line) {
        const std::span<const std::string_view> read = reader.Fields();
        if (static_cast<int>(read.size()) > shape.MaxFields) {
            throw EInputError(FName + " が読み込みの途中で変わりました");
        }
        const std::string_view whole(line.data(), line.size());
        const bool inLine =
            read.empty() || (Within(read.front().data(), whole) &&
                             Within(read.back().data() + read.back().size(), whole, true));
        row(read, lineChecked && inLine);
    };
    std::string decoded;
    ReadLines(
        [&](std::span<char> line, bool wellFormed) {
            if (!utf8) {
                decoded.assign(line.data(), line.size());
                DecodeInputLine(shape.Encoding, decoded, FName);
                line = decoded;
            }
            if (router.Line(line, streamed)) {
                return;
            }
            // The line is checked again, before the splitting moves its bytes: a file rewritten
            // since the first pass must not slip bytes that are no UTF-8 into the output
            // unreplaced.
            lineChecked =
                utf8 && (wellFormed || IsValidUtf8(std::string_view(line.data(), line.size())));
            if (classic && lineChecked) {
                // Read the classic way a line is a row of its own, whatever came before it.
                const std::string_view whole(line.data(), line.size());
                const std::string_view trimmed = TrimLine(whole, FKind);
                if (trimmed.empty() ||
                    classicLine(line.subspan(
                        static_cast<std::size_t>(trimmed.data() - whole.data()), trimmed.size()))) {
                    return;
                }
            }
            if (reader.Line(line)) {
                visit(line);
            }
        },
        [&](std::span<char> bytes, bool last) {
            if (utf8) {
                router.Part(bytes, last, streamed);
                return;
            }
            const std::string_view text = parts.Decode(bytes, last);
            router.Part(std::span<const char>(text.data(), text.size()), last, streamed);
        },
        true, longRecord);
    router.Finish(streamed);
    if (reader.Finish()) {
        visit({});
    }
}

namespace {

// headers/id for a table of plain texts whose head has two rows or more: each head cell gets
// its id, and each body cell the ids of the head cells above it that are not blank, from the
// top down, the order in which a screen reader says them and 読み上げ shows them.
class TPlainHeaderIds {
public:
    // emptyCells: what an empty cell shows, which decides whether it is blank.
    TPlainHeaderIds(std::size_t columns, std::string_view emptyCells)
        : FEmptyCells(emptyCells),
          FHead(columns),
          FBody(columns),
          FHeadRecords(columns),
          FBodyRecords(columns),
          FHeaders(columns) {
        for (std::size_t x = 0; x < columns; ++x) {
            FHead[x].Th = true;
            FHeadRecords[x] = &FHead[x];
            FBodyRecords[x] = &FBody[x];
        }
    }

    // The records of head row gridRow, whose texts are given padded to the table's width.
    std::span<TTableCell* const> HeadRow(int gridRow, std::span<const std::string_view> texts) {
        for (std::size_t x = 0; x < FHead.size(); ++x) {
            const std::string id = HeaderCellId(1, gridRow, static_cast<int>(x) + 1);
            FHead[x].SetAttributes({"scope=col", "id=" + id});
            if (!IsBlankText(texts[x].empty() ? FEmptyCells : texts[x])) {
                FHeaders[x] = FHeaders[x].empty() ? id : FHeaders[x] + " " + id;
            }
        }
        return FHeadRecords;
    }

    // The records of the body rows, once the head is over.
    std::span<TTableCell* const> BodyRow() {
        for (std::size_t x = 0; x < FBody.size(); ++x) {
            if (!FHeaders[x].empty()) {
                FBody[x].SetAttributes({"headers=" + FHeaders[x]});
            }
        }
        return FBodyRecords;
    }

private:
    std::string_view FEmptyCells;
    std::vector<TTableCell> FHead;
    std::vector<TTableCell> FBody;
    std::vector<TTableCell*> FHeadRecords;
    std::vector<TTableCell*> FBodyRecords;
    std::vector<std::string> FHeaders;  // by column: the headers of the body cells below
};

// The rows of records too long to hold, written as their fields' pieces come: the first
// theadRows rows of the table head rows, the others body rows.
class TPieceRows final : public TFieldSink {
public:
    TPieceRows(TMarkupStreamWriter& writer, long long& rowIndex, int theadRows,
               const TTableCell& headCell, std::size_t columns, const std::string& name)
        : FWriter(writer),
          FRowIndex(rowIndex),
          FTheadRows(theadRows),
          FHeadCell(headCell),
          FColumns(columns),
          FName(name) {}

    void Text(std::string_view piece) override {
        BeginRow();
        FWriter.PieceText(piece);
    }
    void FieldEnd() override {
        BeginRow();
        if (++FFields > FColumns) {
            throw EInputError(FName + " が読み込みの途中で変わりました");
        }
        FWriter.EndPieceCell();
    }
    void RecordEnd() override {
        FWriter.EndPieceRow(FColumns);
        FInRow = false;
    }

private:
    void BeginRow() {
        if (FInRow) {
            return;
        }
        FInRow = true;
        FFields = 0;
        const bool head = ++FRowIndex <= FTheadRows;
        FWriter.BeginPieceRow(head ? TRowKind::rkThead : TRowKind::rkTbody,
                              head ? FHeadCell : FBodyCell);
    }

    TMarkupStreamWriter& FWriter;
    long long& FRowIndex;
    int FTheadRows;
    const TTableCell& FHeadCell;
    const TTableCell FBodyCell{};
    std::size_t FColumns;
    const std::string& FName;
    bool FInRow = false;
    std::size_t FFields = 0;
};

}  // namespace

bool ConvertTableInput(TTableInput& input, int theadRows, const TOutputPreferences& preferences,
                       TStream& stream, std::size_t& replaced, std::vector<TFinding>* findings) {
    TInputShape shape = input.Analyse();
    // A text without rows loads as the window's empty table: one row of one empty cell.
    const bool empty = shape.Rows == 0;
    shape.MaxFields = std::max(shape.MaxFields, 1);
    const auto columns = static_cast<std::size_t>(shape.MaxFields);

    TTableCell headCell;
    headCell.Th = true;
    headCell.EditAttributes().push_back("scope=col");
    std::optional<TPlainHeaderIds> ids;
    if (preferences.HeadersIds && std::min<long long>(theadRows, std::max(shape.Rows, 1LL)) >= 2) {
        ids.emplace(columns, preferences.EmptyCells);
    }
    std::optional<TPlainTableCheck> check;
    if (findings) {
        check.emplace(theadRows, columns, preferences);
    }

    TMarkupStreamWriter writer(preferences, stream);
    long long rowIndex = 0;
    std::vector<std::string_view> padded;
    const auto write = [&](std::span<const std::string_view> fields, bool checked) {
        ++rowIndex;
        if (check) {
            check->Row(fields);
        }
        if (rowIndex > theadRows) {
            if (ids && rowIndex == theadRows + 1) {
                writer.SetPlainCells(ids->BodyRow());
            }
            writer.PlainRow(TRowKind::rkTbody, fields, columns, checked);
            return;
        }
        if (!ids) {
            // Head cells all alike: written as they come, padded as they are written, with
            // nothing laid out as wide as the table.
            writer.BeginPieceRow(TRowKind::rkThead, headCell);
            for (const std::string_view field : fields) {
                writer.PieceText(field);
                writer.EndPieceCell();
            }
            writer.EndPieceRow(columns);
            return;
        }
        const int gridRow = static_cast<int>(rowIndex);
        padded.assign(fields.begin(), fields.end());
        padded.resize(columns);
        writer.Row({gridRow,
                    TRowKind::rkThead,
                    {},
                    false,
                    padded,
                    ids->HeadRow(gridRow, padded),
                    false,
                    checked});
    };
    if (empty) {
        const std::string_view none[1] = {};
        write(none, false);
    } else {
        const char separator = SeparatorOf(input.Kind());
        // The check and headers/id need every row's texts: with them a long record is read
        // whole.
        const bool whole = !check && !ids;
        TPieceRows pieces(writer, rowIndex, theadRows, headCell, columns, input.Name());
        input.VisitRows(
            shape, write,
            [&](std::span<char> line) {
                if (!whole || rowIndex < theadRows ||
                    !writer.DelimitedRow(TRowKind::rkTbody, line, separator, columns)) {
                    return false;
                }
                ++rowIndex;
                return true;
            },
            whole ? &pieces : nullptr);
    }
    const bool written = writer.Finish();
    replaced = writer.Replaced();
    if (findings) {
        *findings = std::move(*check).Findings();
    }
    return written;
}

std::vector<TFinding> CheckTableInput(TTableInput& input, int theadRows,
                                      const TOutputPreferences& preferences) {
    const TInputShape shape = input.Analyse();
    TPlainTableCheck check(theadRows, static_cast<std::size_t>(std::max(shape.MaxFields, 1)),
                           preferences);
    if (shape.Rows > 0) {
        input.VisitRows(shape,
                        [&](std::span<const std::string_view> fields, bool) { check.Row(fields); });
    }
    return std::move(check).Findings();
}
