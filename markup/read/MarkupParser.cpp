#include "MarkupParser.h"

#include <gumbo.h>
#include <iconv.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "AttributeList.h"
#include "CodePage.h"
#include "MarkupLimits.h"
#include "Utf.h"

namespace {

// Deeper elements are cut off (and marked) so that copying and freeing never run out of stack.
constexpr int kMaxDepth = 200;
// Where an encoding declaration is looked for.
constexpr std::size_t kDeclarationScan = 4096;

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return LowerAscii(c); });
    return lower;
}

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

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Walks the attributes of a tag from at (just after its name) to its ">", as the HTML
// standard's prescan does: values with or without quotes. Gives each name and value as they
// stand to take(name, value) and returns where the tag ends. The ends of names, values and the
// tag are the same in the text and in its lower case.
template <typename TTake>
std::size_t ScanTagAttributes(std::string_view text, std::size_t at, TTake take) {
    while (at < text.size()) {
        while (at < text.size() && (IsSpace(text[at]) || text[at] == '/')) {
            ++at;
        }
        if (at >= text.size() || text[at] == '>') {
            return at;
        }
        const std::size_t nameStart = at;
        while (at < text.size() && !IsSpace(text[at]) && text[at] != '=' && text[at] != '>' &&
               text[at] != '/') {
            ++at;
        }
        const std::string_view name = text.substr(nameStart, at - nameStart);
        while (at < text.size() && IsSpace(text[at])) {
            ++at;
        }
        std::string_view value;
        if (at < text.size() && text[at] == '=') {
            ++at;
            while (at < text.size() && IsSpace(text[at])) {
                ++at;
            }
            if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
                const char quote = text[at++];
                const std::size_t end = text.find(quote, at);
                const std::size_t stop = end == std::string_view::npos ? text.size() : end;
                value = text.substr(at, stop - at);
                at = stop + 1;
            } else {
                const std::size_t valueStart = at;
                while (at < text.size() && !IsSpace(text[at]) && text[at] != '>') {
                    ++at;
                }
                value = text.substr(valueStart, at - valueStart);
            }
        }
        take(name, value);
    }
    return at;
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
                          (IsSpace(lower[open + 5]) || lower[open + 5] == '/');
        std::size_t nameEnd = open + 1;
        if (meta) {
            nameEnd = open + 5;
        } else if (open + 1 < lower.size() &&
                   (std::isalpha(static_cast<unsigned char>(lower[open + 1])) ||
                    lower[open + 1] == '/')) {
            while (nameEnd < lower.size() && !IsSpace(lower[nameEnd]) && lower[nameEnd] != '>') {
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
    const std::string head = LowerAscii(bytes.substr(0, kDeclarationScan));
    if (head.starts_with("<?xml")) {
        const std::string_view declaration = std::string_view(head).substr(0, head.find("?>"));
        if (std::string encoding = DeclaredValue(declaration, "encoding"); !encoding.empty()) {
            return encoding;
        }
    }
    return MetaCharset(head);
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

// A spreadsheet may put rows and cells on the clipboard without the table around them, which
// an HTML parser would drop; they are put into one.
// Whether a table start tag stands in the text, as FindTag finds one in its lower case.
bool HasTableTag(std::string_view text) {
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        if (at + 6 < text.size() && LowerAscii(text.substr(at + 1, 5)) == "table" &&
            std::string_view(" \t\r\n/>").find(text[at + 6]) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

std::string WrapBareRows(std::string text) {
    // Most markup has its table: found without a lower-case copy of the whole text.
    if (HasTableTag(text)) {
        return text;
    }
    const std::string lower = LowerAscii(text);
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

// Control characters other than tab and line ends are refused by XML and replaced by the
// HTML parser, yet a cell may hold them. They are parsed as stand-ins from the private use
// area, 32 code points that do not occur in the text, and put back afterwards.
class TControlStandIns {
public:
    explicit TControlStandIns(std::string& text) : TControlStandIns(text, Needed(text)) {}
    // needed: Needed(text), known already.
    TControlStandIns(std::string& text, bool needed) {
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

    // Puts the control characters back into every name, value and text of the tree.
    void Restore(TMarkupNode& node) const {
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

    // Whether any byte is stood in for. Every page is looked through whole, a block at a time
    // with no branch for each byte.
    static bool Needed(std::string_view text) {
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
private:
    static bool IsStoodIn(char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
    }
    static std::string Encoded(char32_t cp) {
        char bytes[4];
        return std::string(bytes, EncodeUtf8(cp, bytes));
    }
    // One pass that copies the text once: a cell may hold hundreds of thousands of stand-ins,
    // and replacing them one at a time moves the rest of the text each time.
    void Restore(std::string& text) const {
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
    std::optional<char> StoodInAt(std::string_view text, std::size_t at, std::string_view first) const {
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

    char32_t FBase = 0;
};

// ---- Limits, before any tree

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
                       [](char a, char b) { return LowerAscii(a) == b; })) {
            return open;
        }
    }
    return text.size();
}

}  // namespace

namespace {

// CheckMarkupLimits, telling passed(at) now and then that the text before at is within them.
template <typename TPassed>
void CheckLimitsTelling(std::string_view text, TPassed passed) {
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
        while (nameEnd < text.size() && !IsSpace(text[nameEnd]) && text[nameEnd] != '>' &&
               text[nameEnd] != '/') {
            ++nameEnd;
        }
        // A prefix (xhtml:td) names the same element.
        std::string_view qualified = text.substr(nameStart, nameEnd - nameStart);
        if (const std::size_t colon = qualified.rfind(':'); colon != std::string_view::npos) {
            qualified.remove_prefix(colon + 1);
        }
        name.assign(qualified);
        std::transform(name.begin(), name.end(), name.begin(), [](char c) { return LowerAscii(c); });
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

}  // namespace

void CheckMarkupLimits(std::string_view text) {
    CheckLimitsTelling(text, [](std::size_t) {});
}

namespace {

// ---- XML, by libxml2

struct TXmlParsed {};  // thrown when a document is not plain enough to be taken as XML

struct TXmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct TXmlContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
struct TXmlStringFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// libxml2 tells some failures (a text node past its limit, memory it could not get) on its
// generic channel, standard error, whatever the context's options say, and quotes the
// document's bytes there: a file's escape sequences would reach the terminal raw. While one of
// our parsers runs on a thread, libxml2 is silent on it; what went wrong is known from the
// result, and the document is read from a tree instead, or refused with our own message.
class TSilentXml {
public:
    TSilentXml() {
        static const bool initialised = (xmlInitParser(), true);
        (void)initialised;
        FGeneric = xmlGenericError;
        FGenericContext = xmlGenericErrorContext;
        FStructured = xmlStructuredError;
        FStructuredContext = xmlStructuredErrorContext;
        xmlSetGenericErrorFunc(nullptr, &TSilentXml::Generic);
        xmlSetStructuredErrorFunc(nullptr, &TSilentXml::Structured);
    }
    TSilentXml(const TSilentXml&) = delete;
    TSilentXml& operator=(const TSilentXml&) = delete;
    ~TSilentXml() {
        xmlSetGenericErrorFunc(FGenericContext, FGeneric);
        xmlSetStructuredErrorFunc(FStructuredContext, FStructured);
    }

    static void Structured(void*, xmlErrorPtr) {}

private:
    static void Generic(void*, const char*, ...) {}

    xmlGenericErrorFunc FGeneric;
    void* FGenericContext;
    xmlStructuredErrorFunc FStructured;
    void* FStructuredContext;
};

std::string XmlText(const xmlChar* text) {
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

std::string QualifiedName(const xmlNs* ns, const xmlChar* name) {
    std::string qualified;
    if (ns && ns->prefix) {
        qualified = XmlText(ns->prefix) + ":";
    }
    return qualified + XmlText(name);
}

void CopyXml(const xmlNode& node, TMarkupNode& out, int depth) {
    out.Name = QualifiedName(node.ns, node.name);
    for (const xmlNs* ns = node.nsDef; ns; ns = ns->next) {
        out.Attributes.emplace_back(ns->prefix ? "xmlns:" + XmlText(ns->prefix) : "xmlns",
                                    XmlText(ns->href));
    }
    for (const xmlAttr* attr = node.properties; attr; attr = attr->next) {
        const std::unique_ptr<xmlChar, TXmlStringFree> value(
            xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attr)));
        out.Attributes.emplace_back(QualifiedName(attr->ns, attr->name), XmlText(value.get()));
    }
    if (depth >= kMaxDepth) {
        out.Truncated = node.children != nullptr;
        return;
    }
    for (const xmlNode* child = node.children; child; child = child->next) {
        switch (child->type) {
            case XML_ELEMENT_NODE:
                CopyXml(*child, out.Children.emplace_back(), depth + 1);
                break;
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE: {
                TMarkupNode& text = out.Children.emplace_back();
                text.IsText = true;
                text.Text = XmlText(child->content);
                break;
            }
            case XML_ENTITY_REF_NODE:
                // An entity the document declares itself: left to the HTML parser, which
                // expands none, rather than expanded here.
                throw TXmlParsed();
            default:
                break;
        }
    }
}

// Whether the document declares entities of its own (in its DOCTYPE). Expanding them is the
// way a few kilobytes become gigabytes; the HTML parser keeps them as text instead.
bool DeclaresEntities(std::string_view text) {
    const std::size_t doctype = text.find("<!DOCTYPE");
    if (doctype == std::string_view::npos) {
        return false;
    }
    const std::size_t entity = text.find("<!ENTITY", doctype);
    return entity != std::string_view::npos && entity < text.find("]>", doctype);
}

std::optional<TMarkupNode> ParseXml(const std::string& text) {
    const TSilentXml silent;
    if (DeclaresEntities(text)) {
        return std::nullopt;
    }
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    const std::unique_ptr<xmlParserCtxt, TXmlContextFree> context(xmlNewParserCtxt());
    if (!context) {
        throw std::bad_alloc();
    }
    context->sax->serror = &TSilentXml::Structured;
    const std::unique_ptr<xmlDoc, TXmlDocFree> doc(xmlCtxtReadMemory(
        context.get(), text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
    if (!doc || !context->wellFormed || !context->nsWellFormed) {
        return std::nullopt;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) {
        return std::nullopt;
    }
    TMarkupNode element;
    try {
        CopyXml(*root, element, 0);
    } catch (const TXmlParsed&) {
        return std::nullopt;
    }
    return element;
}

// ---- Quillet's own markup, streamed through libxml2

// What the push parser is fed at a time.
constexpr std::size_t kStreamChunk = 64 * 1024;
// Deeper units than the program writes are left to the tree.
constexpr std::size_t kOwnUnitDepth = 32;
// Texts kept aside for their room, at most, and the most room one keeps: a row of very many
// cells or a very long text is not held on to.
constexpr std::size_t kSpareTexts = 4096;
constexpr std::size_t kSpareTextRoom = 1024;
// libxml2's tree cuts a longer text node short (without XML_PARSE_HUGE); such a document is
// left to the tree, to be read as it always was.
constexpr std::size_t kMaxStreamedText = 8'000'000;

// Reads well-formed XML of the shape Quillet writes as the push parser meets it, giving the
// unit reader one row, caption or block element at a time: the document is never a tree.
// Whether the document is such XML is known only at its end; whatever says it is not stops
// the reading, and the caller reads the document from a tree instead.
class TOwnXmlStream {
public:
    TOwnXmlStream(const TControlStandIns& standIns, const TMarkupReadOptions& options)
        : FStandIns(standIns), FReader(options, TMarkupOrigin::moOwn) {}

    // passed(end), when given, says whether the text before end may be read; the reading
    // stops at the first chunk it may not.
    std::optional<TMarkupReadResult> Read(
        std::string_view text, std::size_t chunkSize,
        const std::function<bool(std::size_t)>& passed = nullptr) {
        const TSilentXml silent;
        if (DeclaresEntities(text) || text.size() > static_cast<std::size_t>(INT32_MAX)) {
            return std::nullopt;
        }
        xmlSAXHandler sax{};
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = &TOwnXmlStream::OnStart;
        sax.endElementNs = &TOwnXmlStream::OnEnd;
        sax.characters = &TOwnXmlStream::OnText;
        sax.ignorableWhitespace = &TOwnXmlStream::OnText;
        sax.cdataBlock = &TOwnXmlStream::OnText;
        sax.comment = &TOwnXmlStream::OnComment;
        sax.processingInstruction = &TOwnXmlStream::OnInstruction;
        // Entities and declarations of the document's own: the tree decides about those.
        sax.reference = &TOwnXmlStream::OnReference;
        sax.entityDecl = &TOwnXmlStream::OnEntityDecl;
        sax.unparsedEntityDecl = &TOwnXmlStream::OnUnparsedEntityDecl;
        sax.notationDecl = &TOwnXmlStream::OnNotationDecl;
        sax.attributeDecl = &TOwnXmlStream::OnAttributeDecl;
        sax.elementDecl = &TOwnXmlStream::OnElementDecl;
        sax.serror = &TSilentXml::Structured;
        const std::unique_ptr<xmlParserCtxt, TXmlContextFree> context(
            xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr));
        if (!context) {
            throw std::bad_alloc();
        }
        // The text is UTF-8 whatever its declaration says: it was decoded before.
        xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                             XML_PARSE_NOCDATA | XML_PARSE_IGNORE_ENC);
        context->userData = this;
        FContext = context.get();
        for (std::size_t at = 0; at < text.size() && Going(); at += chunkSize) {
            const std::size_t size = std::min(chunkSize, text.size() - at);
            if (passed && !passed(at + size)) {
                return std::nullopt;
            }
            xmlParseChunk(FContext, text.data() + at, static_cast<int>(size), 0);
        }
        if (Going()) {
            xmlParseChunk(FContext, nullptr, 0, 1);
        }
        if (!Going() || !FRootClosed || (FHtml && !(FHead && FBody))) {
            return std::nullopt;
        }
        return FReader.Finish();
    }

private:
    enum class TLevel : std::uint8_t { lvHtml, lvBody, lvTable, lvGroup };

    static TOwnXmlStream& Of(void* context) { return *static_cast<TOwnXmlStream*>(context); }

    bool Going() const { return !FFailed && FContext->wellFormed && FContext->nsWellFormed; }

    void Fail() {
        if (!FFailed) {
            FFailed = true;
            xmlStopParser(FContext);
        }
    }

    // Callbacks run inside the C parser: nothing may be thrown through it. Whatever goes
    // wrong (a table too large, memory) stops the stream; the tree path meets it again.
    template <typename TStep>
    static void Guarded(void* context, TStep step) {
        TOwnXmlStream& stream = Of(context);
        if (stream.FFailed) {
            return;
        }
        try {
            step(stream);
        } catch (...) {
            stream.Fail();
        }
    }

    static void OnStart(void* context, const xmlChar* localName, const xmlChar* prefix,
                        const xmlChar*, int namespaceCount, const xmlChar** namespaces,
                        int attributeCount, int defaultedCount, const xmlChar** attributes) {
        Guarded(context, [&](TOwnXmlStream& stream) {
            stream.Start(localName, prefix, namespaceCount, namespaces,
                         attributeCount - defaultedCount, attributes);
        });
    }
    static void OnEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
        Guarded(context, [](TOwnXmlStream& stream) { stream.End(); });
    }
    static void OnText(void* context, const xmlChar* text, int length) {
        Guarded(context, [&](TOwnXmlStream& stream) {
            stream.Text(std::string_view(reinterpret_cast<const char*>(text),
                                         static_cast<std::size_t>(length)));
        });
    }
    static void OnComment(void* context, const xmlChar*) {
        Guarded(context, [](TOwnXmlStream& stream) { stream.TextEnds(); });
    }
    static void OnInstruction(void* context, const xmlChar*, const xmlChar*) {
        Guarded(context, [](TOwnXmlStream& stream) { stream.TextEnds(); });
    }
    static void OnReference(void* context, const xmlChar*) { Of(context).Fail(); }
    static void OnEntityDecl(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*,
                             xmlChar*) {
        Of(context).Fail();
    }
    static void OnUnparsedEntityDecl(void* context, const xmlChar*, const xmlChar*, const xmlChar*,
                                     const xmlChar*) {
        Of(context).Fail();
    }
    static void OnNotationDecl(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
        Of(context).Fail();
    }
    static void OnAttributeDecl(void* context, const xmlChar*, const xmlChar*, int, int,
                                const xmlChar*, xmlEnumerationPtr tree) {
        xmlFreeEnumeration(tree);  // the handler owns it
        Of(context).Fail();
    }
    static void OnElementDecl(void* context, const xmlChar*, int, xmlElementContentPtr) {
        Of(context).Fail();
    }

    static bool Is(const TMarkupNode& node, std::string_view name) {
        return SameAttributeName(node.Name, name);
    }

    // An attribute value as libxml2's tree gives it: the parser hands an ampersand over as
    // "&#38;" for the tree to resolve. Any other reference is the document's own entity.
    bool AttributeValue(std::string_view raw, std::string& value) {
        value.clear();
        for (std::size_t at = 0; at < raw.size();) {
            const std::size_t amp = raw.find('&', at);
            value += raw.substr(at, amp == std::string_view::npos ? raw.npos : amp - at);
            if (amp == std::string_view::npos) {
                break;
            }
            if (raw.substr(amp, 5) != "&#38;") {
                return false;
            }
            value += '&';
            at = amp + 5;
        }
        return true;
    }

    // What libxml2 gives of an element's start.
    struct TElementStart {
        const xmlChar* LocalName;
        const xmlChar* Prefix;
        int NamespaceCount;
        const xmlChar** Namespaces;
        int AttributeCount;
        const xmlChar** Attributes;
    };

    // Gives an empty element node the name and attributes of start, its namespace
    // declarations first as the tree has them; false for a value with an entity of the
    // document's own.
    bool Fill(TMarkupNode& node, const TElementStart& start) {
        AppendQualifiedName(node.Name, start.Prefix, start.LocalName);
        for (int k = 0; k < start.NamespaceCount; ++k) {
            node.Attributes.emplace_back(
                start.Namespaces[2 * k] ? "xmlns:" + XmlText(start.Namespaces[2 * k]) : "xmlns",
                XmlText(start.Namespaces[2 * k + 1]));
        }
        for (int k = 0; k < start.AttributeCount; ++k) {
            const xmlChar* const* attribute = start.Attributes + 5 * k;
            std::string value;
            if (!AttributeValue(
                    std::string_view(reinterpret_cast<const char*>(attribute[3]),
                                     static_cast<std::size_t>(attribute[4] - attribute[3])),
                    value)) {
                return false;
            }
            node.Attributes.emplace_back(QualifiedName(attribute[1], attribute[0]),
                                         std::move(value));
        }
        return true;
    }

    static void AppendQualifiedName(std::string& into, const xmlChar* prefix,
                                    const xmlChar* name) {
        if (prefix) {
            into += reinterpret_cast<const char*>(prefix);
            into += ':';
        }
        into += reinterpret_cast<const char*>(name);
    }

    void Start(const xmlChar* localName, const xmlChar* prefix, int namespaceCount,
               const xmlChar** namespaces, int attributeCount, const xmlChar** attributes) {
        if (FSkipped > 0) {
            ++FSkipped;
            return;
        }
        const TElementStart start{localName, prefix, namespaceCount, namespaces, attributeCount,
                                  attributes};
        if (!FUnitPath.empty()) {
            // Inside a unit (a row's cell, say) the element is made in its place at once.
            if (FUnitPath.size() >= kOwnUnitDepth) {
                Fail();
                return;
            }
            TMarkupNode& child = FUnitPath.size() == 1 ? SpareChild(FUnitPath.back()->Children)
                                                       : FUnitPath.back()->Children.emplace_back();
            if (!Fill(child, start)) {
                Fail();
                return;
            }
            FUnitPath.push_back(&child);
            FUnitTextOpen = false;
            return;
        }
        TMarkupNode node;
        if (!Fill(node, start)) {
            Fail();
            return;
        }
        TextEnds();
        if (FLevels.empty()) {
            if (Is(node, "html")) {
                FHtml = true;
                FLevels.push_back(TLevel::lvHtml);
            } else if (Is(node, "body")) {
                FLevels.push_back(TLevel::lvBody);
            } else {
                Fail();
            }
            return;
        }
        switch (FLevels.back()) {
            case TLevel::lvHtml:
                if (Is(node, "body") && !FBody) {
                    FBody = true;
                    FLevels.push_back(TLevel::lvBody);
                } else if (Is(node, "head") && !FHead) {
                    FHead = true;
                    FSkipped = 1;  // what the head holds is not read
                } else {
                    Fail();
                }
                break;
            case TLevel::lvBody:
                if (Is(node, "table")) {
                    if (!std::all_of(node.Attributes.begin(), node.Attributes.end(),
                                     [](const auto& a) { return a.first == "summary"; })) {
                        Fail();
                        return;
                    }
                    FStandIns.Restore(node);
                    FReader.TableStart(node);
                    FLevels.push_back(TLevel::lvTable);
                } else {
                    StartUnit(std::move(node));
                }
                break;
            case TLevel::lvTable:
                if (Is(node, "caption") || Is(node, "tr")) {
                    StartUnit(std::move(node));
                } else if ((Is(node, "thead") || Is(node, "tbody") || Is(node, "tfoot")) &&
                           node.Attributes.empty()) {
                    FReader.GroupStart(node);
                    FLevels.push_back(TLevel::lvGroup);
                } else {
                    Fail();
                }
                break;
            case TLevel::lvGroup:
                if (Is(node, "tr")) {
                    StartUnit(std::move(node));
                } else {
                    Fail();
                }
                break;
        }
    }

    void StartUnit(TMarkupNode node) {
        // The unit's node is used again and again: a row's cells keep their room.
        FUnit.Name = std::move(node.Name);
        FUnit.Attributes = std::move(node.Attributes);
        FUnitPath.assign(1, &FUnit);
        FUnitTextOpen = false;
    }

    // Empties the unit once it is read. Its children (a row's cells) are kept aside with the
    // room of their own children, to be the next row's cells, and so are the texts of those
    // with their room: a row allocates next to nothing.
    class TUnitCleared {
    public:
        TUnitCleared(TMarkupNode& unit, std::vector<TMarkupNode>& spare,
                     std::vector<std::string>& spareTexts)
            : FUnit(unit), FSpare(spare), FSpareTexts(spareTexts) {}
        TUnitCleared(const TUnitCleared&) = delete;
        TUnitCleared& operator=(const TUnitCleared&) = delete;
        ~TUnitCleared() {
            FUnit.Name.clear();
            FUnit.Attributes.clear();
            for (TMarkupNode& child : FUnit.Children) {
                for (TMarkupNode& grandchild : child.Children) {
                    if (grandchild.IsText && FSpareTexts.size() < kSpareTexts &&
                        grandchild.Text.capacity() <= kSpareTextRoom) {
                        FSpareTexts.push_back(std::move(grandchild.Text));
                    }
                }
                child.Children.clear();
                FSpare.push_back(std::move(child));
            }
            FUnit.Children.clear();
        }

    private:
        TMarkupNode& FUnit;
        std::vector<TMarkupNode>& FSpare;
        std::vector<std::string>& FSpareTexts;
    };

    // A text node of a unit's element, its room taken from a text read before where there is
    // one.
    TMarkupNode& NewUnitText(std::vector<TMarkupNode>& children) {
        TMarkupNode& node = children.emplace_back();
        node.IsText = true;
        if (!FSpareTexts.empty()) {
            node.Text = std::move(FSpareTexts.back());
            node.Text.clear();
            FSpareTexts.pop_back();
        }
        return node;
    }

    // A new last child of the unit, made of a spare one where there is one (its list of
    // children keeps its room), to be filled.
    TMarkupNode& SpareChild(std::vector<TMarkupNode>& children) {
        if (FSpare.empty()) {
            return children.emplace_back();
        }
        TMarkupNode& child = children.emplace_back(std::move(FSpare.back()));
        FSpare.pop_back();
        child.IsText = false;
        child.Name.clear();
        child.Attributes.clear();
        child.Text.clear();
        child.Truncated = false;
        return child;
    }

    void End() {
        if (FSkipped > 0) {
            --FSkipped;
            return;
        }
        if (!FUnitPath.empty()) {
            FUnitPath.pop_back();
            FUnitTextOpen = false;
            if (FUnitPath.empty()) {
                EndUnit();
            }
            return;
        }
        TextEnds();
        const TLevel level = FLevels.back();
        FLevels.pop_back();
        if (level == TLevel::lvTable) {
            FReader.TableEnd();
        } else if (level == TLevel::lvGroup) {
            FReader.GroupEnd();
        }
        FRootClosed = FLevels.empty();
    }

    void EndUnit() {
        TMarkupNode& unit = FUnit;
        FStandIns.Restore(unit);
        const TUnitCleared cleared(unit, FSpare, FSpareTexts);
        // A unit of another shape than the writers give leaves the stream to the tree.
        const auto take = [&](bool own, void (TMarkupUnitReader::*child)(const TMarkupNode&)) {
            if (own) {
                (FReader.*child)(unit);
            } else {
                Fail();
            }
        };
        switch (FLevels.back()) {
            case TLevel::lvBody:
                take(HoldsOnlyText(unit), &TMarkupUnitReader::BodyChild);
                break;
            case TLevel::lvTable:
                take(Is(unit, "tr") ? LooksLikeOwnRow(unit) : HoldsOnlyText(unit),
                     &TMarkupUnitReader::TableChild);
                break;
            case TLevel::lvGroup:
                take(LooksLikeOwnRow(unit), &TMarkupUnitReader::GroupChild);
                break;
            case TLevel::lvHtml:
                Fail();
                break;
        }
    }

    void Text(std::string_view text) {
        if (FSkipped > 0) {
            return;
        }
        if (!FUnitPath.empty()) {
            std::vector<TMarkupNode>& children = FUnitPath.back()->Children;
            if (!FUnitTextOpen) {
                NewUnitText(children);
                FUnitTextOpen = true;
            }
            children.back().Text += text;
            if (children.back().Text.size() > kMaxStreamedText) {
                Fail();
            }
            return;
        }
        if (FLevels.empty()) {
            return;
        }
        FText += text;
        FHasText = true;
        if (FText.size() > kMaxStreamedText) {
            Fail();
        }
    }

    // A text node ends: at an element, or at a comment, which the tree keeps apart.
    void TextEnds() {
        if (!FUnitPath.empty()) {
            FUnitTextOpen = false;
            return;
        }
        if (!FHasText) {
            return;
        }
        TMarkupNode text;
        text.IsText = true;
        text.Text = std::move(FText);
        FText.clear();
        FHasText = false;
        if (!IsBlank(text.Text)) {
            Fail();
            return;
        }
        FStandIns.Restore(text);
        switch (FLevels.back()) {
            case TLevel::lvHtml:
                break;
            case TLevel::lvBody:
                FReader.BodyChild(text);
                break;
            case TLevel::lvTable:
                FReader.TableChild(text);
                break;
            case TLevel::lvGroup:
                FReader.GroupChild(text);
                break;
        }
    }

    static bool IsBlank(std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return IsSpace(c); });
    }

    static std::string QualifiedName(const xmlChar* prefix, const xmlChar* name) {
        return prefix ? XmlText(prefix) + ":" + XmlText(name) : XmlText(name);
    }

    const TControlStandIns& FStandIns;
    TMarkupUnitReader FReader;
    xmlParserCtxt* FContext = nullptr;
    bool FFailed = false;
    std::vector<TLevel> FLevels;
    int FSkipped = 0;  // depth inside the head
    bool FHtml = false;
    bool FHead = false;
    bool FBody = false;
    bool FRootClosed = false;
    TMarkupNode FUnit;
    std::vector<TMarkupNode> FSpare;
    std::vector<std::string> FSpareTexts;
    std::vector<TMarkupNode*> FUnitPath;
    bool FUnitTextOpen = false;
    std::string FText;
    bool FHasText = false;
};

// ---- HTML, by gumbo

struct TGumboFree {
    void operator()(GumboOutput* output) const {
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
};

std::string GumboTagName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        return gumbo_normalized_tagname(element.tag);
    }
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    return LowerAscii(std::string_view(piece.data, piece.length));
}

void CopyGumbo(const GumboNode& node, TMarkupNode& out, int depth) {
    const GumboElement& element = node.v.element;
    out.Name = GumboTagName(element);
    for (unsigned k = 0; k < element.attributes.length; ++k) {
        const auto* attr = static_cast<const GumboAttribute*>(element.attributes.data[k]);
        out.Attributes.emplace_back(attr->name, attr->value);
    }
    if (depth >= kMaxDepth) {
        out.Truncated = element.children.length > 0;
        return;
    }
    for (unsigned k = 0; k < element.children.length; ++k) {
        const auto* child = static_cast<const GumboNode*>(element.children.data[k]);
        switch (child->type) {
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE:
                CopyGumbo(*child, out.Children.emplace_back(), depth + 1);
                break;
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA: {
                TMarkupNode& text = out.Children.emplace_back();
                text.IsText = true;
                text.Text = child->v.text.text;
                break;
            }
            default:
                break;
        }
    }
}

TMarkupNode ParseHtml(const std::string& text) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;  // the errors themselves are of no use here
    const std::unique_ptr<GumboOutput, TGumboFree> output(
        gumbo_parse_with_options(&options, text.data(), text.size()));
    if (!output) {
        throw std::bad_alloc();
    }
    TMarkupNode root;
    CopyGumbo(*output->root, root, 0);
    return root;
}

// HTML read from gumbo's tree without a copy of the whole: what stands around the tables is
// copied an element at a time, a table a row at a time, so that the neutral tree of the whole
// document never joins gumbo's. The same as ReadMarkupTree of ParseHtml's copy.
class TGumboReader {
public:
    TGumboReader(const TControlStandIns& standIns, const TMarkupReadOptions& options)
        : FStandIns(standIns), FReader(options, TMarkupOrigin::moForeign) {}

    TMarkupReadResult Read(const GumboNode& html) {
        for (const GumboNode* child : Children(html)) {
            if (IsElement(*child) && GumboTagName(child->v.element) == "body") {
                Body(*child, 1);
            } else {
                FReader.HtmlChild(Copy(*child, 1));
            }
        }
        return FReader.Finish();
    }

private:
    // The children CopyGumbo copies: elements and texts, no comments.
    static std::vector<const GumboNode*> Children(const GumboNode& node) {
        std::vector<const GumboNode*> children;
        const GumboVector& list = node.v.element.children;
        for (unsigned k = 0; k < list.length; ++k) {
            const auto* child = static_cast<const GumboNode*>(list.data[k]);
            if (IsElement(*child) || IsText(*child)) {
                children.push_back(child);
            }
        }
        return children;
    }
    static bool IsElement(const GumboNode& node) {
        return node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE;
    }
    static bool IsText(const GumboNode& node) {
        return node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_WHITESPACE ||
               node.type == GUMBO_NODE_CDATA;
    }
    static bool IsBlankText(const GumboNode& node) {
        const std::string_view text = node.v.text.text;
        return std::all_of(text.begin(), text.end(), [](char c) { return IsSpace(c); });
    }

    TMarkupNode Copy(const GumboNode& node, int depth) const {
        TMarkupNode copy;
        if (IsText(node)) {
            copy.IsText = true;
            copy.Text = node.v.text.text;
        } else {
            CopyGumbo(node, copy, depth);
        }
        FStandIns.Restore(copy);
        return copy;
    }

    // An element's name and attributes, its children left out.
    TMarkupNode Shallow(const GumboNode& element) const {
        TMarkupNode copy;
        copy.Name = GumboTagName(element.v.element);
        const GumboVector& attributes = element.v.element.attributes;
        for (unsigned k = 0; k < attributes.length; ++k) {
            const auto* attr = static_cast<const GumboAttribute*>(attributes.data[k]);
            copy.Attributes.emplace_back(attr->name, attr->value);
        }
        FStandIns.Restore(copy);
        return copy;
    }

    // Whether the copy of the element holds a table: below the depth where copying stops, none.
    static bool HoldsTable(const GumboNode& element, int depth) {
        if (depth >= kMaxDepth) {
            return false;
        }
        for (const GumboNode* child : Children(element)) {
            if (IsElement(*child) &&
                (GumboTagName(child->v.element) == "table" || HoldsTable(*child, depth + 1))) {
                return true;
            }
        }
        return false;
    }

    void Body(const GumboNode& body, int depth) {
        // A span standing alone is a single copied cell: the reader needs the body whole.
        const GumboNode* single = nullptr;
        int shown = 0;
        for (const GumboNode* child : Children(body)) {
            bool nothing = false;
            if (IsText(*child)) {
                nothing = IsBlankText(*child);
            } else {
                const std::string name = GumboTagName(child->v.element);
                nothing = name == "script" || name == "style" || name == "br";
            }
            if (!nothing) {
                single = child;
                ++shown;
            }
        }
        if (depth >= kMaxDepth ||
            (shown == 1 && IsElement(*single) && GumboTagName(single->v.element) == "span")) {
            FReader.WholeBody(Copy(body, depth));
            return;
        }
        for (const GumboNode* child : Children(body)) {
            Top(*child, depth + 1);
        }
    }

    void Top(const GumboNode& node, int depth) {
        if (!IsElement(node) || depth >= kMaxDepth) {
            FReader.BodyChild(Copy(node, depth));
            return;
        }
        const std::string name = GumboTagName(node.v.element);
        if (name == "table") {
            Table(node, depth);
        } else if (name != "script" && name != "style" && name != "br" && HoldsTable(node, depth)) {
            FReader.Surrounding(Shallow(node));
            for (const GumboNode* child : Children(node)) {
                Top(*child, depth + 1);
            }
        } else {
            FReader.BodyChild(Copy(node, depth));
        }
    }

    void Table(const GumboNode& table, int depth) {
        FReader.TableStart(Shallow(table));
        for (const GumboNode* child : Children(table)) {
            const bool group = IsElement(*child) && depth + 1 < kMaxDepth &&
                               (GumboTagName(child->v.element) == "thead" ||
                                GumboTagName(child->v.element) == "tbody" ||
                                GumboTagName(child->v.element) == "tfoot");
            if (!group) {
                FReader.TableChild(Copy(*child, depth + 1));
                continue;
            }
            FReader.GroupStart(Shallow(*child));
            for (const GumboNode* row : Children(*child)) {
                FReader.GroupChild(Copy(*row, depth + 2));
            }
            FReader.GroupEnd();
        }
        FReader.TableEnd();
    }

    const TControlStandIns& FStandIns;
    TMarkupUnitReader FReader;
};

TMarkupReadResult ReadHtml(const std::string& text, const TControlStandIns& standIns,
                           const TMarkupReadOptions& options) {
    GumboOptions gumboOptions = kGumboDefaultOptions;
    gumboOptions.max_errors = 0;
    const std::unique_ptr<GumboOutput, TGumboFree> output(
        gumbo_parse_with_options(&gumboOptions, text.data(), text.size()));
    if (!output) {
        throw std::bad_alloc();
    }
    return TGumboReader(standIns, options).Read(*output->root);
}

}  // namespace

std::string DecodeMarkupText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    const std::string declared = DeclaredEncoding(bytes);
    if (IsShiftJisName(declared)) {
        if (std::optional<std::string> text = Cp932ToUtf8(bytes)) {
            return *text;
        }
    } else if (!declared.empty() && declared != "utf-8" && declared != "utf8") {
        if (std::optional<std::string> text = ConvertWithIconv(bytes, declared)) {
            return *text;
        }
    }
    if (std::optional<std::string> text = DecodeFileText(bytes)) {
        return *text;
    }
    return Utf16ToUtf8(Utf8ToUtf16(bytes));
}

TParsedMarkup ParseMarkup(std::string_view bytes) {
    return ParseMarkupText(DecodeMarkupText(bytes));
}

namespace {

// The text the parsers read, as PreparedText gives it, its limits not checked yet.
std::string UncheckedText(std::string decoded) {
    const std::size_t header = decoded.size() - SkipClipboardHeader(decoded).size();
    decoded.erase(0, header);
    return WrapBareRows(std::move(decoded));
}

// The text the parsers read: without a clipboard header, bare rows put into a table, within
// the limits. Refused before either parser builds a tree: a deep one overflowed the stack in
// freeing.
std::string PreparedText(std::string decoded) {
    std::string text = UncheckedText(std::move(decoded));
    CheckMarkupLimits(text);
    return text;
}

TParsedMarkup ParsePrepared(const std::string& text, const TControlStandIns& standIns) {
    TParsedMarkup parsed;
    if (std::optional<TMarkupNode> element = ParseXml(text)) {
        parsed = {std::move(*element), TMarkupSyntax::msXml};
    } else {
        parsed = {ParseHtml(text), TMarkupSyntax::msHtml};
    }
    standIns.Restore(parsed.DocumentElement);
    return parsed;
}

// The limits of a long text checked on a thread of their own while Quillet's own markup
// streams: the stream is given only text the check has passed, so it never meets what the
// check refuses, and the refusal is thrown once both have stopped.
class TLimitsAlongside {
public:
    explicit TLimitsAlongside(std::string_view text)
        : FText(text), FThread([this] { Check(); }) {}
    TLimitsAlongside(const TLimitsAlongside&) = delete;
    TLimitsAlongside& operator=(const TLimitsAlongside&) = delete;
    ~TLimitsAlongside() {
        if (FThread.joinable()) {
            FThread.join();
        }
    }

    // Waits until the text before end is checked: false when the check refused something
    // before it.
    bool Passed(std::size_t end) {
        std::unique_lock<std::mutex> lock(FMutex);
        FChanged.wait(lock, [&] { return FPassed >= end || FDone; });
        return FPassed >= end;
    }

    // Waits for the check to end; throws its refusal.
    void Finish() {
        FThread.join();
        if (FRefusal) {
            std::rethrow_exception(FRefusal);
        }
    }

private:
    void Check() {
        std::exception_ptr refusal;
        try {
            CheckLimitsTelling(FText, [this](std::size_t at) { Tell(at, false); });
        } catch (...) {
            refusal = std::current_exception();
        }
        FRefusal = refusal;
        Tell(refusal ? 0 : FText.size(), true);
    }

    void Tell(std::size_t passed, bool done) {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FPassed = std::max(FPassed, passed);
            FDone = done;
        }
        FChanged.notify_all();
    }

    std::string_view FText;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::size_t FPassed = 0;
    bool FDone = false;
    std::exception_ptr FRefusal;
    std::thread FThread;  // last: it starts once the rest is made
};

// Texts at least this long are checked alongside the stream; a shorter one is read sooner than
// a thread starts.
constexpr std::size_t kCheckAlongside = 1 << 20;

// Text within the limits that did not stream, read from a tree.
TMarkupReadResult ReadFromTree(const std::string& text, const TControlStandIns& standIns,
                               const TMarkupReadOptions& options) {
    if (std::optional<TMarkupNode> element = ParseXml(text)) {
        standIns.Restore(*element);
        return ReadParsedMarkup({std::move(*element), TMarkupSyntax::msXml}, options);
    }
    return ReadHtml(text, standIns, options);
}

// Text within the limits: Quillet's own markup is streamed; anything else is read from a tree.
TMarkupReadResult ReadChecked(std::string text, const TMarkupReadOptions& options) {
    const TControlStandIns standIns(text);
    if (std::optional<TMarkupReadResult> own =
            TOwnXmlStream(standIns, options).Read(text, kStreamChunk)) {
        return std::move(*own);
    }
    return ReadFromTree(text, standIns, options);
}

// ReadChecked of text whose limits are checked first: a long text that needs no stand-ins
// (which would change it under the check) is checked alongside its streaming.
TMarkupReadResult ReadPrepared(std::string text, const TMarkupReadOptions& options) {
    if (text.size() < kCheckAlongside || TControlStandIns::Needed(text)) {
        CheckMarkupLimits(text);
        return ReadChecked(std::move(text), options);
    }
    std::optional<TLimitsAlongside> limits;
    try {
        limits.emplace(text);
    } catch (const std::system_error&) {
        // No thread to be had: checked first after all.
        CheckMarkupLimits(text);
        return ReadChecked(std::move(text), options);
    }
    const TControlStandIns standIns(text, false);
    std::optional<TMarkupReadResult> own;
    try {
        own = TOwnXmlStream(standIns, options)
                  .Read(text, kStreamChunk, [&](std::size_t end) { return limits->Passed(end); });
    } catch (...) {
        limits->Finish();  // a refusal goes first, as when the check comes before
        throw;
    }
    limits->Finish();
    if (own) {
        return std::move(*own);
    }
    return ReadFromTree(text, standIns, options);
}

}  // namespace

TParsedMarkup ParseMarkupText(std::string_view decoded) {
    std::string text = PreparedText(std::string(decoded));
    const TControlStandIns standIns(text);
    return ParsePrepared(text, standIns);
}

std::optional<TMarkupReadResult> StreamOwnMarkupText(std::string_view text,
                                                     const TMarkupReadOptions& options,
                                                     std::size_t chunkSize) {
    std::string prepared = PreparedText(std::string(text));
    const TControlStandIns standIns(prepared);
    return TOwnXmlStream(standIns, options).Read(prepared, std::max<std::size_t>(chunkSize, 1));
}

TMarkupOrigin OriginOf(const TParsedMarkup& parsed) {
    return parsed.Syntax == TMarkupSyntax::msXml && LooksLikeOwnMarkup(parsed.DocumentElement)
               ? TMarkupOrigin::moOwn
               : TMarkupOrigin::moForeign;
}

TMarkupReadResult ReadParsedMarkup(const TParsedMarkup& parsed, const TMarkupReadOptions& options) {
    return ReadMarkupTree(parsed.DocumentElement, options, OriginOf(parsed));
}

namespace {

// Entities a document declares itself are read as the text of their references; the user is
// told, at the front of what was left out.
TMarkupReadResult NoteDeclaredEntities(TMarkupReadResult read, bool declared) {
    if (declared) {
        read.LeftOut.insert(read.LeftOut.begin(),
                            {0, 0, 0, "文書で宣言された実体（展開せず、参照のまま読み込みました）"});
    }
    return read;
}

// DecodeMarkupText of bytes given up by the caller. UTF-8 that needs no change, as most files
// are, is taken as it stands rather than copied; other bytes are let go of once decoded.
std::string DecodeOwnedMarkup(std::string bytes) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    std::string_view text = bytes;
    const bool mark = text.starts_with(kMark);
    if (mark) {
        text.remove_prefix(kMark.size());
    }
    const std::string declared = DeclaredEncoding(text);
    // DecodeFileText would stop at a zero byte and drop a second mark; such bytes take the
    // long way.
    if ((declared.empty() || declared == "utf-8" || declared == "utf8") &&
        !text.starts_with(kMark) && text.find('\0') == std::string_view::npos &&
        IsValidUtf8(text)) {
        if (mark) {
            bytes.erase(0, kMark.size());
        }
        return bytes;
    }
    std::string decoded = DecodeMarkupText(bytes);
    std::string().swap(bytes);
    return decoded;
}

}  // namespace

TMarkupReadResult ReadMarkup(std::string_view bytes, const TMarkupReadOptions& options) {
    return NoteDeclaredEntities(ReadPrepared(UncheckedText(DecodeMarkupText(bytes)), options),
                                DeclaresEntities(bytes));
}

TMarkupReadResult ReadOwnedMarkup(std::string bytes, const TMarkupReadOptions& options) {
    const bool declared = DeclaresEntities(bytes);
    return NoteDeclaredEntities(
        ReadPrepared(UncheckedText(DecodeOwnedMarkup(std::move(bytes))), options), declared);
}

TMarkupReadResult ReadMarkup(std::string_view bytes, std::string_view emptyCells) {
    return ReadMarkup(bytes, TMarkupReadOptions{emptyCells});
}

TMarkupReadResult ReadMarkupText(std::string_view text, const TMarkupReadOptions& options) {
    return NoteDeclaredEntities(ReadPrepared(UncheckedText(std::string(text)), options),
                                DeclaresEntities(text));
}
