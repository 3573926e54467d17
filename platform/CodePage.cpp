#include "CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "Utf.h"

namespace {

// Owns an iconv descriptor.
class TIconv {
public:
    TIconv(const char* to, const char* from) : FHandle(iconv_open(to, from)) {}
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    ~TIconv() {
        if (Valid()) {
            iconv_close(FHandle);
        }
    }
    bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return FHandle; }

private:
    iconv_t FHandle;
};

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view bytes) {
    TIconv converter("UTF-8", "CP932");
    if (!converter.Valid()) {
        return std::nullopt;
    }
    std::string out(bytes.size() * 3 / 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t done = 0;
    while (inLeft > 0) {
        char* outPtr = out.data() + done;
        std::size_t outLeft = out.size() - done;
        const std::size_t result = iconv(converter.Get(), &in, &inLeft, &outPtr, &outLeft);
        done = out.size() - outLeft;
        if (result != static_cast<std::size_t>(-1)) {
            break;
        }
        if (errno != E2BIG) {
            return std::nullopt;  // an invalid or incomplete sequence
        }
        out.resize(out.size() * 2);
    }
    out.resize(done);
    return out;
}

namespace {

// UTF-16 of the given byte order, with unpaired surrogates as U+FFFD; nullopt for an odd count
// of bytes. The text ends at the first U+0000, as a zero byte ends text of the other encodings.
std::optional<std::string> Utf16ToText(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto first = static_cast<std::uint8_t>(bytes[i]);
        const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
        const auto unit =
            static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
        if (unit == 0) {
            break;
        }
        units.push_back(unit);
    }
    return Utf16ToUtf8(units);
}

// Text saved as UTF-16 without a byte-order mark: zero bytes at one parity of position in at
// least half of the first units (each ASCII or Latin character has one), hardly any at the
// other. A zero byte that ends ordinary text, or a tail of zero bytes, does not look like this.
bool LooksLikeUtf16(std::string_view bytes) {
    const std::size_t units = std::min<std::size_t>(bytes.size(), 512) / 2;
    std::size_t zeros[2] = {0, 0};
    for (std::size_t i = 0; i < units * 2; ++i) {
        zeros[i % 2] += bytes[i] == '\0' ? 1 : 0;
    }
    const auto oneSided = [&](std::size_t many, std::size_t few) {
        return many >= 2 && many * 2 >= units && few * 4 < units;
    };
    return units > 0 && (oneSided(zeros[0], zeros[1]) || oneSided(zeros[1], zeros[0]));
}

}  // namespace

std::optional<std::string> DecodeFileText(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) {
        return Utf16ToText(bytes.substr(2), false);
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return Utf16ToText(bytes.substr(2), true);
    }
    if (LooksLikeUtf16(bytes)) {
        return std::nullopt;
    }
    bytes = bytes.substr(0, bytes.find('\0'));
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.starts_with(kBom)) {
        bytes.remove_prefix(kBom.size());
    }
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return Cp932ToUtf8(bytes);
}
