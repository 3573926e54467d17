/*
 * Reads text as XML with libxml2 and copies its document element into a TMarkupNode tree, so the
 * rest of the reader needs no libxml2 types. Any reason to leave the text to the HTML parser gives
 * nullopt: entity declarations, a length past int, failed well-formedness, no root, or an entity
 * reference met while copying. CopyXml recurses with a depth count and throws TXmlParsed to
 * abandon a copy part way. A TSilentXml keeps libxml2 silent for the whole call.
 */
#include "XmlTreeParser.h"

#include <cstdint>
#include <memory>
#include <new>

#include "MarkupLimits.h"
#include "SilentXml.h"

namespace {

struct TXmlParsed {};  // thrown when a document is not plain enough to be taken as XML

struct TXmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct TXmlStringFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// Gives "prefix:name"; a node without a namespace, or with one that has no prefix, gives the bare
// name.
std::string QualifiedName(const xmlNs* ns, const xmlChar* name) {
    std::string qualified;
    if (ns && ns->prefix) {
        qualified = XmlText(ns->prefix) + ":";
    }
    return qualified + XmlText(name);
}

// Namespace declarations come first as xmlns attributes, then the attributes, whose values
// xmlNodeGetContent joins from their children and the unique_ptr frees. The root is copied at
// depth 0; at kMaxCopiedDepth the attributes are kept, the children dropped and Truncated set only
// when there were some.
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
    if (depth >= kMaxCopiedDepth) {
        out.Truncated = node.children != nullptr;
        return;
    }
    for (const xmlNode* child = node.children; child; child = child->next) {
        switch (child->type) {
            case XML_ELEMENT_NODE:
                CopyXml(*child, out.Children.emplace_back(), depth + 1);
                break;
            case XML_TEXT_NODE:
            // XML_PARSE_NOCDATA already merges CDATA into text; both kinds become text nodes
            // either way.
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
            // Comments, processing instructions and other node kinds are not copied.
            default:
                break;
        }
    }
}

}  // namespace

// The search is case-sensitive and looks for "<!ENTITY" after "<!DOCTYPE" and before the first
// "]>" after it; without "]>" the end is npos, so any later "<!ENTITY" counts.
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
    // Checked before libxml2 sees the text, so no declared entity is ever expanded.
    if (DeclaresEntities(text)) {
        return std::nullopt;
    }
    // xmlCtxtReadMemory takes its length as an int.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    const std::unique_ptr<xmlParserCtxt, TXmlContextFree> context(xmlNewParserCtxt());
    if (!context) {
        // A context that cannot be made is a memory failure, not a reason to try the HTML parser.
        throw std::bad_alloc();
    }
    context->sax->serror = &TSilentXml::Structured;
    const std::unique_ptr<xmlDoc, TXmlDocFree> doc(xmlCtxtReadMemory(
        context.get(), text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
    // A document may come back while wellFormed or nsWellFormed is false; either one sends the
    // text to the HTML parser.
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
