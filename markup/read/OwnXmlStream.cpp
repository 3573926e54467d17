#include "OwnXmlStream.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "AsciiText.h"
#include "AttributeList.h"
#include "SilentXml.h"
#include "XmlTreeParser.h"

namespace {

// Deeper units than the program writes are left to the tree.
constexpr std::size_t kOwnUnitDepth = 32;
// Texts kept aside for their room, at most, and the most room one keeps: a row of very many
// cells or a very long text is not held on to.
constexpr std::size_t kSpareTexts = 4096;
constexpr std::size_t kSpareTextRoom = 1024;
// libxml2's tree cuts a longer text node short (without XML_PARSE_HUGE); such a document is
// left to the tree, to be read as it always was.
constexpr std::size_t kMaxStreamedText = 8'000'000;

// StreamOwnXml: the push parser's callbacks and the unit being read.
class TOwnXmlStream {
public:
    TOwnXmlStream(const TControlStandIns& standIns, const TMarkupReadOptions& options)
        : FStandIns(standIns), FReader(options, TMarkupOrigin::moOwn) {}

    std::optional<TMarkupReadResult> Read(
        std::string_view text, std::size_t chunkSize,
        const std::function<bool(std::size_t)>& passed) {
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
        if (!IsAsciiBlank(text.Text)) {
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

}  // namespace

std::optional<TMarkupReadResult> StreamOwnXml(std::string_view text,
                                              const TControlStandIns& standIns,
                                              const TMarkupReadOptions& options,
                                              std::size_t chunkSize,
                                              const std::function<bool(std::size_t)>& passed) {
    return TOwnXmlStream(standIns, options).Read(text, chunkSize, passed);
}
