/*
 * Wraps libxml2's text reader as a pull parser over one package part, either from bytes in memory
 * or from a zip stream that inflates as it is read. Each Next call advances one node and maps
 * libxml2's node types to four kinds. Document-type and entity nodes stop the read with
 * ESheetError. Exceptions thrown by the stream are caught in the C callback, stored in TImpl, and
 * rethrown from the constructor or from Next once libxml2 has returned. The accessors read the
 * node the reader currently stands on, so they are valid only between two Next calls.
 */
#include "SheetXml.h"

#include <libxml/xmlreader.h>

#include <exception>
#include <utility>

#include "SheetErrors.h"
#include "ZipArchive.h"

namespace {

// Deleter that lets unique_ptr free the reader with libxml2's own call.
struct TReaderFree {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

// libxml2 returns null for a missing name or value; that becomes an empty view rather than a view
// of a null pointer.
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
    TZipPartStream* Stream = nullptr;
    // What the stream threw inside libxml2, which C++ exceptions must not cross.
    std::exception_ptr Failure;

    // Called by libxml2 for more input. It returns the byte count, or -1 on failure, which libxml2
    // treats as a read error. The caught exception waits in Failure until control is back in C++.
    static int ReadMore(void* context, char* buffer, int size) {
        auto* impl = static_cast<TImpl*>(context);
        try {
            return static_cast<int>(impl->Stream->Read(buffer, static_cast<std::size_t>(size)));
        } catch (...) {
            impl->Failure = std::current_exception();
            return -1;
        }
    }
};

namespace {

// No XML_PARSE_NOENT (entities stay references), no XML_PARSE_DTDLOAD or DTDATTR (no outside
// document is fetched), XML_PARSE_NONET (nor anything else from the network).
constexpr int kReaderOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;

}  // namespace

TSheetXml::TSheetXml(std::string_view bytes, std::string name)
    : FImpl(std::make_unique<TImpl>()), FName(std::move(name)) {
    // A function-local static runs xmlInitParser only once, however many readers are made.
    static const bool initialised = (xmlInitParser(), true);
    (void)initialised;
    xmlSetGenericErrorFunc(nullptr, &SilentGeneric);
    FImpl->Reader.reset(xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                           nullptr, kReaderOptions));
    if (!FImpl->Reader) {
        // This reader only reads memory, so a null reader here is taken to mean allocation failed.
        throw std::bad_alloc();
    }
    xmlTextReaderSetStructuredErrorHandler(FImpl->Reader.get(), &Silent, nullptr);
}

TSheetXml::TSheetXml(TZipPartStream& stream, std::string name)
    : FImpl(std::make_unique<TImpl>()), FName(std::move(name)) {
    static const bool initialised = (xmlInitParser(), true);
    (void)initialised;
    xmlSetGenericErrorFunc(nullptr, &SilentGeneric);
    FImpl->Stream = &stream;
    FImpl->Reader.reset(
        xmlReaderForIO(&TImpl::ReadMore, nullptr, FImpl.get(), nullptr, nullptr, kReaderOptions));
    if (!FImpl->Reader) {
        // The stream's own error, such as a limit, takes precedence over the general damaged-XML
        // message.
        if (FImpl->Failure) {
            std::rethrow_exception(FImpl->Failure);
        }
        throw ESheetError(FName + " は XML として壊れているため読み込めません");
    }
    xmlTextReaderSetStructuredErrorHandler(FImpl->Reader.get(), &Silent, nullptr);
}

TSheetXml::~TSheetXml() = default;

bool TSheetXml::Next() {
    xmlTextReader* reader = FImpl->Reader.get();
    const int read = xmlTextReaderRead(reader);
    // Checked before the return value: when the stream failed, read is also negative, and the
    // stream's exception is the one reported. exchange clears it so a later call does not throw it
    // again.
    if (FImpl->Failure) {
        std::rethrow_exception(std::exchange(FImpl->Failure, nullptr));
    }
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
            // With entities left unexpanded, a reference shows up as its own node; throwing here
            // means no entity content is ever read as cell text.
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
    // xmlTextReaderGetAttribute returns a copy the caller owns, so it is copied into a string and
    // freed.
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

std::string_view TSheetXml::AttributeView(const char* name) const {
    xmlTextReader* reader = FImpl->Reader.get();
    if (xmlTextReaderMoveToAttribute(reader, BAD_CAST name) != 1) {
        return {};
    }
    const std::string_view value = View(xmlTextReaderConstValue(reader));
    // Moves back from the attribute to its element, so that Name, Depth and IsEmpty describe the
    // element again.
    xmlTextReaderMoveToElement(reader);
    return value;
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
    // The end node that closes this element is the first end node at the same depth; nodes nested
    // inside it lie deeper. If the input ends first, the loop simply stops.
    const int depth = Depth();
    while (Next()) {
        if (FKind == TNode::nkEnd && Depth() == depth) {
            return;
        }
    }
}
