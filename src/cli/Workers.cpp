#include "cli/Workers.h"

#include "platform/NameBytes.h"
#include "cli/OutputFiles.h"
#include "cli/TransformBatch.h"
#include "platform/Parallel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pictora::cli {

namespace {

// Writes all of Line; false when the other side is gone. MSG_NOSIGNAL: a
// worker that died must not end the batch with SIGPIPE.
bool SendLine(int Socket, const QByteArray& Line)
{
    qsizetype Sent = 0;
    while (Sent < Line.size()) {
        const ssize_t N = ::send(Socket, Line.constData() + Sent, size_t(Line.size() - Sent), MSG_NOSIGNAL);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return false;
        Sent += N;
    }
    return true;
}

bool WriteAll(int Fd, const QByteArray& Data)
{
    qsizetype Written = 0;
    while (Written < Data.size()) {
        const ssize_t N = ::write(Fd, Data.constData() + Written, size_t(Data.size() - Written));
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return false;
        Written += N;
    }
    return true;
}

QByteArray JsonLine(const QJsonObject& Object) { return QJsonDocument(Object).toJson(QJsonDocument::Compact) + '\n'; }

QJsonValue Wire(const QString& S) { return QString::fromLatin1(BytesOfName(S).toBase64()); }
QString Unwire(const QJsonValue& V) { return NameFromBytes(QByteArray::fromBase64(V.toString().toLatin1())); }

QString Reason(int Error) { return QString::fromLocal8Bit(std::strerror(Error)); }

qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

// Reads lines from Fd into Pending; the next one, or false at the end.
bool ReadLine(int Fd, QByteArray& Pending, QByteArray& Line)
{
    char Buffer[65536];
    qsizetype End;
    while ((End = Pending.indexOf('\n')) < 0) {
        const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return false;
        Pending.append(Buffer, N);
    }
    Line = Pending.left(End);
    Pending.remove(0, End + 1);
    return true;
}

QString EndOf(int WaitStatus)
{
    if (WIFSIGNALED(WaitStatus))
        return QStringLiteral("was killed by signal %1 (%2)")
            .arg(WTERMSIG(WaitStatus))
            .arg(QString::fromLocal8Bit(::strsignal(WTERMSIG(WaitStatus))));
    if (WIFEXITED(WaitStatus))
        return QStringLiteral("ended with status %1").arg(WEXITSTATUS(WaitStatus));
    return QStringLiteral("ended");
}

}  // namespace

int RunWorker()
{
    // The answers get a descriptor of their own; anything else that writes
    // to standard output (a library's note) goes to standard error instead
    // of into the answers.
    const int Answers = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (Answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return ExitFailure;
    QByteArray Pending, Line;
    if (!ReadLine(STDIN_FILENO, Pending, Line))
        return ExitFailure;
    QStringList Arguments;
    for (const QJsonValue& A : QJsonDocument::fromJson(Line).object().value(QStringLiteral("args")).toArray())
        Arguments << Unwire(A);
    TCliOptions Options;
    try {
        Options = ParseCommandLine(Arguments);
    } catch (const Exception&) {
        return ExitUsage;
    }
    // The batch's workers share the processors: the pixel kernels of each
    // take its share instead of all of them, so N workers on N cores do not
    // crowd each other out. The bytes do not depend on the number of threads.
    const int Processors = DefaultJobs();
    const int Jobs = Options.Jobs > 0 ? Options.Jobs : Processors;
    SetParallelThreadCount(std::max(1, Processors / Jobs));
    if (!WriteAll(Answers, JsonLine(QJsonObject{{QStringLiteral("ready"), true}})))
        return ExitFailure;
    while (ReadLine(STDIN_FILENO, Pending, Line)) {
        const QJsonObject Request = QJsonDocument::fromJson(Line).object();
        TFileResult Result = TransformFile(Options, Unwire(Request.value(QStringLiteral("in"))),
                                           Unwire(Request.value(QStringLiteral("out"))));
        Result.Index = Request.value(QStringLiteral("i")).toInt(-1);
        if (!WriteAll(Answers, JsonLine(ResultToJson(Result))))
            return ExitFailure;
    }
    return ExitSuccess;
}

TWorkerPool::TWorkerPool(const TCliOptions& Options, int Count, std::function<void(const QString&)> Note)
    : FOptions(Options), FCount(std::max(1, Count)), FNote(std::move(Note))
{
    FWorkers.resize(size_t(FCount));
}

TWorkerPool::~TWorkerPool()
{
    for (TWorker& W : FWorkers)
        if (W.Socket >= 0)
            ::shutdown(W.Socket, SHUT_WR);  // each worker ends at the end of its input
    for (TWorker& W : FWorkers)
        Retire(W);
}

// With every worker gone the files are worked on here, one at a time.
bool TWorkerPool::HasRoom() const { return Busy() < std::max(FCount, 1); }

int TWorkerPool::Busy() const
{
    int N = int(FReady.size());
    for (const TWorker& W : FWorkers)
        N += W.Index >= 0;
    return N;
}

void TWorkerPool::Spawn(TWorker& W)
{
    // Everything the child needs is made before the fork: between fork and
    // exec it may only call what is safe in a copy of a threaded process.
    QByteArray Program = QFile::encodeName(QCoreApplication::applicationFilePath());
    QByteArray Flag(WorkerFlag);
    char* Argv[] = {Program.data(), Flag.data(), nullptr};

    int Pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pair) != 0)
        throw Exception(Reason(errno));
    // The child reports a failed exec through this pipe; a successful exec
    // closes it (close-on-exec), so the parent reads nothing.
    int ExecPipe[2];
    if (::pipe2(ExecPipe, O_CLOEXEC) != 0) {
        const int Error = errno;
        ::close(Pair[0]);
        ::close(Pair[1]);
        throw Exception(Reason(Error));
    }
    const pid_t Parent = ::getpid();
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        // Until exec the batch's handlers (which end the batch's workers)
        // must not run in this copy of it.
        for (int Signal : {SIGINT, SIGTERM, SIGHUP})
            ::signal(Signal, SIG_DFL);
        // A worker must not outlive the batch: when it ends (even by SIGKILL)
        // the worker gets SIGTERM, whose handler removes its temporary file.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != Parent)
            ::_exit(ExitFailure);
        ::dup2(Pair[1], STDIN_FILENO);
        ::dup2(Pair[1], STDOUT_FILENO);
        ::execv(Argv[0], Argv);
        const int Error = errno;
        [[maybe_unused]] const ssize_t Ignored = ::write(ExecPipe[1], &Error, sizeof Error);
        ::_exit(127);
    }
    const int ForkError = errno;
    ::close(Pair[1]);
    ::close(ExecPipe[1]);
    if (Pid < 0) {
        ::close(Pair[0]);
        ::close(ExecPipe[0]);
        throw Exception(Reason(ForkError));
    }
    int ExecError = 0;
    ssize_t N;
    while ((N = ::read(ExecPipe[0], &ExecError, sizeof ExecError)) < 0 && errno == EINTR) {
    }
    ::close(ExecPipe[0]);
    RegisterWorkerProcess(Pid);
    W.Pid = Pid;
    W.Socket = Pair[0];
    W.Received.clear();
    W.Ready = false;
    W.Index = -1;
    if (N > 0) {
        Retire(W);
        throw Exception(Reason(ExecError));
    }
    QJsonArray Arguments;
    for (const QString& A : FOptions.Arguments)
        Arguments.append(Wire(A));
    if (!SendLine(W.Socket, JsonLine(QJsonObject{{QStringLiteral("args"), Arguments}}))) {
        const int Status = Reap(W);
        throw Exception(QStringLiteral("it %1").arg(EndOf(Status)));
    }
}

int TWorkerPool::Reap(TWorker& W)
{
    if (W.Socket >= 0)
        ::close(W.Socket);
    W.Socket = -1;
    int Status = 0;
    if (W.Pid > 0) {
        while (::waitpid(W.Pid, &Status, 0) < 0 && errno == EINTR) {
        }
        UnregisterWorkerProcess(W.Pid);
    }
    W.Pid = -1;
    W.Ready = false;
    W.Received.clear();
    return Status;
}

void TWorkerPool::Retire(TWorker& W)
{
    Reap(W);
    W.Index = -1;
}

void TWorkerPool::Disable(TWorker& W, const QString& Why)
{
    W.Disabled = true;
    FCount = int(std::count_if(FWorkers.begin(), FWorkers.end(), [](const TWorker& K) { return !K.Disabled; }));
    if (FNote)
        FNote(FCount > 0 ? QStringLiteral("a worker process could not start (%1); going on with %2 worker%3")
                               .arg(Why)
                               .arg(FCount)
                               .arg(FCount == 1 ? QString() : QStringLiteral("s"))
                         : QStringLiteral("a worker process could not start (%1); working on the files in this process")
                               .arg(Why));
}

TFileResult TWorkerPool::RunHere(int Index, const QString& Input, const QString& Output)
{
    TFileResult R = TransformFile(FOptions, Input, Output);
    R.Index = Index;
    return R;
}

void TWorkerPool::Start(int Index, const QString& Input, const QString& Output)
{
    const QByteArray Request = JsonLine(QJsonObject{
        {QStringLiteral("i"), Index}, {QStringLiteral("in"), Wire(Input)}, {QStringLiteral("out"), Wire(Output)}});
    // A worker that has ended since its last answer is replaced, a few times
    // at most; one that cannot start is given up.
    for (int Replaced = 0; Replaced < 3;) {
        TWorker* Idle = nullptr;
        for (TWorker& W : FWorkers)
            if (!W.Disabled && W.Index < 0 && (!Idle || (Idle->Pid < 0 && W.Pid > 0)))
                Idle = &W;
        if (!Idle)
            break;
        if (Idle->Pid < 0) {
            try {
                Spawn(*Idle);
            } catch (const Exception& E) {
                Disable(*Idle, E.Message());
                continue;
            }
        }
        if (SendLine(Idle->Socket, Request)) {
            Idle->Index = Index;
            Idle->Input = Input;
            Idle->Output = Output;
            Idle->Deadline = FOptions.MaxSeconds > 0 ? Now() + qint64(FOptions.MaxSeconds) * 1000 : 0;
            return;
        }
        const bool WasReady = Idle->Ready;
        const int Status = Reap(*Idle);
        if (!WasReady) {
            Disable(*Idle, QStringLiteral("it %1 before it was ready").arg(EndOf(Status)));
            continue;
        }
        ++Replaced;
    }
    FReady.push_back(RunHere(Index, Input, Output));
}

TFileResult TWorkerPool::Lost(TWorker& W, int WaitStatus)
{
    TFileResult R;
    R.Index = W.Index;
    R.Status = TFileStatus::Failed;
    R.Error = QStringLiteral("the worker process %1 while working on this file").arg(EndOf(WaitStatus));
    return R;
}

TFileResult TWorkerPool::Stopped(TWorker& W)
{
    TFileResult R = StoppedResult(FOptions, qint64(FOptions.MaxSeconds) * 1000);
    R.Index = W.Index;
    return R;
}

int TWorkerPool::PollTimeout() const
{
    qint64 First = 0;
    for (const TWorker& W : FWorkers)
        if (W.Index >= 0 && W.Deadline > 0 && (First == 0 || W.Deadline < First))
            First = W.Deadline;
    if (First == 0)
        return -1;
    return int(std::clamp<qint64>(First - Now(), 0, 60000));
}

TFileResult TWorkerPool::Wait()
{
    if (!FReady.empty()) {
        TFileResult R = FReady.front();
        FReady.erase(FReady.begin());
        return R;
    }
    for (;;) {
        std::vector<pollfd> Polls;
        std::vector<TWorker*> Owners;
        for (TWorker& W : FWorkers)
            if (W.Index >= 0) {
                Polls.push_back({W.Socket, POLLIN, 0});
                Owners.push_back(&W);
            }
        if (Polls.empty())
            throw Exception(QStringLiteral("no file is being worked on"));
        if (::poll(Polls.data(), nfds_t(Polls.size()), PollTimeout()) < 0) {
            if (errno == EINTR)
                continue;
            throw Exception(QStringLiteral("cannot wait for the workers: %1").arg(Reason(errno)));
        }
        for (size_t k = 0; k < Polls.size(); ++k) {
            TWorker& W = *Owners[k];
            if (!Polls[k].revents) {
                if (W.Deadline > 0 && Now() >= W.Deadline) {
                    // Stopped at once: its temporary file, named by its
                    // process id, is removed here.
                    ::kill(W.Pid, SIGKILL);
                    const long long Pid = W.Pid;
                    Reap(W);
                    RemoveTemporariesOf(W.Output, Pid);
                    TFileResult R = Stopped(W);
                    W.Index = -1;
                    return R;
                }
                continue;
            }
            char Buffer[4096];
            const ssize_t N = ::recv(W.Socket, Buffer, sizeof Buffer, 0);
            if (N < 0 && errno == EINTR)
                continue;
            if (N > 0) {
                W.Received.append(Buffer, N);
                qsizetype End;
                while ((End = W.Received.indexOf('\n')) >= 0) {
                    const QJsonObject Answer = QJsonDocument::fromJson(W.Received.left(End)).object();
                    W.Received.remove(0, End + 1);
                    if (!W.Ready) {
                        W.Ready = Answer.value(QStringLiteral("ready")).toBool();
                        continue;
                    }
                    TFileResult R = ResultFromJson(Answer);
                    R.Index = W.Index;
                    W.Index = -1;
                    return R;
                }
                continue;
            }
            // The worker is gone without an answer: before it was ready it
            // could not start, and its file is worked on elsewhere; after,
            // the file is what ended it.
            const bool WasReady = W.Ready;
            const long long Pid = W.Pid;
            const int Status = Reap(W);
            // Its own signal handler could not run after SIGKILL or a crash.
            RemoveTemporariesOf(W.Output, Pid);
            if (!WasReady) {
                const int Index = W.Index;
                W.Index = -1;
                Disable(W, QStringLiteral("it %1 before it was ready").arg(EndOf(Status)));
                Start(Index, W.Input, W.Output);
                return Wait();
            }
            TFileResult R = Lost(W, Status);
            W.Index = -1;
            return R;
        }
    }
}

}  // namespace pictora::cli
