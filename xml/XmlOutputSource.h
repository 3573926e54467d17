#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "Stream.h"

// The last stage of the writer: encodes markup text as UTF-8 into a buffer and hands the buffer
// to the stream each time it is full and once more on Flush. After the stream has refused bytes
// the source writes nothing more and every call returns false.
class TXmlOutputSource {
public:
    TXmlOutputSource(TStream& stream, std::size_t bufferSize);
    TXmlOutputSource(const TXmlOutputSource&) = delete;
    TXmlOutputSource& operator=(const TXmlOutputSource&) = delete;

    // Each call is encoded on its own: a surrogate left unpaired at either end of text becomes
    // U+FFFD, and so does every character that XML does not allow (counted in Replaced).
    bool Write(std::u16string_view text);
    std::size_t Replaced() const { return FReplaced; }
    bool Flush();
    bool Failed() const { return FFailed; }

private:
    bool Put(char byte) {
        if (FUsed == FSize && !Flush()) {
            return false;
        }
        FBuffer[FUsed++] = byte;
        return true;
    }

    TStream& FStream;
    std::unique_ptr<char[]> FBuffer;
    std::size_t FSize;
    std::size_t FUsed = 0;
    bool FFailed = false;
    std::size_t FReplaced = 0;
};
