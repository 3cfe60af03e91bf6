// Bands of pixel rows passed from one thread to another: a fixed set of
// blocks that go round, empty to the producer, filled to the consumer and
// back, so that the producer runs at most a few bands ahead and no memory
// is allocated while they go.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace pictora {

struct TBand {
    std::unique_ptr<uint8_t[]> Bits;
    int Rows = 0;  // rows filled
};

class TBandQueue {
public:
    // Count blocks of Bytes each. Raises std::bad_alloc.
    TBandQueue(int Count, size_t Bytes);

    // The producer's side: an empty band to fill (nullptr once stopped), and
    // the band filled. Close says no more bands will come.
    TBand* TakeEmpty();
    // True when TakeEmpty would not wait: a band is empty, or the queue is
    // stopped.
    bool HasEmpty();
    void PutFilled(TBand* Band);
    void Close();
    // The consumer's side: the next filled band, in the order they were put
    // (nullptr after the last one, or once stopped), and the band handed back.
    TBand* TakeFilled();
    void PutEmpty(TBand* Band);
    // Either side gives up: both sides' waits end with nullptr.
    void Stop();

private:
    std::vector<TBand> FBands;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TBand*> FEmpty, FFilled;
    bool FClosed = false;
    bool FStopped = false;
};

}  // namespace pictora
