#pragma once

#include <string>
#include <string_view>

#include "Dom.h"
#include "DomToXmlParser.h"
#include "Stream.h"
#include "Utf.h"

// The bytes the writer produces for node, as the output chain asks for them.
inline std::string WriteToString(const TdomNode& node) {
    static TDomImplementation impl;
    TDomToXmlParser parser;
    parser.SetDOMImpl(&impl);
    TMemoryStream stream;
    if (!parser.writeNode(&node, "UTF-8", &stream)) {
        return "<write failed>";
    }
    return stream.Data();
}

// The bytes of every child of node written one after another.
inline std::string WriteChildren(const TdomNode& node) {
    std::string result;
    for (const TdomNode* child : node.childNodes()) {
        result += WriteToString(*child);
    }
    return result;
}

inline TdomElement* AddElement(TdomDocument& doc, TdomNode& parent, std::u16string_view name) {
    return parent.appendChild(doc.createElement(name))->asElement();
}

inline TdomText* AddText(TdomDocument& doc, TdomNode& parent, std::u16string_view text) {
    return parent.appendChild(doc.createTextNode(text))->asText();
}

// Readable UTF-8 for failure messages.
inline std::string U8(std::u16string_view text) {
    return Utf16ToUtf8(text);
}
