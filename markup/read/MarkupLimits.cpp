#include "MarkupLimits.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "AsciiText.h"
#include "TagAttributeScan.h"

namespace {

// Tag names are short and every tag of a page is compared a few times: byte by byte, without
// a call for each pair.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k] != b[k]) {
            return false;
        }
    }
    return true;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view one) { return SameName(name, one); });
}

bool IsOneOf(std::string_view name, const std::vector<std::string_view>& names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view one) { return SameName(name, one); });
}

// Closes what a start tag of name closes by itself: an open element of its kind above the
// nearest boundary (a table for cells, rows and groups; a list for items).
void CloseImplied(std::vector<std::string>& open, std::string_view name) {
    struct TImplied {
        std::vector<std::string_view> Starts;  // tags that close one of Kinds
        std::vector<std::string_view> Kinds;
        std::vector<std::string_view> Boundaries;
    };
    static const TImplied kRules[] = {
        {{"td", "th"}, {"td", "th"}, {"table", "tr"}},
        {{"tr"}, {"tr"}, {"table", "thead", "tbody", "tfoot"}},
        {{"thead", "tbody", "tfoot"}, {"thead", "tbody", "tfoot"}, {"table"}},
        {{"li"}, {"li"}, {"ul", "ol"}},
        {{"dt", "dd"}, {"dt", "dd"}, {"dl"}},
    };
    if (IsOneOf(name, {"option", "p"})) {
        if (!open.empty() && SameName(open.back(), name)) {
            open.pop_back();
        }
        return;
    }
    for (const TImplied& rule : kRules) {
        if (!IsOneOf(name, rule.Starts)) {
            continue;
        }
        // Rows and groups also close the cells and rows open inside them.
        for (std::size_t k = open.size(); k-- > 0;) {
            if (IsOneOf(open[k], rule.Boundaries)) {
                return;
            }
            if (IsOneOf(open[k], rule.Kinds)) {
                open.resize(k);
                return;
            }
        }
        return;
    }
}

enum class TTagSort : std::uint8_t {
    tsVoid,       // has no end tag
    tsRawText,    // holds text in which no tag counts
    tsPlainText,  // holds the rest of the document as text
    tsOther,
};

// What the tag of a lower-case name is, looked up among the names of its length: every tag of
// a page is sorted, and most are td.
TTagSort SortOfTag(std::string_view name) {
    const auto among = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    switch (name.size()) {
        case 2:
            // td, th and tr: known by their letters.
            return name[1] == 'r' && (name[0] == 'b' || name[0] == 'h') ? TTagSort::tsVoid
                                                                        : TTagSort::tsOther;
        case 3:
            return among({"col", "img", "wbr"}) ? TTagSort::tsVoid
                   : name == "xmp"              ? TTagSort::tsRawText
                                                : TTagSort::tsOther;
        case 4:
            return among({"area", "base", "link", "meta"}) ? TTagSort::tsVoid : TTagSort::tsOther;
        case 5:
            return among({"embed", "input", "param", "track", "frame"}) ? TTagSort::tsVoid
                   : among({"style", "title"})                           ? TTagSort::tsRawText
                                                                        : TTagSort::tsOther;
        case 6:
            return among({"source", "keygen"})   ? TTagSort::tsVoid
                   : among({"script", "iframe"}) ? TTagSort::tsRawText
                                                 : TTagSort::tsOther;
        case 7:
            return name == "bgsound"   ? TTagSort::tsVoid
                   : name == "noembed" ? TTagSort::tsRawText
                                       : TTagSort::tsOther;
        case 8:
            return name == "basefont" ? TTagSort::tsVoid
                   : among({"textarea", "noframes", "noscript"}) ? TTagSort::tsRawText
                                                                  : TTagSort::tsOther;
        case 9:
            return name == "plaintext" ? TTagSort::tsPlainText : TTagSort::tsOther;
        default:
            return TTagSort::tsOther;
    }
}

// Where "</" followed by lowerName, in any case, first stands from at; the end of the text
// when it does not.
std::size_t FindEndTag(std::string_view text, std::string_view lowerName, std::size_t at) {
    for (std::size_t open = text.find("</", at); open != std::string_view::npos;
         open = text.find("</", open + 1)) {
        const std::string_view name = text.substr(open + 2, lowerName.size());
        if (name.size() == lowerName.size() &&
            std::equal(name.begin(), name.end(), lowerName.begin(),
                       [](char a, char b) { return AsciiLower(a) == b; })) {
            return open;
        }
    }
    return text.size();
}

}  // namespace

void CheckMarkupLimits(std::string_view text) {
    CheckMarkupLimits(text, [](std::size_t) {});
}

void CheckMarkupLimits(std::string_view text, const std::function<void(std::size_t)>& passed) {
    // Read in place: only the names of tags are taken in lower case, never a copy of the text.
    constexpr std::size_t kTellEvery = 64 * 1024;
    std::vector<std::string> open;
    std::string name;
    std::size_t tell = kTellEvery;
    for (std::size_t at = 0; at < text.size();) {
        if (at >= tell) {
            passed(at);
            tell = at + kTellEvery;
        }
        const std::size_t tag = text.find('<', at);
        if (tag == std::string_view::npos) {
            return;
        }
        if (tag + 1 < text.size() && text[tag + 1] == '!' && text.compare(tag, 4, "<!--") == 0) {
            const std::size_t close = text.find("-->", tag + 4);
            at = close == std::string_view::npos ? text.size() : close + 3;
            continue;
        }
        const bool end = tag + 1 < text.size() && text[tag + 1] == '/';
        const std::size_t nameStart = tag + (end ? 2 : 1);
        if (nameStart >= text.size() ||
            !std::isalpha(static_cast<unsigned char>(text[nameStart]))) {
            const std::size_t close = text.find('>', tag + 1);
            at = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        std::size_t nameEnd = nameStart;
        while (nameEnd < text.size() && !IsAsciiWhiteSpace(text[nameEnd]) && text[nameEnd] != '>' &&
               text[nameEnd] != '/') {
            ++nameEnd;
        }
        // A prefix (xhtml:td) names the same element.
        std::string_view qualified = text.substr(nameStart, nameEnd - nameStart);
        if (const std::size_t colon = qualified.rfind(':'); colon != std::string_view::npos) {
            qualified.remove_prefix(colon + 1);
        }
        name.assign(qualified);
        std::transform(name.begin(), name.end(), name.begin(), [](char c) { return AsciiLower(c); });
        std::size_t attributes = 0;
        const std::size_t close =
            ScanTagAttributes(text, nameEnd, [&](std::string_view, std::string_view) { ++attributes; });
        at = close + 1;
        if (end) {
            for (std::size_t k = open.size(); k-- > 0;) {
                if (SameName(open[k], name)) {
                    open.resize(k);
                    break;
                }
            }
            continue;
        }
        if (attributes > kMaxMarkupAttributes) {
            throw EMarkupLimit("要素 <" + name + "> の属性が " +
                               std::to_string(kMaxMarkupAttributes) +
                               " 個を超えるため、マークアップを読み込みません");
        }
        const bool selfClosing = close > 0 && close < text.size() && text[close - 1] == '/';
        const TTagSort sort = SortOfTag(name);
        if (selfClosing || sort == TTagSort::tsVoid) {
            continue;
        }
        if (sort == TTagSort::tsRawText) {
            // Raw text: no tag inside counts until the element's own end tag, in any case.
            at = FindEndTag(text, name, at);
            continue;
        }
        if (sort == TTagSort::tsPlainText) {
            return;
        }
        CloseImplied(open, name);
        open.push_back(name);
        if (open.size() > kMaxMarkupNesting) {
            throw EMarkupLimit("マークアップの入れ子が " + std::to_string(kMaxMarkupNesting) +
                               " 段を超えるため読み込みません");
        }
    }
}
