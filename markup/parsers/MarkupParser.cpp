#include "MarkupParser.h"

#include <gumbo.h>
#include <iconv.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>
#include <optional>

#include "CodePage.h"
#include "Utf.h"

namespace {

// Deeper elements are cut off (and marked) so that copying and freeing never run out of stack.
constexpr int kMaxDepth = 200;
// Where an encoding declaration is looked for.
constexpr std::size_t kDeclarationScan = 4096;

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters change, so the lowered copy has the same length and offsets as the original;
// WrapBareRows relies on this when it cuts the original text at positions found in the lowered
// one.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return LowerAscii(c); });
    return lower;
}

// The value after the first occurrence of key (e.g. "charset") followed by "=", without
// quotes; empty when there is none.
std::string DeclaredValue(std::string_view lowerHead, std::string_view key) {
    // Each occurrence of the key is tried in turn, and one not followed by optional blanks and "="
    // is passed over. For example, `charset = "shift_jis";` yields shift_jis, because the value
    // stops at the first character that is not alphanumeric or one of "-_.:".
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

std::string DeclaredEncoding(std::string_view bytes) {
    // Only the scanned head is lowered. "encoding" is looked for only within the XML declaration,
    // up to "?>", or in the whole head when "?>" is missing. "charset" anywhere in the head, as in
    // a meta tag, is the fallback.
    const std::string head = LowerAscii(bytes.substr(0, kDeclarationScan));
    if (head.starts_with("<?xml")) {
        const std::string_view declaration = std::string_view(head).substr(0, head.find("?>"));
        if (std::string encoding = DeclaredValue(declaration, "encoding"); !encoding.empty()) {
            return encoding;
        }
    }
    return DeclaredValue(head, "charset");
}

// Compared with the lowered declared name; a match is decoded by Cp932ToUtf8 instead of iconv.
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
    // iconv_open reports an unknown encoding name as (iconv_t)-1.
    const iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    // Closes the descriptor on every return path, including the failed conversion.
    const std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
    // Room for four output bytes per input byte plus slack; if the output did not fit, iconv would
    // return -1 and the result would be nullopt.
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    // An invalid or incomplete sequence fails the whole conversion, and DecodeMarkupText then
    // falls back to detection.
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        return std::nullopt;
    }
    // Trims the buffer to the bytes actually written.
    out.resize(out.size() - outLeft);
    return out;
}

// Drops the header a clipboard puts before the markup ("Version:0.9", "StartHTML:…").
std::string_view SkipClipboardHeader(std::string_view text) {
    // For "Version:0.9\r\nStartHTML:…<html>…", the result starts at the first "<". Without any "<"
    // it is empty, and text not starting with "Version:" is returned unchanged.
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
    // For each name, the first occurrence (or the last, when searching backwards) followed by a
    // blank, "/" or ">" counts, so "<tr" matches "<tr>" but not "<track". Across names the
    // earliest (or latest) such occurrence wins. A match ending exactly at the end of the text is
    // rejected.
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
std::string WrapBareRows(std::string_view text) {
    const std::string lower = LowerAscii(text);
    // Any real table tag leaves the text alone, since the parser then has a table to put the rows
    // in.
    if (FindTag(lower, {"<table"}, false) != std::string_view::npos) {
        return std::string(text);
    }
    const std::size_t start = FindTag(lower, {"<tr", "<td", "<th"}, false);
    if (start == std::string_view::npos) {
        return std::string(text);
    }
    // The wrap ends just after the ">" of the last closing row or cell tag. If there is no such
    // tag, it comes before the start, or its ">" is missing, the wrap runs to the end of the text.
    // For example, "<tr><td>1</td></tr>" becomes "<table><tr><td>1</td></tr></table>".
    std::size_t end = FindTag(lower, {"</tr", "</td", "</th"}, true);
    end = end == std::string_view::npos || end < start ? text.size() : lower.find('>', end);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string wrapped(text.substr(0, start));
    wrapped += "<table>";
    wrapped += text.substr(start, end - start);
    wrapped += "</table>";
    wrapped += text.substr(end);
    return wrapped;
}

// Control characters other than tab and line ends are refused by XML and replaced by the
// HTML parser, yet a cell may hold them. They are parsed as stand-ins from the private use
// area, 32 code points that do not occur in the text, and put back afterwards.
class TControlStandIns {
public:
    // Without any such byte, FBase stays 0 and Restore does nothing.
    explicit TControlStandIns(std::string& text) {
        if (std::none_of(text.begin(), text.end(), IsStoodIn)) {
            return;
        }
        // The private use area is tried in aligned blocks of 32 code points from U+E000, and the
        // first block none of whose encodings occurs in the text is taken. Because a found base is
        // at least U+E000, FBase == 0 means no block was found.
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
        // Bytes of multi-byte UTF-8 sequences are at least 0x80, so only ASCII control bytes are
        // replaced. With FBase U+E000, byte 0x01 becomes U+E001.
        for (char c : text) {
            replaced +=
                IsStoodIn(c) ? Encoded(FBase + static_cast<unsigned char>(c)) : std::string(1, c);
        }
        text = std::move(replaced);
    }

    // Puts the control characters back into every name, value and text of the tree.
    void Restore(TMarkupNode& node) const {
        // The recursion is no deeper than the copied tree, which the depth cap already bounds.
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

private:
    static bool IsStoodIn(char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
    }
    static std::string Encoded(char32_t cp) {
        char bytes[4];
        return std::string(bytes, EncodeUtf8(cp, bytes));
    }
    void Restore(std::string& text) const {
        if (text.find(Encoded(FBase).substr(0, 1)) == std::string::npos) {
            return;
        }
        for (char32_t k = 0; k < 32; ++k) {
            const std::string standIn = Encoded(FBase + k);
            for (std::size_t at = text.find(standIn); at != std::string::npos;
                 at = text.find(standIn, at + 1)) {
                text.replace(at, standIn.size(), 1, static_cast<char>(k));
            }
        }
    }

    char32_t FBase = 0;
};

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

std::string XmlText(const xmlChar* text) {
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Yields "prefix:name"; an element or attribute without a namespace, or in a default namespace
// without a prefix, keeps its local name only.
std::string QualifiedName(const xmlNs* ns, const xmlChar* name) {
    std::string qualified;
    if (ns && ns->prefix) {
        qualified = XmlText(ns->prefix) + ":";
    }
    return qualified + XmlText(name);
}

void CopyXml(const xmlNode& node, TMarkupNode& out, int depth) {
    out.Name = QualifiedName(node.ns, node.name);
    // Namespace declarations are listed as xmlns attributes first, so they are kept alongside the
    // ordinary attributes.
    for (const xmlNs* ns = node.nsDef; ns; ns = ns->next) {
        out.Attributes.emplace_back(ns->prefix ? "xmlns:" + XmlText(ns->prefix) : "xmlns",
                                    XmlText(ns->href));
    }
    for (const xmlAttr* attr = node.properties; attr; attr = attr->next) {
        // xmlNodeGetContent allocates the attribute's text, which the unique_ptr frees.
        const std::unique_ptr<xmlChar, TXmlStringFree> value(
            xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attr)));
        out.Attributes.emplace_back(QualifiedName(attr->ns, attr->name), XmlText(value.get()));
    }
    // At the cap a node keeps its name and attributes but loses its children; Truncated is set
    // only if it had any.
    if (depth >= kMaxDepth) {
        out.Truncated = node.children != nullptr;
        return;
    }
    // Comments and processing instructions are skipped; only elements and text are kept.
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

std::optional<TMarkupNode> ParseXml(const std::string& text) {
    // xmlInitParser runs once, on first use, through the static's initialisation.
    static const bool initialised = (xmlInitParser(), true);
    (void)initialised;
    // xmlCtxtReadMemory takes an int length, so longer text goes straight to the HTML parser.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    const std::unique_ptr<xmlParserCtxt, TXmlContextFree> context(xmlNewParserCtxt());
    if (!context) {
        // A failed allocation is raised, not taken as a reason to fall back to HTML.
        throw std::bad_alloc();
    }
    // The text is already UTF-8, so that encoding is forced and any declared one is ignored.
    // XML_PARSE_NONET prevents fetching external resources over the network.
    const std::unique_ptr<xmlDoc, TXmlDocFree> doc(xmlCtxtReadMemory(
        context.get(), text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
    // A document that is not well formed, or not namespace well formed (for instance one using an
    // undeclared prefix), is handed to the HTML parser.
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

// ---- HTML, by gumbo

struct TGumboFree {
    void operator()(GumboOutput* output) const {
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
};

// Known tags get gumbo's normalized name. An unknown tag's name is cut from its original text and
// lowered, so "<My-Cell a=1>" becomes "my-cell".
std::string GumboTagName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        return gumbo_normalized_tagname(element.tag);
    }
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    return LowerAscii(std::string_view(piece.data, piece.length));
}

// Called only for element and template nodes, whose v.element is valid.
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
            // Whitespace-only nodes are kept as text, like any other.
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
    // output->root is the html element, which gumbo creates even for a fragment, so the copied
    // root is an element.
    CopyGumbo(*output->root, root, 0);
    return root;
}

}  // namespace

std::string DecodeMarkupText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    // A stripped prefix lets a declaration at the very start still be found as "<?xml".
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
    // Taken as UTF-8 and passed through UTF-16 and back when detection finds nothing.
    return Utf16ToUtf8(Utf8ToUtf16(bytes));
}

TParsedMarkup ParseMarkup(std::string_view bytes) {
    return ParseMarkupText(DecodeMarkupText(bytes));
}

TParsedMarkup ParseMarkupText(std::string_view decoded) {
    std::string text = WrapBareRows(SkipClipboardHeader(decoded));
    const TControlStandIns standIns(text);
    TParsedMarkup parsed;
    // Strict XML is tried first; any text it rejects is parsed as HTML, which always yields a
    // tree.
    if (std::optional<TMarkupNode> element = ParseXml(text)) {
        parsed = {std::move(*element), TMarkupSyntax::msXml};
    } else {
        parsed = {ParseHtml(text), TMarkupSyntax::msHtml};
    }
    standIns.Restore(parsed.DocumentElement);
    return parsed;
}

TMarkupOrigin OriginOf(const TParsedMarkup& parsed) {
    // Only XML that LooksLikeOwnMarkup accepts counts as own markup; any HTML is foreign.
    return parsed.Syntax == TMarkupSyntax::msXml && LooksLikeOwnMarkup(parsed.DocumentElement)
               ? TMarkupOrigin::moOwn
               : TMarkupOrigin::moForeign;
}

TMarkupReadResult ReadParsedMarkup(const TParsedMarkup& parsed, const TMarkupReadOptions& options) {
    return ReadMarkupTree(parsed.DocumentElement, options, OriginOf(parsed));
}

TMarkupReadResult ReadMarkup(std::string_view bytes, const TMarkupReadOptions& options) {
    return ReadParsedMarkup(ParseMarkup(bytes), options);
}

TMarkupReadResult ReadMarkup(std::string_view bytes, std::string_view emptyCells) {
    // Builds the options from the empty-cell text alone.
    return ReadMarkup(bytes, TMarkupReadOptions{emptyCells});
}

TMarkupReadResult ReadMarkupText(std::string_view text, const TMarkupReadOptions& options) {
    return ReadParsedMarkup(ParseMarkupText(text), options);
}
