#include "SheetXml.h"

#include <libxml/xmlreader.h>

#include "SheetErrors.h"

namespace {

struct TReaderFree {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

std::string_view View(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// libxml2 would print what it finds wrong on standard error, quoting the part's bytes; the
// reader's failure is told by our own message instead.
void Silent(void*, xmlErrorPtr) {}
void SilentGeneric(void*, const char*, ...) {}

}  // namespace

struct TSheetXml::TImpl {
    std::unique_ptr<xmlTextReader, TReaderFree> Reader;
};

TSheetXml::TSheetXml(std::string_view bytes, std::string name)
    : FImpl(std::make_unique<TImpl>()), FName(std::move(name)) {
    static const bool initialised = (xmlInitParser(), true);
    (void)initialised;
    xmlSetGenericErrorFunc(nullptr, &SilentGeneric);
    // No XML_PARSE_NOENT (entities stay references), no XML_PARSE_DTDLOAD or DTDATTR (no
    // outside document is fetched), XML_PARSE_NONET (nor anything else from the network).
    FImpl->Reader.reset(xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                           nullptr,
                                           XML_PARSE_NONET | XML_PARSE_NOERROR |
                                               XML_PARSE_NOWARNING | XML_PARSE_HUGE));
    if (!FImpl->Reader) {
        throw std::bad_alloc();
    }
    xmlTextReaderSetStructuredErrorHandler(FImpl->Reader.get(), &Silent, nullptr);
}

TSheetXml::~TSheetXml() = default;

bool TSheetXml::Next() {
    xmlTextReader* reader = FImpl->Reader.get();
    const int read = xmlTextReaderRead(reader);
    if (read < 0) {
        throw ESheetError(FName + " は XML として壊れているため読み込めません");
    }
    if (read == 0) {
        FKind = TNode::nkOther;
        return false;
    }
    switch (xmlTextReaderNodeType(reader)) {
        case XML_READER_TYPE_ELEMENT:
            FKind = TNode::nkStart;
            break;
        case XML_READER_TYPE_END_ELEMENT:
            FKind = TNode::nkEnd;
            break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            FKind = TNode::nkText;
            break;
        case XML_READER_TYPE_DOCUMENT_TYPE:
        case XML_READER_TYPE_ENTITY_REFERENCE:
        case XML_READER_TYPE_ENTITY:
            throw ESheetError(FName +
                              " に文書型宣言か実体参照があるため読み込みません（表計算ソフトの"
                              "ファイルにはないものです）");
        default:
            FKind = TNode::nkOther;
            break;
    }
    return true;
}

std::string_view TSheetXml::Name() const {
    return View(xmlTextReaderConstLocalName(FImpl->Reader.get()));
}

std::string_view TSheetXml::Namespace() const {
    return View(xmlTextReaderConstNamespaceUri(FImpl->Reader.get()));
}

bool TSheetXml::IsEmpty() const {
    return xmlTextReaderIsEmptyElement(FImpl->Reader.get()) == 1;
}

int TSheetXml::Depth() const {
    return xmlTextReaderDepth(FImpl->Reader.get());
}

std::string_view TSheetXml::Text() const {
    return View(xmlTextReaderConstValue(FImpl->Reader.get()));
}

std::string TSheetXml::Attribute(const char* name, const char* ns) const {
    xmlChar* value =
        ns ? xmlTextReaderGetAttributeNs(FImpl->Reader.get(), BAD_CAST name, BAD_CAST ns)
           : xmlTextReaderGetAttribute(FImpl->Reader.get(), BAD_CAST name);
    if (!value) {
        return {};
    }
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

bool TSheetXml::HasAttribute(const char* name, const char* ns) const {
    xmlChar* value =
        ns ? xmlTextReaderGetAttributeNs(FImpl->Reader.get(), BAD_CAST name, BAD_CAST ns)
           : xmlTextReaderGetAttribute(FImpl->Reader.get(), BAD_CAST name);
    const bool has = value != nullptr;
    xmlFree(value);
    return has;
}

void TSheetXml::Skip() {
    if (FKind != TNode::nkStart || IsEmpty()) {
        return;
    }
    const int depth = Depth();
    while (Next()) {
        if (FKind == TNode::nkEnd && Depth() == depth) {
            return;
        }
    }
}
