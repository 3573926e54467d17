#include "MarkupDecoding.h"

#include <iconv.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AsciiText.h"
#include "CodePage.h"
#include "TagAttributeScan.h"
#include "Utf.h"

namespace {

// Where an encoding declaration is looked for.
constexpr std::size_t kDeclarationScan = 4096;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The value after the first occurrence of key (e.g. "charset") followed by "=", without
// quotes; empty when there is none.
std::string DeclaredValue(std::string_view lowerHead, std::string_view key) {
    for (std::size_t at = lowerHead.find(key); at != std::string_view::npos;
         at = lowerHead.find(key, at + 1)) {
        std::size_t i = at + key.size();
        while (i < lowerHead.size() && lowerHead[i] == ' ') {
            ++i;
        }
        if (i >= lowerHead.size() || lowerHead[i] != '=') {
            continue;
        }
        ++i;
        while (i < lowerHead.size() &&
               (lowerHead[i] == ' ' || lowerHead[i] == '"' || lowerHead[i] == '\'')) {
            ++i;
        }
        std::size_t end = i;
        while (end < lowerHead.size() &&
               (std::isalnum(static_cast<unsigned char>(lowerHead[end])) ||
                std::string_view("-_.:").find(lowerHead[end]) != std::string_view::npos)) {
            ++end;
        }
        return std::string(lowerHead.substr(i, end - i));
    }
    return {};
}

// The attributes of a tag in lower-case text, names and values copied.
std::size_t ReadTagAttributes(std::string_view lower, std::size_t at,
                              std::vector<std::pair<std::string, std::string>>& attributes) {
    return ScanTagAttributes(lower, at, [&](std::string_view name, std::string_view value) {
        attributes.emplace_back(std::string(name), std::string(value));
    });
}

// The character encoding a meta element declares, found by the HTML standard's prescan: only
// in the attributes of a meta tag (charset, or http-equiv="content-type" with a content that
// names a charset), never in the text of the page or inside comments. Empty when none does.
std::string MetaCharset(std::string_view lower) {
    for (std::size_t at = 0; at < lower.size();) {
        const std::size_t open = lower.find('<', at);
        if (open == std::string_view::npos) {
            break;
        }
        if (lower.substr(open, 4) == "<!--") {
            const std::size_t close = lower.find("-->", open + 4);
            at = close == std::string_view::npos ? lower.size() : close + 3;
            continue;
        }
        const bool meta = lower.substr(open, 5) == "<meta" && open + 5 < lower.size() &&
                          (IsAsciiWhiteSpace(lower[open + 5]) || lower[open + 5] == '/');
        std::size_t nameEnd = open + 1;
        if (meta) {
            nameEnd = open + 5;
        } else if (open + 1 < lower.size() &&
                   (std::isalpha(static_cast<unsigned char>(lower[open + 1])) ||
                    lower[open + 1] == '/')) {
            while (nameEnd < lower.size() && !IsAsciiWhiteSpace(lower[nameEnd]) && lower[nameEnd] != '>') {
                ++nameEnd;
            }
        } else {
            // "<!", "<?" and a "<" that starts no tag: on to the next ">".
            const std::size_t close = lower.find('>', open + 1);
            at = close == std::string_view::npos ? lower.size() : close + 1;
            continue;
        }
        std::vector<std::pair<std::string, std::string>> attributes;
        at = ReadTagAttributes(lower, nameEnd, attributes) + 1;
        if (!meta) {
            continue;
        }
        bool contentType = false;
        std::string charset;
        std::string content;
        for (const auto& [name, value] : attributes) {
            if (name == "charset" && charset.empty()) {
                charset = value;
            } else if (name == "http-equiv") {
                contentType = value == "content-type";
            } else if (name == "content") {
                content = value;
            }
        }
        if (charset.empty() && contentType) {
            charset = DeclaredValue(content, "charset");
        }
        if (!charset.empty()) {
            return charset;
        }
    }
    return {};
}

// Only a real declaration decides the encoding: the XML declaration, or a meta element.
// A cell that merely mentions "charset=sjis" decides nothing.
std::string DeclaredEncoding(std::string_view bytes) {
    const std::string head = AsciiLower(bytes.substr(0, kDeclarationScan));
    if (head.starts_with("<?xml")) {
        const std::string_view declaration = std::string_view(head).substr(0, head.find("?>"));
        if (std::string encoding = DeclaredValue(declaration, "encoding"); !encoding.empty()) {
            return encoding;
        }
    }
    return MetaCharset(head);
}

// No name at all is UTF-8 too.
bool IsUtf8Name(std::string_view name) {
    return name.empty() || name == "utf-8" || name == "utf8";
}

bool IsShiftJisName(std::string_view name) {
    for (std::string_view alias : {"shift_jis", "shift-jis", "sjis", "x-sjis", "windows-31j",
                                   "cp932", "ms_kanji", "csshiftjis", "ms932"}) {
        if (name == alias) {
            return true;
        }
    }
    return false;
}

// The bytes converted from the named encoding by the C library; nullopt when it does not
// know the name or the bytes are not in that encoding.
std::optional<std::string> ConvertWithIconv(std::string_view bytes, const std::string& from) {
    const iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    const std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

std::string DecodeMarkupText(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) {
        bytes.remove_prefix(kByteOrderMark.size());
    }
    const std::string declared = DeclaredEncoding(bytes);
    if (IsShiftJisName(declared)) {
        if (std::optional<std::string> text = Cp932ToUtf8(bytes)) {
            return *text;
        }
    } else if (!IsUtf8Name(declared)) {
        if (std::optional<std::string> text = ConvertWithIconv(bytes, declared)) {
            return *text;
        }
    }
    if (std::optional<std::string> text = DecodeFileText(bytes)) {
        return *text;
    }
    return Utf16ToUtf8(Utf8ToUtf16(bytes));
}

std::string DecodeOwnedMarkup(std::string bytes) {
    std::string_view text = bytes;
    const bool mark = text.starts_with(kByteOrderMark);
    if (mark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    const std::string declared = DeclaredEncoding(text);
    // DecodeFileText would stop at a zero byte and drop a second mark; such bytes take the
    // long way.
    if (IsUtf8Name(declared) &&
        !text.starts_with(kByteOrderMark) && text.find('\0') == std::string_view::npos &&
        IsValidUtf8(text)) {
        if (mark) {
            bytes.erase(0, kByteOrderMark.size());
        }
        return bytes;
    }
    std::string decoded = DecodeMarkupText(bytes);
    std::string().swap(bytes);
    return decoded;
}
