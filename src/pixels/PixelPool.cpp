/*
 * Pools large pixel blocks between uses. TPixelBlock takes the best-fitting kept block, or else
 * allocates; small requests go straight to malloc. Reset hands a large block back to the pool,
 * which keeps kKeptBlocks slots under one mutex. Each slot holds a block, its capacity and an idle
 * count. That count grows whenever another block is chosen, and the block is freed once it reaches
 * kMaxIdle.
 */
#include "pixels/PixelPool.h"

#include "platform/SysUtils.h"

#include <QString>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace pictora {

namespace {

// A 2 MiB huge page.
constexpr size_t kHugePage = size_t(2) << 20;

struct TKept {
    uint8_t* Data = nullptr;
    size_t Capacity = 0;
    int Idle = 0;
};

struct TPool {
    std::mutex Lock;
    TKept Kept[kKeptBlocks];
};

TPool& Pool()
{
    // The pool is never destroyed, so blocks released during process exit still find it.
    static TPool* Instance = new TPool;  // lives to the end of the process
    return *Instance;
}

uint8_t* AllocateLarge(size_t Bytes)
{
    // Whole huge pages: the kernel can back the block with 2 MiB pages, which
    // makes first touch and every later pass cheaper.
    const size_t Rounded = (Bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* Data = std::aligned_alloc(kHugePage, Rounded);
    if (Data)
        madvise(Data, Rounded, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(Data);
}

std::atomic<size_t> BlockLimit{0};

}  // namespace

void SetPixelBlockLimit(size_t Limit) { BlockLimit = Limit; }

TPixelBlock::TPixelBlock(size_t Bytes)
{
    if (Bytes == 0)
        return;
    // The limit is checked before the pool or the heap is touched.
    if (const size_t Limit = BlockLimit; Limit != 0 && Bytes > Limit)
        throw EOutOfMemory(QStringLiteral("Out of memory for %1 bytes of pixels").arg(qulonglong(Bytes)));
    if (Bytes >= kPooledBlockBytes) {
        TPool& P = Pool();
        std::lock_guard<std::mutex> Guard(P.Lock);
        int Best = -1;
        // Best fit: the smallest kept block that holds Bytes. With 8 MiB and 80 MiB kept, a 70 MiB
        // request takes the 80 MiB block.
        for (int I = 0; I < kKeptBlocks; ++I) {
            TKept& K = P.Kept[I];
            if (K.Data && K.Capacity >= Bytes && (Best < 0 || K.Capacity < P.Kept[Best].Capacity))
                Best = I;
        }
        for (int I = 0; I < kKeptBlocks; ++I) {
            TKept& K = P.Kept[I];
            if (I == Best || !K.Data)
                continue;
            // Every other kept block ages by one with each large acquisition; after 16
            // acquisitions without being chosen, it is freed.
            if (++K.Idle >= kMaxIdle) {
                std::free(K.Data);
                K = TKept{};
            }
        }
        if (Best >= 0) {
            FData = P.Kept[Best].Data;
            FCapacity = P.Kept[Best].Capacity;
            // The slot is emptied while the block is in use. FCapacity is the kept capacity, which
            // may exceed Bytes.
            P.Kept[Best] = TKept{};
            return;
        }
        FData = AllocateLarge(Bytes);
        // The capacity is recorded as the rounded size, matching what AllocateLarge asked for.
        FCapacity = (Bytes + kHugePage - 1) / kHugePage * kHugePage;
    } else {
        FData = static_cast<uint8_t*>(std::malloc(Bytes));
        FCapacity = Bytes;
    }
    if (!FData) {
        FCapacity = 0;
        throw EOutOfMemory(QStringLiteral("Out of memory for %1 bytes of pixels").arg(qulonglong(Bytes)));
    }
}

TPixelBlock::~TPixelBlock() { Reset(); }

TPixelBlock::TPixelBlock(TPixelBlock&& Other) noexcept : FData(Other.FData), FCapacity(Other.FCapacity)
{
    Other.FData = nullptr;
    Other.FCapacity = 0;
}

TPixelBlock& TPixelBlock::operator=(TPixelBlock&& Other) noexcept
{
    if (this != &Other) {
        Reset();
        FData = Other.FData;
        FCapacity = Other.FCapacity;
        Other.FData = nullptr;
        Other.FCapacity = 0;
    }
    return *this;
}

void TPixelBlock::Reset()
{
    if (!FData)
        return;
    if (FCapacity >= kPooledBlockBytes) {
        TPool& P = Pool();
        std::lock_guard<std::mutex> Guard(P.Lock);
        // Keep it in a free slot, or in place of the smallest kept block when
        // that is smaller than this one.
        int Slot = -1;
        // A free slot is taken first.
        for (int I = 0; I < kKeptBlocks; ++I)
            if (!P.Kept[I].Data) {
                Slot = I;
                break;
            }
        if (Slot < 0) {
            Slot = 0;
            for (int I = 1; I < kKeptBlocks; ++I)
                if (P.Kept[I].Capacity < P.Kept[Slot].Capacity)
                    Slot = I;
            // When even the smallest kept block is at least as large as this one, this block is
            // freed and the pool is left unchanged.
            if (P.Kept[Slot].Capacity >= FCapacity) {
                std::free(FData);
                Slot = -1;
            } else {
                std::free(P.Kept[Slot].Data);
            }
        }
        if (Slot >= 0)
            P.Kept[Slot] = TKept{FData, FCapacity, 0};
    } else {
        std::free(FData);
    }
    // Clearing both fields makes a second Reset, such as from the destructor after a move
    // assignment, do nothing.
    FData = nullptr;
    FCapacity = 0;
}

void TrimPixelPool()
{
    TPool& P = Pool();
    std::lock_guard<std::mutex> Guard(P.Lock);
    for (TKept& K : P.Kept) {
        std::free(K.Data);
        K = TKept{};
    }
}

size_t PixelPoolBytes()
{
    TPool& P = Pool();
    std::lock_guard<std::mutex> Guard(P.Lock);
    size_t Total = 0;
    // Empty slots hold capacity 0, so they add nothing.
    for (const TKept& K : P.Kept)
        Total += K.Capacity;
    return Total;
}

}  // namespace pictora
