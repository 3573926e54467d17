// Arbitrary bytes through the streaming converter, with options taken from the first byte:
// either exit 0 with markup that is valid UTF-8, holds only characters XML allows and has
// balanced tags, and equals what the window saves when the table fits the window; or exit 1
// with a message and nothing written.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Converter.h"
#include "Errors.h"
#include "MarkupOutput.h"
#include "RowRoles.h"
#include "Stream.h"
#include "TableDocument.h"
#include "TableFiles.h"
#include "TableInput.h"
#include "Utf.h"
#include "XmlName.h"

namespace {

int MemoryFile(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("fuzz", 0);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size) ||
        ::lseek(fd, 0, SEEK_SET) != 0) {
        std::abort();
    }
    return fd;
}

std::string Contents(int fd) {
    std::string bytes;
    char buffer[65536];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// Valid UTF-8 of characters XML allows, with start and end tags that pair up.
bool IsWellFormed(std::string_view markup) {
    if (!IsValidUtf8(markup)) {
        return false;
    }
    const std::u16string text = Utf8ToUtf16(markup);
    for (std::size_t i = 0; i < text.size();) {
        if (!IsXmlChar(NextUtf16CodePoint(text, i))) {
            return false;
        }
    }
    std::vector<std::string_view> open;
    for (std::size_t at = markup.find('<'); at != std::string_view::npos;
         at = markup.find('<', at + 1)) {
        const std::size_t close = markup.find('>', at);
        if (close == std::string_view::npos) {
            return false;
        }
        std::string_view tag = markup.substr(at + 1, close - at - 1);
        const bool end = tag.starts_with('/');
        tag = tag.substr(end ? 1 : 0, tag.find(' '));
        if (end) {
            if (open.empty() || open.back() != tag) {
                return false;
            }
            open.pop_back();
        } else {
            open.push_back(tag);
        }
    }
    return open.empty();
}

// What saving from the window writes for the same input, or nothing when it does not fit.
// Throws EUnknownEncoding when the window refuses the input as text.
std::optional<std::string> WindowSave(std::string_view input, TDelimiterKind kind, int theadRows,
                                      const TOutputPreferences& preferences) {
    static TTableDocument table;
    try {
        table.LoadTableText(DecodeTableFile(input, "in"), kind);
    } catch (const ETableTooLarge&) {
        return std::nullopt;
    }
    const int rows = std::min(theadRows, table.Grid().RowCount() - 1);
    if (rows > 0) {
        table.ApplyTheadRule(1, rows, true);
        table.ApplyRowKind(1, rows, TRowKind::rkThead);
    }
    TMemoryStream stream;
    TMarkupWriter().WriteMarkupTree(table, preferences, stream);
    return stream.Data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t options = data[0];
    const char* const kinds[] = {"comma", "tab", "space"};
    const int kindIndex = (options & 3) % 3;
    const int theadRows = (options >> 2) & 3;
    std::vector<std::string> args = {"--delimiter", kinds[kindIndex], "--thead",
                                     std::to_string(theadRows)};
    TOutputPreferences preferences;
    preferences.BasicTable = (options & 0x10) != 0;
    preferences.EmptyCells = (options & 0x20) ? "" : " ";
    preferences.IndentChar = (options & 0x40) ? 9 : 13;
    preferences.IndentWidth = (options & 0x80) ? 2 : 1;

    const int in = MemoryFile(data + 1, size - 1);
    const int out = MemoryFile(nullptr, 0);
    std::ostringstream err;
    const int code = RunConverter(args, in, out, err, preferences);
    const std::string markup = Contents(out);
    ::close(in);
    ::close(out);
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool refusedAsText =
        err.str().find(EUnknownEncoding(kStdinName).what()) != std::string::npos;
    std::optional<std::string> saved;
    try {
        saved = WindowSave(input, static_cast<TDelimiterKind>(kindIndex), theadRows, preferences);
    } catch (const EUnknownEncoding&) {
        // Text the window refuses is refused alike, with the same words, and only such text.
        if (code != 1 || !refusedAsText || !markup.empty()) {
            std::abort();
        }
        return 0;
    }
    if (code == 1) {
        if (err.str().empty() || !markup.empty() || refusedAsText) {
            std::abort();
        }
        return 0;
    }
    if (code != 0 || !IsWellFormed(markup)) {
        std::abort();
    }
    if (saved && *saved != markup) {
        std::abort();
    }
    return 0;
}
