// Arbitrary file bytes through the decoder: it must not crash, and every line it yields is
// valid UTF-8 without line ends or zero bytes, or it refuses the file as text of neither kind.
// The same bytes read as a stream in pieces (of a size the first byte gives) make the same text.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "CodePage.h"
#include "TableFiles.h"
#include "Utf.h"

namespace {

std::optional<std::string> DecodeInPieces(std::string_view bytes, std::size_t piece) {
    TTextReader reader;
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        if (reader.Feed(bytes.substr(at, piece), text) == TTextReader::TState::tsRefused) {
            return std::nullopt;
        }
    }
    if (reader.Finish(text) == TTextReader::TState::tsRefused) {
        return std::nullopt;
    }
    return IsValidUtf8(text) ? std::optional(text) : Cp932ToUtf8(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        for (const std::string& line : DecodeTableFile(bytes, "fuzz.csv")) {
            if (!IsValidUtf8(line) ||
                line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
                std::abort();
            }
        }
    } catch (const EUnknownEncoding&) {
    }
    if (size > 0 &&
        DecodeInPieces(bytes.substr(1), data[0] % 64 + 1) != DecodeFileText(bytes.substr(1))) {
        std::abort();
    }
    return 0;
}
