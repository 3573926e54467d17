/*
 * Hands out memory from a growing list of heap blocks by moving a top pointer forward, and frees
 * nothing until the arena itself is destroyed. Allocate carves from the current block and opens a
 * new one when the request does not fit. TryExtend can then grow the newest allocation in place.
 */
#include "DomArena.h"

#include <cstdint>

std::byte* TdomArena::NewBlock(std::size_t size) {
    FBlocks.reserve(FBlocks.size() + 1);  // so that a failure below leaks nothing
    auto block = std::make_unique_for_overwrite<std::byte[]>(size);
    std::byte* start = block.get();
    FBlocks.push_back(std::move(block));
    FReserved += size;
    return start;
}

void* TdomArena::Allocate(std::size_t size, std::size_t align) {
    const auto top = reinterpret_cast<std::uintptr_t>(FTop);
    // Bytes needed to round FTop up to align; with the top address ending in 5 and align 8: (8 -
    // 5) & 7 = 3. An aligned top gives (8 - 0) & 7 = 0, and a null FTop also gives 0.
    const std::size_t pad = (align - (top & (align - 1))) & (align - 1);
    if (FTop && static_cast<std::size_t>(FEnd - FTop) >= size + pad) {
        std::byte* result = FTop + pad;
        FTop = result + size;
        return result;
    }
    // A large request gets a block of its own and leaves the current block in use.
    if (size > FNextBlockSize / 4) {
        return NewBlock(size);
    }
    std::byte* start = NewBlock(FNextBlockSize);
    FEnd = start + FNextBlockSize;
    FTop = start + size;
    // Block sizes run 4096, 8192 and so on, doubling until they reach 1 MiB, and stay at that size
    // after that.
    if (FNextBlockSize < kLargestBlock) {
        FNextBlockSize *= 2;
    }
    return start;
}

bool TdomArena::TryExtend(const void* block, std::size_t size, std::size_t extra) {
    // Only a block ending exactly at FTop is the newest bump allocation, so only that one can grow
    // without overlapping anything.
    if (static_cast<const std::byte*>(block) + size != FTop ||
        static_cast<std::size_t>(FEnd - FTop) < extra) {
        return false;
    }
    FTop += extra;
    return true;
}
