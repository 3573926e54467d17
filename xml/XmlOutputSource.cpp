/*
 * Buffers UTF-8 for the stream. Write turns UTF-16 text into bytes: runs of printable ASCII are
 * copied directly, and anything else is decoded, checked and encoded. Put and Flush pass a full or
 * final buffer to the stream. FFailed is set once and stops all later output.
 */
#include "XmlOutputSource.h"

#include <algorithm>

#include "Utf.h"
#include "XmlName.h"

TXmlOutputSource::TXmlOutputSource(TStream& stream, std::size_t bufferSize)
    : FStream(stream),
      FBuffer(std::make_unique_for_overwrite<char[]>(bufferSize)),
      FSize(bufferSize) {}

bool TXmlOutputSource::Write(std::u16string_view text) {
    if (FFailed) {
        return false;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        // Markup is mostly printable ASCII: copy runs of it straight into the buffer.
        if (text[i] < 0x80 && text[i] >= 0x20 && FUsed < FSize) {
            // Bounded by both the remaining text and the free space. With 4 bytes free and 10
            // ASCII characters, 4 are copied and the fifth goes through Put, which flushes first.
            const std::size_t stop = i + std::min(text.size() - i, FSize - FUsed);
            while (i < stop && text[i] < 0x80 && text[i] >= 0x20) {
                FBuffer[FUsed++] = static_cast<char>(text[i++]);
            }
            continue;
        }
        char32_t c = NextUtf16CodePoint(text, i);
        if (!IsXmlChar(c)) {
            c = kReplacementCharacter;
            ++FReplaced;
        }
        char bytes[4];
        const std::size_t count = EncodeUtf8(c, bytes);
        for (std::size_t k = 0; k < count; ++k) {
            if (!Put(bytes[k])) {
                return false;
            }
        }
    }
    return true;
}

bool TXmlOutputSource::Flush() {
    if (FFailed) {
        return false;
    }
    if (FUsed > 0) {
        // The buffer is emptied even when the write failed, and the failure then blocks every
        // later call.
        FFailed = !FStream.Write(std::string_view(FBuffer.get(), FUsed));
        FUsed = 0;
    }
    return !FFailed;
}
