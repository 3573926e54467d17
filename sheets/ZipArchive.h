#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What reading one book may cost, checked before the memory is spent.
struct TZipLimits {
    std::uint64_t PartBytes = 512ull * 1024 * 1024;   // one part, inflated
    std::uint64_t BookBytes = 1024ull * 1024 * 1024;  // all parts read, inflated
    // A part may inflate to at most Ratio times its compressed size once past RatioFrom bytes:
    // below that, small parts of repeated markup legitimately pack very tightly.
    std::uint64_t Ratio = 250;
    std::uint64_t RatioFrom = 8ull * 1024 * 1024;
};

// One part of an archive as it inflates, a chunk at a time, the limits checked on every
// chunk; the archive must outlive it.
class TZipPartStream {
public:
    virtual ~TZipPartStream() = default;
    // Up to size bytes into buffer; 0 at the end. Throws ESheetError for a damaged part and
    // ESheetLimit past a limit, naming the part.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// A zip archive held in memory, read through libzip. Parts are inflated in chunks and the
// limits are checked on the bytes actually inflated, never on the sizes the archive declares.
class TZipArchive {
public:
    // name is for the messages. Throws ESheetError for bytes that are no zip or a damaged one.
    TZipArchive(std::string_view bytes, std::string name, TZipLimits limits = {});
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;
    ~TZipArchive();

    bool Has(const std::string& part) const;
    std::vector<std::string> Names() const;
    // The inflated part; throws ESheetError when it is missing, encrypted or damaged and
    // ESheetLimit past a limit, naming the part.
    std::string Read(const std::string& part);
    // The part as a stream, for parts too large to hold whole (the sheets).
    std::unique_ptr<TZipPartStream> Open(const std::string& part);
    // The first bytes of a part (at most count), for a look at what it is.
    std::string Peek(const std::string& part, std::size_t count);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
