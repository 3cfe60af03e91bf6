// Threads for parallel batches (the default for -j N): N files at once in
// this process, each thread with a picture object of its own (TransformFile
// makes one per file), so no picture is shared. The libraries' messages are
// kept per thread (platform/LibraryMessages.h) and a time limit is checked by
// the work itself (TransformFile). The batch hands files over in input order
// and tells the results in input order, so files, messages and reports are
// those of -j 1.
#pragma once

#include "cli/FileJob.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace pictora::cli {

class TThreadJobs {
public:
    // Up to Count threads, started when first needed.
    TThreadJobs(const TCliOptions& Options, int Count);
    ~TThreadJobs();  // lets the threads finish their files and joins them
    TThreadJobs(const TThreadJobs&) = delete;
    TThreadJobs& operator=(const TThreadJobs&) = delete;

    // Whether a file can be handed over now.
    bool HasRoom() const { return FBusy < FCount; }
    // Files handed over and not yet collected by Wait.
    int Busy() const { return FBusy; }
    // Hands file Index to a thread (starting one when needed). When no thread
    // can be made at all, the file is worked on here and now.
    void Start(int Index, const QString& Input, const QString& Output);
    // Waits for the next finished file. Needs Busy() > 0.
    TFileResult Wait();

private:
    struct TTask {
        int Index;
        QString Input;
        QString Output;
    };
    // A thread's loop: runs tasks until the jobs stop.
    void Work();
    // Works on one file on the calling thread and hands its result to Wait.
    void Run(const TTask& Task);

    const TCliOptions& FOptions;
    int FCount;
    int FBusy = 0;
    std::vector<std::thread> FThreads;
    std::mutex FLock;
    std::condition_variable FTaskReady, FResultReady;
    std::deque<TTask> FTasks;
    std::deque<TFileResult> FResults;
    bool FStopping = false;
};

}  // namespace pictora::cli
