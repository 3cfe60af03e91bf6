/*
 * Blocks circulate between an empty and a filled deque under one mutex, and every change wakes all
 * waiters on the single condition variable, so either side's wait rechecks its own predicate. Stop
 * ends both sides' waits with nullptr.
 */
#include "control/BandQueue.h"

namespace pictora {

TBandQueue::TBandQueue(int Count, size_t Bytes) : FBands(size_t(Count))
{
    // Every block starts on the empty list; the pointers stay valid because FBands is never
    // resized.
    for (TBand& Band : FBands) {
        Band.Bits = std::make_unique<uint8_t[]>(Bytes);
        FEmpty.push_back(&Band);
    }
}

TBand* TBandQueue::TakeEmpty()
{
    std::unique_lock Hold(FLock);
    FChanged.wait(Hold, [this] { return FStopped || !FEmpty.empty(); });
    if (FStopped)
        return nullptr;
    TBand* Band = FEmpty.front();
    FEmpty.pop_front();
    return Band;
}

bool TBandQueue::HasEmpty()
{
    const std::lock_guard Hold(FLock);
    return FStopped || !FEmpty.empty();
}

void TBandQueue::PutFilled(TBand* Band)
{
    {
        std::lock_guard Hold(FLock);
        FFilled.push_back(Band);
    }
    FChanged.notify_all();
}

void TBandQueue::Close()
{
    {
        std::lock_guard Hold(FLock);
        FClosed = true;
    }
    FChanged.notify_all();
}

TBand* TBandQueue::TakeFilled()
{
    std::unique_lock Hold(FLock);
    FChanged.wait(Hold, [this] { return FStopped || FClosed || !FFilled.empty(); });
    // After Close, filled bands are still handed out until none remain; after Stop, none are, even
    // if some are waiting.
    if (FStopped || FFilled.empty())
        return nullptr;
    TBand* Band = FFilled.front();
    FFilled.pop_front();
    return Band;
}

void TBandQueue::PutEmpty(TBand* Band)
{
    {
        std::lock_guard Hold(FLock);
        FEmpty.push_back(Band);
    }
    FChanged.notify_all();
}

void TBandQueue::Stop()
{
    {
        std::lock_guard Hold(FLock);
        FStopped = true;
    }
    FChanged.notify_all();
}

}  // namespace pictora
