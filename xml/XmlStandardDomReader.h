#pragma once

#include <string_view>

#include "Dom.h"

// What the reader reports while it walks a tree. Each call returns false to stop the walk.
class TXmlEventHandler {
public:
    virtual ~TXmlEventHandler() = default;
    // A document node; its children follow.
    virtual bool XmlDeclaration() = 0;
    virtual bool StartElement(std::u16string_view tagName, TdomAttrList attributes) = 0;
    virtual bool EndElement(std::u16string_view tagName) = 0;
    // An element without children: a start and an end tag unless the handler knows better.
    virtual bool EmptyElement(std::u16string_view tagName, TdomAttrList attributes) {
        return StartElement(tagName, attributes) && EndElement(tagName);
    }
    virtual bool Characters(std::u16string_view text) = 0;
    // An attribute node handed to the reader by itself.
    virtual bool Attribute(std::u16string_view name, std::u16string_view value) = 0;
};

// The first stage of the writer: walks a node and its subtree depth-first in child order and
// reports each node to the handler.
class TXmlStandardDomReader {
public:
    explicit TXmlStandardDomReader(TXmlEventHandler& handler) : FHandler(handler) {}
    // False when the handler stopped the walk. Walks without recursion, so any depth is fine.
    bool Parse(const TdomNode& node);

private:
    bool Enter(const TdomNode& node);
    bool Leave(const TdomNode& node);

    TXmlEventHandler& FHandler;
};
