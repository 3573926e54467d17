#include "PreparedText.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "AsciiText.h"

namespace {

// Drops the header a clipboard puts before the markup ("Version:0.9", "StartHTML:…").
std::string_view SkipClipboardHeader(std::string_view text) {
    if (text.starts_with("Version:")) {
        const std::size_t markup = text.find('<');
        return markup == std::string_view::npos ? std::string_view() : text.substr(markup);
    }
    return text;
}

// Where a tag of one of the names starts ("<tr" followed by a blank, "/" or ">"), in lower-case
// text; npos when none does.
std::size_t FindTag(std::string_view lower, std::initializer_list<std::string_view> names,
                    bool last) {
    std::size_t found = std::string_view::npos;
    for (std::string_view name : names) {
        for (std::size_t at = last ? lower.rfind(name) : lower.find(name);
             at != std::string_view::npos;
             at = last ? (at == 0 ? std::string_view::npos : lower.rfind(name, at - 1))
                       : lower.find(name, at + 1)) {
            const std::size_t after = at + name.size();
            if (after < lower.size() &&
                std::string_view(" \t\r\n/>").find(lower[after]) != std::string_view::npos) {
                if (found == std::string_view::npos || (last ? at > found : at < found)) {
                    found = at;
                }
                break;
            }
        }
    }
    return found;
}

// Whether a table start tag stands in the text, as FindTag finds one in its lower case.
bool HasTableTag(std::string_view text) {
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        if (at + 6 < text.size() && AsciiLower(text.substr(at + 1, 5)) == "table" &&
            std::string_view(" \t\r\n/>").find(text[at + 6]) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// A spreadsheet may put rows and cells on the clipboard without the table around them, which
// an HTML parser would drop; they are put into one.
std::string WrapBareRows(std::string text) {
    // Most markup has its table: found without a lower-case copy of the whole text.
    if (HasTableTag(text)) {
        return text;
    }
    const std::string lower = AsciiLower(text);
    if (FindTag(lower, {"<table"}, false) != std::string_view::npos) {
        return text;
    }
    const std::size_t start = FindTag(lower, {"<tr", "<td", "<th"}, false);
    if (start == std::string_view::npos) {
        return text;
    }
    // Through the last end tag of a row or cell, else to the end of the text.
    std::size_t end = FindTag(lower, {"</tr", "</td", "</th"}, true);
    if (end != std::string_view::npos && end >= start) {
        end = lower.find('>', end);
    } else {
        end = std::string_view::npos;
    }
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string wrapped = text.substr(0, start);
    wrapped += "<table>";
    wrapped += std::string_view(text).substr(start, end - start);
    wrapped += "</table>";
    wrapped += std::string_view(text).substr(end);
    return wrapped;
}

}  // namespace

std::string PrepareMarkupText(std::string decoded) {
    const std::size_t header = decoded.size() - SkipClipboardHeader(decoded).size();
    decoded.erase(0, header);
    return WrapBareRows(std::move(decoded));
}

