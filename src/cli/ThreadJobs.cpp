#include "cli/ThreadJobs.h"

#include "cli/TransformBatch.h"
#include "jpeg/JPEGRegistration.h"
#include "platform/Parallel.h"

#include <system_error>

namespace pictora::cli {

TThreadJobs::TThreadJobs(const TCliOptions& Options, int Count) : FOptions(Options), FCount(Count)
{
    // Registered once here, before any thread reads the registry.
    RegisterJPEGFileFormats();
    // The threads share the processors, as workers do: the pixel kernels of
    // each take its share instead of waiting for the pool, which a busy
    // machine wakes late. The bytes do not depend on the number of threads.
    SetParallelThreadCount(std::max(1, DefaultJobs() / std::max(1, Count)));
}

TThreadJobs::~TThreadJobs()
{
    {
        std::lock_guard Lock(FLock);
        FStopping = true;
    }
    FTaskReady.notify_all();
    for (std::thread& T : FThreads)
        T.join();
}

void TThreadJobs::Start(int Index, const QString& Input, const QString& Output)
{
    ++FBusy;
    if (int(FThreads.size()) < FCount) {
        try {
            FThreads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // No more threads (a process limit): the ones there are do the
            // work; with none, this thread does it.
            FCount = std::max(1, int(FThreads.size()));
            if (FThreads.empty()) {
                Run({Index, Input, Output});
                return;
            }
        }
    }
    {
        std::lock_guard Lock(FLock);
        FTasks.push_back({Index, Input, Output});
    }
    FTaskReady.notify_one();
}

TFileResult TThreadJobs::Wait()
{
    std::unique_lock Lock(FLock);
    FResultReady.wait(Lock, [this] { return !FResults.empty(); });
    TFileResult R = std::move(FResults.front());
    FResults.pop_front();
    --FBusy;
    return R;
}

void TThreadJobs::Work()
{
    for (;;) {
        TTask Task;
        {
            std::unique_lock Lock(FLock);
            FTaskReady.wait(Lock, [this] { return FStopping || !FTasks.empty(); });
            if (FTasks.empty())
                return;
            Task = std::move(FTasks.front());
            FTasks.pop_front();
        }
        Run(Task);
    }
}

void TThreadJobs::Run(const TTask& Task)
{
    // TransformFile never raises: every failure is a result.
    TFileResult R = TransformFile(FOptions, Task.Input, Task.Output);
    R.Index = Task.Index;
    {
        std::lock_guard Lock(FLock);
        FResults.push_back(std::move(R));
    }
    FResultReady.notify_one();
}

}  // namespace pictora::cli
