/*
 * Turns reader events into markup text by writing tags, names and escaped text into the output
 * source. Each handler method writes one piece of markup and stops at the first refused write.
 * Text and attribute values go through WriteEscaped, with a per-character table chosen for each
 * context. The tables differ: text keeps quotes, tabs and line feeds, while attribute values
 * escape them.
 */
#include "XmlStreamBuilder.h"

namespace {

// Writes text with the characters for which escape gives a replacement replaced by it.
template <class TEscape>
bool WriteEscaped(TXmlOutputSource& output, std::u16string_view text, TEscape escape) {
    // Start of the run of characters not yet written. Each run between two escaped characters is
    // written with one call, so "a<b" becomes the writes "a", "&lt;" and "b".
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::u16string_view replacement = escape(text[i]);
        // An empty replacement means the character is kept as it is.
        if (replacement.empty()) {
            continue;
        }
        if (!output.Write(text.substr(runStart, i - runStart)) || !output.Write(replacement)) {
            return false;
        }
        runStart = i + 1;
    }
    // Writes the remaining run after the last escaped character, which may be empty.
    return output.Write(text.substr(runStart));
}

std::u16string_view EscapeText(char16_t c) {
    switch (c) {
        case u'\r':
            return u"&#xD;";
        case u'&':
            return u"&amp;";
        case u'<':
            return u"&lt;";
        case u'>':
            return u"&gt;";
        default:
            return {};
    }
}

// Inside double quotes "&", "<" and '"' must be escaped; tabs and line ends become character
// references because a reader turns them into blanks otherwise. ">" is kept.
std::u16string_view EscapeAttributeValue(char16_t c) {
    switch (c) {
        case u'\t':
            return u"&#x9;";
        case u'\n':
            return u"&#xA;";
        case u'\r':
            return u"&#xD;";
        case u'&':
            return u"&amp;";
        case u'<':
            return u"&lt;";
        case u'"':
            // A numeric reference, which means the same as "&quot;".
            return u"&#34;";
        default:
            return {};
    }
}

}  // namespace

bool TXmlStreamBuilder::XmlDeclaration() {
    // The encoding name is written as given, without escaping.
    return FOutput.Write(u"<?xml version=\"1.0\" encoding=\"") && FOutput.Write(FEncodingName) &&
           FOutput.Write(u"\"?>\n");
}

bool TXmlStreamBuilder::WriteAttributeValue(std::u16string_view value) {
    return FOutput.Write(u"\"") && WriteEscaped(FOutput, value, EscapeAttributeValue) &&
           FOutput.Write(u"\"");
}

bool TXmlStreamBuilder::WriteStartTag(std::u16string_view tagName, TdomAttrList attributes) {
    // The start tag is left open so that callers can end it with ">" or " />".
    if (!FOutput.Write(u"<") || !FOutput.Write(tagName)) {
        return false;
    }
    // Each attribute is written in list order as a space, its name and its quoted value. Names are
    // written without escaping.
    for (const TdomAttr* attr : attributes) {
        if (!FOutput.Write(u" ") || !FOutput.Write(attr->name()) || !FOutput.Write(u"=") ||
            !WriteAttributeValue(attr->value())) {
            return false;
        }
    }
    return true;
}

bool TXmlStreamBuilder::StartElement(std::u16string_view tagName, TdomAttrList attributes) {
    return WriteStartTag(tagName, attributes) && FOutput.Write(u">");
}

bool TXmlStreamBuilder::EmptyElement(std::u16string_view tagName, TdomAttrList attributes) {
    // "<br></br>" is two line breaks to a browser.
    if (tagName == u"br") {
        return WriteStartTag(tagName, attributes) && FOutput.Write(u" />");
    }
    return StartElement(tagName, attributes) && EndElement(tagName);
}

bool TXmlStreamBuilder::EndElement(std::u16string_view tagName) {
    return FOutput.Write(u"</") && FOutput.Write(tagName) && FOutput.Write(u">");
}

bool TXmlStreamBuilder::Characters(std::u16string_view text) {
    return WriteEscaped(FOutput, text, EscapeText);
}

bool TXmlStreamBuilder::Attribute(std::u16string_view name, std::u16string_view value) {
    // Unlike attributes in a start tag, a standalone attribute gets no leading space.
    return FOutput.Write(name) && FOutput.Write(u"=") && WriteAttributeValue(value);
}
