#include "ControlStandIns.h"

#include <utility>

#include "Utf.h"

namespace {

bool IsStoodIn(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

std::string Encoded(char32_t cp) {
    char bytes[4];
    return std::string(bytes, EncodeUtf8(cp, bytes));
}

}  // namespace

TControlStandIns::TControlStandIns(std::string& text, bool needed) {
    if (!needed) {
        return;
    }
    for (char32_t base = 0xE000; base + 32 <= 0xF900; base += 32) {
        bool unused = true;
        for (char32_t k = 0; k < 32 && unused; ++k) {
            unused = text.find(Encoded(base + k)) == std::string::npos;
        }
        if (unused) {
            FBase = base;
            break;
        }
    }
    if (FBase == 0) {
        return;  // every block in use: the parsers decide about the characters
    }
    std::string replaced;
    replaced.reserve(text.size() + 64);
    for (char c : text) {
        if (IsStoodIn(c)) {
            char bytes[4];
            replaced.append(bytes, EncodeUtf8(FBase + static_cast<unsigned char>(c), bytes));
        } else {
            replaced += c;
        }
    }
    text = std::move(replaced);
}

void TControlStandIns::Restore(TMarkupNode& node) const {
    if (FBase == 0) {
        return;
    }
    Restore(node.Name);
    Restore(node.Text);
    for (auto& [name, value] : node.Attributes) {
        Restore(name);
        Restore(value);
    }
    for (TMarkupNode& child : node.Children) {
        Restore(child);
    }
}

bool TControlStandIns::Needed(std::string_view text) {
    constexpr std::size_t kBlock = 4096;
    for (std::size_t at = 0; at < text.size(); at += kBlock) {
        const std::string_view block = text.substr(at, kBlock);
        unsigned found = 0;
        for (const char c : block) {
            const auto byte = static_cast<unsigned char>(c);
            found |= static_cast<unsigned>(byte < 0x20) & static_cast<unsigned>(byte != '\t') &
                     static_cast<unsigned>(byte != '\n') & static_cast<unsigned>(byte != '\r');
        }
        if (found != 0) {
            return true;
        }
    }
    return false;
}

// One pass that copies the text once: a cell may hold hundreds of thousands of stand-ins,
// and replacing them one at a time moves the rest of the text each time.
void TControlStandIns::Restore(std::string& text) const {
    const std::string first = Encoded(FBase);
    const char lead = first[0];
    std::size_t at = text.find(lead);
    if (at == std::string::npos) {
        return;
    }
    std::string restored;
    restored.reserve(text.size());
    std::size_t from = 0;
    for (; at != std::string::npos; at = text.find(lead, at)) {
        const std::optional<char> control = StoodInAt(text, at, first);
        if (!control) {
            ++at;
            continue;
        }
        restored.append(text, from, at - from);
        restored += *control;
        at += 3;
        from = at;
    }
    if (from == 0) {
        return;
    }
    restored.append(text, from, std::string::npos);
    text = std::move(restored);
}

// The control character whose stand-in starts at text[at], if one does. The block is
// aligned on 32 in the private use area: its stand-ins are three bytes that differ only in
// the low five bits of the last.
std::optional<char> TControlStandIns::StoodInAt(std::string_view text, std::size_t at,
                                                std::string_view first) const {
    if (at + 3 > text.size() || text[at + 1] != first[1]) {
        return std::nullopt;
    }
    const auto last = static_cast<unsigned char>(text[at + 2]);
    const auto base = static_cast<unsigned char>(first[2]);
    if (last < base || last >= base + 32) {
        return std::nullopt;
    }
    return static_cast<char>(last - base);
}
