#pragma once

#include <cstddef>
#include <span>

// Bytes of a regular file mapped into memory, read-only, to be read once for all the passes
// over them instead of copied out of the file for each. Whoever writes the file may still
// change them while they are read. A file cut short while mapped would stop the process when
// the lost pages are touched; here they read as zeros instead, and Faulted() says so, for the
// reader to give up on what it read. One mapping at a time takes those faults over: while one
// lives, no other is made.
class TMappedFile {
public:
    // Maps size bytes of fd from offset; Valid() is false when that could not be done.
    TMappedFile(int fd, long long offset, std::size_t size);
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;
    ~TMappedFile();

    bool Valid() const { return FBase != nullptr; }
    std::span<char> Bytes() const { return {FBytes, FSize}; }
    // Whether some of the bytes were lost to the file becoming shorter (they read as zeros).
    bool Faulted() const;
    // Says that the bytes before at have been read and are not needed again soon: the memory
    // they hold is given back now and then, so that what is held stays small however large
    // the file. Rewind() starts the counting over for another pass from the start.
    void Passed(const char* at);
    void Rewind() { FPassed = FFirstPage; }

private:
    char* FBase = nullptr;  // the mapping, from a page's start
    std::size_t FLength = 0;
    char* FBytes = nullptr;
    std::size_t FSize = 0;
    char* FFirstPage = nullptr;
    char* FPassed = nullptr;  // pages before it have been given back in this pass
};
