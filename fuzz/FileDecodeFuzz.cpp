// Arbitrary file bytes through the decoder: it must not crash, and every line it yields is
// valid UTF-8 without line ends or zero bytes, or it refuses the file as text of neither kind.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "CodePage.h"
#include "TableFiles.h"
#include "Utf.h"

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
    return 0;
}
