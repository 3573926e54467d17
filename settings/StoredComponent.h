#pragma once

#include "ByteStream.h"

// A part of a window whose state can be kept in the store. The component writes and reads its
// own state format; the store only keeps the bytes.
class TStoredComponent {
public:
    virtual ~TStoredComponent() = default;

    // Forms are never stored.
    virtual bool IsForm() const { return false; }
    virtual void WriteState(TByteStream& stream) const = 0;
    // Restores the state from the stream, all or nothing: when the bytes do not hold a valid
    // state it throws (a std::exception) and leaves the component as it was.
    virtual void ReadState(TByteStream& stream) = 0;
};
