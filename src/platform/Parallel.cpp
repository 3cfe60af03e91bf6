#include "platform/Parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pictora {

namespace {

thread_local bool tInBody = false;

struct TBodyFlag {
    bool Saved;
    TBodyFlag() : Saved(tInBody) { tInBody = true; }
    ~TBodyFlag() { tInBody = Saved; }
};

// Workers sleep on a condition variable between jobs. A job is a range split
// into NumChunks pieces; chunk 0 runs on the caller, the others are handed
// out to workers by an atomic counter, so a worker that wakes late simply
// finds nothing left.
class TPool {
public:
    TPool()
    {
        const unsigned Hw = std::max(1u, std::thread::hardware_concurrency());
        const int Workers = int(std::min(Hw, 8u)) - 1;
        // A thread that cannot be made (a process limit, no memory for its
        // stack) leaves the pool smaller, down to the caller alone: the work
        // is the same, only slower.
        for (int i = 0; i < Workers; ++i) {
            try {
                FThreads.emplace_back([this] { WorkerLoop(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        FLimit = int(FThreads.size()) + 1;
    }
    // The pool lives for the whole process (see Pool()): no destructor runs.

    int Size() const { return int(FThreads.size()) + 1; }
    int Limit() const { return FLimit.load(std::memory_order_relaxed); }
    void SetLimit(int Count) { FLimit.store(std::clamp(Count, 1, Size()), std::memory_order_relaxed); }

    // Returns false when the pool is busy with another caller's job.
    bool TryRun(int64_t Count, int NumChunks, const std::function<void(int64_t, int64_t)>& Body)
    {
        std::unique_lock Busy(FBusy, std::try_to_lock);
        if (!Busy.owns_lock())
            return false;
        {
            std::lock_guard Lock(FMutex);
            FBody = &Body;
            FCount = Count;
            FNumChunks = NumChunks;
            FNextChunk.store(1, std::memory_order_relaxed);
            FPending = NumChunks - 1;
            FError = nullptr;
            ++FGeneration;
        }
        FWake.notify_all();

        std::exception_ptr CallerError;
        try {
            RunChunk(0);
        } catch (...) {
            CallerError = std::current_exception();
        }
        // Help with chunks no worker has taken yet, then wait for the rest.
        for (;;) {
            const int Chunk = FNextChunk.fetch_add(1, std::memory_order_relaxed);
            if (Chunk >= NumChunks)
                break;
            RunAndRecord(Chunk);
        }
        std::unique_lock Lock(FMutex);
        FDone.wait(Lock, [this] { return FPending == 0 && FActive == 0; });
        FBody = nullptr;
        std::exception_ptr Error = CallerError ? CallerError : FError;
        Lock.unlock();
        if (Error)
            std::rethrow_exception(Error);
        return true;
    }

private:
    void RunChunk(int Chunk)
    {
        const int64_t Begin = FCount * Chunk / FNumChunks;
        const int64_t End = FCount * (Chunk + 1) / FNumChunks;
        TBodyFlag Flag;
        (*FBody)(Begin, End);
    }

    // For chunks other than 0: records the first error and counts completion.
    void RunAndRecord(int Chunk)
    {
        std::exception_ptr Error;
        try {
            RunChunk(Chunk);
        } catch (...) {
            Error = std::current_exception();
        }
        std::lock_guard Lock(FMutex);
        if (Error && !FError)
            FError = Error;
        --FPending;
    }

    void WorkerLoop()
    {
        uint64_t Seen = 0;
        for (;;) {
            int NumChunks;
            {
                std::unique_lock Lock(FMutex);
                FWake.wait(Lock, [&] { return FGeneration != Seen; });
                Seen = FGeneration;
                // A job that already ended (this worker woke late) is skipped;
                // the caller cannot end a job while FActive is non-zero.
                if (!FBody)
                    continue;
                ++FActive;
                NumChunks = FNumChunks;
            }
            for (;;) {
                const int Chunk = FNextChunk.fetch_add(1, std::memory_order_relaxed);
                if (Chunk >= NumChunks)
                    break;
                RunAndRecord(Chunk);
            }
            std::lock_guard Lock(FMutex);
            if (--FActive == 0 && FPending == 0)
                FDone.notify_one();
        }
    }

    std::vector<std::thread> FThreads;
    std::atomic<int> FLimit{1};
    std::mutex FBusy;  // held by the caller whose job runs
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FDone;
    uint64_t FGeneration = 0;
    const std::function<void(int64_t, int64_t)>* FBody = nullptr;
    int64_t FCount = 0;
    int FNumChunks = 0;
    std::atomic<int> FNextChunk{0};
    int FPending = 0;  // chunks other than 0 not yet finished
    int FActive = 0;   // workers inside a job's chunk loop
    std::exception_ptr FError;
};

TPool& Pool()
{
    // Never destroyed: workers may still sleep in it while the process exits,
    // and a late call from a static destructor must find it intact.
    static TPool* Instance = new TPool;
    return *Instance;
}

}  // namespace

void ParallelFor(int64_t Count, int64_t MinChunk, const std::function<void(int64_t Begin, int64_t End)>& Body)
{
    if (Count <= 0)
        return;
    MinChunk = std::max<int64_t>(MinChunk, 1);
    if (!tInBody && Count >= 2 * MinChunk) {
        TPool& P = Pool();
        const int NumChunks = int(std::min<int64_t>(P.Limit(), Count / MinChunk));
        if (NumChunks > 1 && P.TryRun(Count, NumChunks, Body))
            return;
    }
    TBodyFlag Flag;
    Body(0, Count);
}

int ParallelThreadCount() { return Pool().Limit(); }

void SetParallelThreadCount(int Count) { Pool().SetLimit(Count); }

bool InParallelBody() { return tInBody; }

}  // namespace pictora
