/*
 * Decides, from a file's first bytes, which reader may take it, or refuses it with a message
 * naming what it is. Zip files go to the book reader. OLE compound files are identified as
 * encrypted books, old Excel books, or other Office documents by the UTF-16 stream names they
 * contain, and all three are refused. Known binary signatures and early zero bytes are refused
 * next. Only what remains reaches TableFileKind. JudgeTableFile reads up to 64 KiB of a file with
 * pread and passes it to JudgeTableBytes, marking it partial when the buffer filled.
 */
#include "TableSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "CodePage.h"
#include "FileDescriptor.h"
#include "FileErrors.h"

namespace {

// What the first bytes say a binary file is; empty for anything else.
std::string BinaryKind(std::string_view bytes) {
    struct TMagic {
        std::string_view Start;
        const char* What;
    };
    static const TMagic kMagics[] = {
        {"%PDF-", "PDF 文書"},           {"\x89PNG\r\n\x1a\n", "画像 (PNG)"},
        {"\xFF\xD8\xFF", "画像 (JPEG)"}, {"GIF87a", "画像 (GIF)"},
        {"GIF89a", "画像 (GIF)"},
    };
    for (const TMagic& magic : kMagics) {
        if (bytes.starts_with(magic.Start)) {
            return magic.What;
        }
    }
    return {};
}

// OLE directory entries hold names in UTF-16LE, so each ASCII character is followed by a zero
// byte; "Book" is searched for as "B\0o\0o\0k\0".
bool HoldsUtf16Name(std::string_view bytes, std::string_view name) {
    std::string wide;
    for (const char c : name) {
        wide += c;
        wide += '\0';
    }
    return bytes.find(wide) != std::string_view::npos;
}

}  // namespace

TTableFileKind JudgeTableBytes(const std::string& name, std::string_view bytes, bool partial) {
    const std::string file = "ファイル " + name;
    // The first signature starts a zip's first entry; the second is the end record an empty zip
    // starts with.
    if (bytes.starts_with("PK\x03\x04") || bytes.starts_with(std::string_view("PK\x05\x06", 4))) {
        return TTableFileKind::tkSheet;
    }
    if (bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        // An OLE compound file: an encrypted book keeps its package in a stream of this name.
        if (HoldsUtf16Name(bytes, "EncryptedPackage")) {
            throw ENotTableFile(
                file +
                " はパスワードで暗号化されたブックのため読み込めません。表計算ソフトで"
                "パスワードを外し、.xlsx か .ods として保存してから開いてください");
        }
        if (HoldsUtf16Name(bytes, "Workbook") || HoldsUtf16Name(bytes, "Book")) {
            throw ENotTableFile(
                file +
                " は古い Excel 形式 (.xls) のブックのため読み込めません。表計算ソフトで "
                ".xlsx か .ods として保存してから開いてください");
        }
        throw ENotTableFile(file +
                            " は古い Office 形式の文書で、表のファイルではないため読み込めません。"
                            "表計算ソフトの表なら .xlsx か .ods として保存してから開いてください");
    }
    const std::string binary = BinaryKind(bytes);
    const TTextStart start = ClassifyTextStart(bytes, true);
    const bool wide = start == TTextStart::tsUtf16Le || start == TTextStart::tsUtf16Be ||
                      start == TTextStart::tsUtf32Le || start == TTextStart::tsUtf32Be;
    // A zero byte ends a text, as it always has (nothing after it is read, zeros to the end
    // included); zeros with other bytes after them among the first bytes are no text.
    const std::string_view early = bytes.substr(0, 1024);
    const std::size_t zero = early.find('\0');
    // Two or more zeros followed by a non-zero byte are needed. For example, "a\0b\0" is refused,
    // while "a\0\0" (zeros only to the end) and "a\0b" (one zero) pass.
    const bool zeros = !wide && zero != std::string_view::npos &&
                       std::count(early.begin(), early.end(), '\0') >= 2 &&
                       early.find_first_not_of('\0', zero) != std::string_view::npos;
    // A known binary is reported by name before the zero test, so a PNG is called an image rather
    // than an unknown encoding.
    if (!binary.empty()) {
        // A kind ending in ')', such as "画像 (PNG)", gets a space before the particle that follows
        // it.
        throw ENotTableFile(file + " は" + binary + (binary.ends_with(')') ? " " : "") +
                            "で、表として読み込めません。読み込めるのは CSV などのテキスト、"
                            "HTML の表、.xlsx と .ods のブックです");
    }
    if (zeros) {
        throw EUnknownEncoding(name);
    }
    if (partial) {
        const std::size_t end = bytes.find_last_of('\n');
        // Everything after the last line feed may be cut off mid-line, so it is dropped before the
        // text is judged.
        bytes = end == std::string_view::npos ? bytes.substr(0, 0) : bytes.substr(0, end + 1);
        if (bytes.empty()) {
            // No complete line was read, so the name's extension alone decides between markup and
            // CSV.
            return HasMarkupExtension(name) ? TTableFileKind::tkMarkup : TTableFileKind::tkCsv;
        }
    }
    return TableFileKind(name, bytes);
}

TTableFileKind JudgeTableFile(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOCTTY keeps a terminal device from
    // becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        throw EFOpenError(path);
    }
    const TFileDescriptor file(fd);
    std::string head(64 * 1024, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t n =
            ::pread(file.Get(), head.data() + got, head.size() - got, static_cast<off_t>(got));
        // An interrupted read is retried; 0 (end of file) and any other error stop the loop with
        // what has been read so far.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    head.resize(got);
    // A full 64 KiB buffer means the file may go on, so the head is judged as partial.
    return JudgeTableBytes(path, head, got == 64 * 1024);
}
