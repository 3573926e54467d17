#pragma once

#include <stdexcept>
#include <string_view>

#include "Dom.h"
#include "Stream.h"

// A writer setting or argument that is refused.
class EParserException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes a node and its subtree as markup text into a stream: a reader walks the tree, a
// builder turns its events into escaped text, and an output source encodes that text as UTF-8
// and buffers it into the stream. Keeps no state between calls.
class TDomToXmlParser {
public:
    static constexpr int kDefaultBufferSize = 4096;
    static constexpr int kMinBufferSize = 1024;

    // The factory the writer works with; writeNode refuses to run without one.
    TDomImplementation* DOMImpl() const { return FDOMImpl; }
    void SetDOMImpl(TDomImplementation* domImpl) { FDOMImpl = domImpl; }
    // Writes EF BB BF before each node.
    bool UseByteOrderMark() const { return FUseByteOrderMark; }
    void SetUseByteOrderMark(bool value) { FUseByteOrderMark = value; }
    int BufferSize() const { return FBufferSize; }
    // Throws EParserException "BufferSize must not be less than 1024." below 1024.
    void SetBufferSize(int size);
    // Line ends are never converted (the output is UTF-8) and the reader's events are balanced
    // by construction, so the writer has no line-end or strict-checking setting.
    // On, writeNode takes any encoding name and writes the platform's code page, UTF-8.
    bool UseActiveCodePage() const { return FUseActiveCodePage; }
    void SetUseActiveCodePage(bool value) { FUseActiveCodePage = value; }

    // Appends the markup of node to stream. encoding must name UTF-8 (in any case). A node
    // that is not a document gets no XML declaration. Throws EParserException, checked in
    // this order: "DOMImplementation not specified.", "Destination stream not specified.",
    // "Source node not specified.", "Encoding not supported error.". Returns false when the
    // stream refused bytes: the walk stops there and what was written stays.
    bool writeNode(const TdomNode* node, std::string_view encoding, TStream* stream) const;

private:
    TDomImplementation* FDOMImpl = nullptr;
    bool FUseByteOrderMark = false;
    int FBufferSize = kDefaultBufferSize;
    bool FUseActiveCodePage = false;
};
