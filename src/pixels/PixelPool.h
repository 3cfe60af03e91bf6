// Storage for the pieces of working pixel buffers, kept between calls.
//
// Every pixel operation loads, changes and frees a buffer as large as the
// picture in 24 bits (72 MB for 24 megapixels). Taking fresh memory for each
// call costs a page fault per page on first touch, more than a pass over the
// pixels, so large blocks are kept after use and handed to the next buffer
// that fits. Memory cost: at most kKeptBlocks blocks stay allocated between
// calls, each the size of a recently used large buffer; a kept block that has
// not been used for kMaxIdle acquisitions (because the pictures got smaller)
// is freed, as is everything by TrimPixelPool.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pictora {

// Blocks of at least this size are pooled; smaller ones come straight from
// the heap, which reuses them cheaply itself.
constexpr size_t kPooledBlockBytes = size_t(1) << 20;
constexpr int kKeptBlocks = 2;
constexpr int kMaxIdle = 16;

// One block of pixel memory, uninitialised; given back to the pool when
// destroyed.
class TPixelBlock {
public:
    TPixelBlock() = default;
    // Raises EOutOfMemory when the block cannot be allocated.
    explicit TPixelBlock(size_t Bytes);
    ~TPixelBlock();
    TPixelBlock(TPixelBlock&& Other) noexcept;
    TPixelBlock& operator=(TPixelBlock&& Other) noexcept;
    TPixelBlock(const TPixelBlock&) = delete;
    TPixelBlock& operator=(const TPixelBlock&) = delete;

    uint8_t* Data() const { return FData; }
    size_t Capacity() const { return FCapacity; }

private:
    void Reset();
    uint8_t* FData = nullptr;
    size_t FCapacity = 0;
};

// Frees every block the pool keeps.
void TrimPixelPool();
// Bytes the pool keeps allocated between calls.
size_t PixelPoolBytes();

// For tests: from now on a block of more than Limit bytes fails as if memory
// had run out (0 lifts the limit).
void SetPixelBlockLimit(size_t Limit);

}  // namespace pictora
