// Worker processes for parallel batches with --isolate: a batch works on N
// files at once by running this program N times as workers, each with its own
// picture object, so a crash on one file ends that worker alone (without
// --isolate the files run on threads, ThreadJobs.h). Each worker takes one file at a time from the batch over a socket
// and answers with its result (status, message, size, time); the pictures
// never leave the worker, so the batch holds nothing but the results that
// wait for their turn to be printed.
//
// A worker is the program started with WorkerFlag followed by the batch's own
// arguments. Requests and answers are JSON objects, one per line:
//   batch -> worker  {"i": index, "in": input, "out": output}
//   worker -> batch  ResultToJson(TransformFile(...)) with "i" set
// A worker ends when its socket closes.
#pragma once

#include "cli/FileJob.h"

#include <sys/types.h>

#include <vector>

namespace pictora::cli {

// The worker's side: answers requests on standard input and output until
// standard input ends. Returns the exit status.
int RunWorker(const TCliOptions& Options);

class TWorkerPool {
public:
    // Up to Count workers, started when first needed, each running the
    // program (this executable) with Arguments.
    TWorkerPool(const QStringList& Arguments, int Count);
    ~TWorkerPool();  // closes the sockets and waits for the workers
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    // Whether a file can be handed over now.
    bool HasRoom() const;
    // Files handed over and not yet answered.
    int Busy() const;
    // Hands file Index to an idle worker (starting one when needed). A worker
    // that cannot be started fails the file (see Wait).
    void Start(int Index, const QString& Input, const QString& Output);
    // Waits for the next answer. A worker that ended without answering (killed,
    // crashed) fails its file with a message that says so; its temporary file
    // is removed and the next Start replaces it. Needs Busy() > 0.
    TFileResult Wait();

private:
    struct TWorker {
        pid_t Pid = -1;
        int Socket = -1;
        QByteArray Received;
        int Index = -1;  // the file it works on, -1 when idle
        QString Output;
    };
    void Spawn(TWorker& W);
    void Retire(TWorker& W);
    TFileResult Lost(TWorker& W, int WaitStatus);

    QStringList FArguments;
    int FCount;
    std::vector<TWorker> FWorkers;
    std::vector<TFileResult> FReady;  // answers made without a worker (start failures)
};

}  // namespace pictora::cli
