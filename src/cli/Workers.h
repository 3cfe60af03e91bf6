// Worker processes for batches run with --isolate (threads are the default,
// ThreadJobs.h): a batch works on N files at once by running this program N
// times as workers, each with its own picture object, so a crash on one file
// ends that worker alone and a time limit ends it at once. Each worker
// takes one file at a time from the batch over a socket
// and answers with its result (status, message, size, time); the pictures
// never leave the worker, so the batch holds nothing but the results that
// wait for their turn to be printed.
//
// A worker is the program started with WorkerFlag as its only argument; the
// command line of the batch comes over the socket, so that no command line is
// too long to start a worker. Requests and answers are JSON objects, one per
// line, names and messages as base64 of their bytes:
//   batch -> worker  {"args": [argument, ...]}     once, first
//   worker -> batch  {"ready": true}                once the settings are taken
//   batch -> worker  {"i": index, "in": input, "out": output}
//   worker -> batch  ResultToJson(TransformFile(...)) with "i" set
// A worker ends when its socket closes.
//
// A worker that cannot start (no process can be made, the program cannot be
// run, it ends before it is ready) costs the batch one worker: the batch goes
// on with fewer, and with none works on the files in its own process; it
// says why once for each.
#pragma once

#include "cli/FileJob.h"

#include <sys/types.h>

#include <functional>
#include <vector>

namespace pictora::cli {

// The worker's side: takes the batch's command line, then answers requests on
// standard input and output until standard input ends. Returns the exit status.
int RunWorker();

class TWorkerPool {
public:
    // Up to Count workers, started when first needed, each running the
    // program (this executable) with Options.Arguments. Note tells the user
    // why the pool works with fewer. Options.MaxSeconds > 0 stops a worker
    // whose file takes longer, which fails that file.
    TWorkerPool(const TCliOptions& Options, int Count, std::function<void(const QString&)> Note);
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
        bool Ready = false;     // it has taken its settings
        bool Disabled = false;  // it could not start: the pool goes on without it
        int Index = -1;         // the file it works on, -1 when idle
        QString Input, Output;
        qint64 Deadline = 0;    // when its file must be done (ms since the epoch), 0: never
    };
    void Spawn(TWorker& W);
    void Retire(TWorker& W);
    int Reap(TWorker& W);
    void Disable(TWorker& W, const QString& Reason);
    TFileResult RunHere(int Index, const QString& Input, const QString& Output);
    TFileResult Lost(TWorker& W, int WaitStatus);
    TFileResult Stopped(TWorker& W);
    int PollTimeout() const;

    const TCliOptions& FOptions;
    int FCount;  // workers that may run
    std::function<void(const QString&)> FNote;
    std::vector<TWorker> FWorkers;
    std::vector<TFileResult> FReady;  // answers made without a worker
};

}  // namespace pictora::cli
