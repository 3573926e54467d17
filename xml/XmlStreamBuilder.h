#pragma once

#include <string_view>

#include "XmlOutputSource.h"
#include "XmlStandardDomReader.h"

// The middle stage of the writer: turns the reader's events into markup text. Elements are
// written as start and end tag; only an empty line break ("br") takes the short form "<br />",
// which is the one a browser reads as a single line break.
class TXmlStreamBuilder final : public TXmlEventHandler {
public:
    // encodingName is the name put into the XML declaration of a whole document.
    TXmlStreamBuilder(TXmlOutputSource& output, std::u16string_view encodingName)
        : FOutput(output), FEncodingName(encodingName) {}

    bool XmlDeclaration() override;
    bool StartElement(std::u16string_view tagName, TdomAttrList attributes) override;
    bool EndElement(std::u16string_view tagName) override;
    bool EmptyElement(std::u16string_view tagName, TdomAttrList attributes) override;
    // CR becomes "&#xD;" so that it survives a reader's line-end normalisation; "&", "<" and
    // ">" become entity references; everything else, line feeds and quotes included, is kept.
    bool Characters(std::u16string_view text) override;
    // name="value" with the value escaped as in a start tag: "&", "<", '"', tab, LF and CR
    // become references.
    bool Attribute(std::u16string_view name, std::u16string_view value) override;

private:
    bool WriteStartTag(std::u16string_view tagName, TdomAttrList attributes);
    bool WriteAttributeValue(std::u16string_view value);

    TXmlOutputSource& FOutput;
    std::u16string_view FEncodingName;
};
