#pragma once

// libxml2's own types: included only by the files that read XML with it.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

struct TXmlContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

inline std::string XmlText(const xmlChar* text) {
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// libxml2 tells some failures (a text node past its limit, memory it could not get) on its
// generic channel, standard error, whatever the context's options say, and quotes the
// document's bytes there: a file's escape sequences would reach the terminal raw. While one of
// our parsers runs on a thread, libxml2 is silent on it; what went wrong is known from the
// result, and the document is read from a tree instead, or refused with our own message.
class TSilentXml {
public:
    TSilentXml();
    TSilentXml(const TSilentXml&) = delete;
    TSilentXml& operator=(const TSilentXml&) = delete;
    ~TSilentXml();

    // A structured error handler that drops what it is told, for a parser context's own.
    static void Structured(void*, xmlErrorPtr) {}

private:
    static void Generic(void*, const char*, ...) {}

    xmlGenericErrorFunc FGeneric;
    void* FGenericContext;
    xmlStructuredErrorFunc FStructured;
    void* FStructuredContext;
};
