/*
 * Checks the writer's settings and arguments, then builds the three-stage pipeline in one call.
 * The reader walks the node, the builder turns its events into markup, and the output source
 * buffers the UTF-8 bytes into the stream.
 */
#include "DomToXmlParser.h"

#include <algorithm>

#include "AsciiText.h"
#include "XmlOutputSource.h"
#include "XmlStandardDomReader.h"
#include "XmlStreamBuilder.h"

namespace {

bool IsUtf8Name(std::string_view name) {
    return AsciiSameText(name, "UTF-8");
}

}  // namespace

void TDomToXmlParser::SetBufferSize(int size) {
    if (size < kMinBufferSize) {
        throw EParserException("BufferSize must not be less than 1024.");
    }
    FBufferSize = size;
}

bool TDomToXmlParser::writeNode(const TdomNode* node, std::string_view encoding,
                                TStream* stream) const {
    if (!FDOMImpl) {
        throw EParserException("DOMImplementation not specified.");
    }
    if (!stream) {
        throw EParserException("Destination stream not specified.");
    }
    if (!node) {
        throw EParserException("Source node not specified.");
    }
    // With the code-page setting on, the encoding name is not checked at all.
    if (!FUseActiveCodePage && !IsUtf8Name(encoding)) {
        throw EParserException("Encoding not supported error.");
    }
    TXmlOutputSource output(*stream, static_cast<std::size_t>(FBufferSize));
    // U+FEFF goes through the output source like any text, so it reaches the stream as the UTF-8
    // bytes EF BB BF.
    if (FUseByteOrderMark && !output.Write(u"\uFEFF")) {
        return false;
    }
    // The declaration always names UTF-8, whatever encoding string the caller passed.
    TXmlStreamBuilder builder(output, u"UTF-8");
    const bool walked = TXmlStandardDomReader(builder).Parse(*node);
    // Flush runs even after a stopped walk, so bytes already buffered still reach the stream.
    return output.Flush() && walked;
}
