#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Bump allocator behind one document: nodes and their characters are carved from large blocks
// and all released together when the document goes, so a tree of millions of nodes costs a few
// hundred allocations and its release costs as many frees. Nothing is freed one by one.
class TdomArena {
public:
    TdomArena() = default;
    TdomArena(const TdomArena&) = delete;
    TdomArena& operator=(const TdomArena&) = delete;

    // Uninitialised storage; align is a power of two not above alignof(std::max_align_t).
    void* Allocate(std::size_t size, std::size_t align);
    // Grows the most recent allocation [block, block + size) by extra bytes in place when the
    // current block has room; false otherwise (the caller then copies).
    bool TryExtend(const void* block, std::size_t size, std::size_t extra);
    // Bytes obtained from the heap so far.
    std::size_t ReservedBytes() const { return FReserved; }

private:
    static constexpr std::size_t kFirstBlock = 4096;
    static constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

    std::byte* NewBlock(std::size_t size);

    std::vector<std::unique_ptr<std::byte[]>> FBlocks;
    std::byte* FTop = nullptr;
    std::byte* FEnd = nullptr;
    std::size_t FNextBlockSize = kFirstBlock;
    std::size_t FReserved = 0;
};
