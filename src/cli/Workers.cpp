#include "cli/Workers.h"

#include "cli/OutputFiles.h"
#include "cli/TransformBatch.h"
#include "platform/Parallel.h"

#include <QCoreApplication>
#include <QFile>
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

int RunWorker(const TCliOptions& Options)
{
    // The batch's workers share the processors: the pixel kernels of each
    // take its share instead of all of them, so N workers on N cores do not
    // crowd each other out. The bytes do not depend on the number of threads.
    const int Processors = DefaultJobs();
    const int Jobs = Options.Jobs > 0 ? Options.Jobs : Processors;
    SetParallelThreadCount(std::max(1, Processors / Jobs));
    // The answers get a descriptor of their own; anything else that writes
    // to standard output (a library's note) goes to standard error instead
    // of into the answers.
    const int Answers = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (Answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return ExitFailure;
    QByteArray Pending;
    char Buffer[65536];
    for (;;) {
        qsizetype End;
        while ((End = Pending.indexOf('\n')) < 0) {
            const ssize_t N = ::read(STDIN_FILENO, Buffer, sizeof Buffer);
            if (N < 0 && errno == EINTR)
                continue;
            if (N <= 0)
                return N == 0 ? ExitSuccess : ExitFailure;
            Pending.append(Buffer, N);
        }
        const QJsonObject Request = QJsonDocument::fromJson(Pending.left(End)).object();
        Pending.remove(0, End + 1);
        TFileResult Result = TransformFile(Options, Request.value(QStringLiteral("in")).toString(),
                                           Request.value(QStringLiteral("out")).toString());
        Result.Index = Request.value(QStringLiteral("i")).toInt(-1);
        if (!WriteAll(Answers, JsonLine(ResultToJson(Result))))
            return ExitFailure;
    }
}

TWorkerPool::TWorkerPool(const QStringList& Arguments, int Count) : FArguments(Arguments), FCount(std::max(1, Count))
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

bool TWorkerPool::HasRoom() const { return Busy() < FCount; }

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
    std::vector<QByteArray> Storage{QFile::encodeName(QCoreApplication::applicationFilePath()), WorkerFlag};
    for (const QString& A : FArguments)
        Storage.push_back(A.toLocal8Bit());
    std::vector<char*> Argv;
    for (QByteArray& S : Storage)
        Argv.push_back(S.data());
    Argv.push_back(nullptr);

    int Pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pair) != 0)
        throw Exception(QStringLiteral("cannot start a worker process: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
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
        ::execv(Argv[0], Argv.data());
        ::_exit(127);
    }
    const int Error = errno;
    ::close(Pair[1]);
    if (Pid < 0) {
        ::close(Pair[0]);
        throw Exception(QStringLiteral("cannot start a worker process: %1").arg(QString::fromLocal8Bit(std::strerror(Error))));
    }
    RegisterWorkerProcess(Pid);
    W.Pid = Pid;
    W.Socket = Pair[0];
    W.Received.clear();
    W.Index = -1;
}

void TWorkerPool::Retire(TWorker& W)
{
    if (W.Socket >= 0)
        ::close(W.Socket);
    W.Socket = -1;
    if (W.Pid > 0) {
        while (::waitpid(W.Pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        UnregisterWorkerProcess(W.Pid);
    }
    W.Pid = -1;
    W.Index = -1;
    W.Received.clear();
}

void TWorkerPool::Start(int Index, const QString& Input, const QString& Output)
{
    TWorker* Idle = nullptr;
    for (TWorker& W : FWorkers)
        if (W.Index < 0 && (!Idle || (Idle->Pid < 0 && W.Pid > 0)))
            Idle = &W;
    const QByteArray Request = JsonLine(QJsonObject{
        {QStringLiteral("i"), Index}, {QStringLiteral("in"), Input}, {QStringLiteral("out"), Output}});
    // A worker that has ended since its last answer is replaced once.
    for (int Attempt = 0; Attempt < 2; ++Attempt) {
        try {
            if (Idle->Pid < 0)
                Spawn(*Idle);
        } catch (const Exception& E) {
            FReady.push_back({Index, TFileStatus::Failed, E.Message()});
            return;
        }
        if (SendLine(Idle->Socket, Request)) {
            Idle->Index = Index;
            Idle->Output = Output;
            return;
        }
        Retire(*Idle);
    }
    FReady.push_back({Index, TFileStatus::Failed, QStringLiteral("the worker process did not take the file")});
}

TFileResult TWorkerPool::Lost(TWorker& W, int WaitStatus)
{
    TFileResult R;
    R.Index = W.Index;
    R.Status = TFileStatus::Failed;
    R.Error = QStringLiteral("the worker process %1 while working on this file").arg(EndOf(WaitStatus));
    // Its own signal handler could not run after SIGKILL or a crash.
    RemoveTemporariesOf(W.Output, W.Pid);
    return R;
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
        if (::poll(Polls.data(), nfds_t(Polls.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            throw Exception(QStringLiteral("cannot wait for the workers: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        for (size_t k = 0; k < Polls.size(); ++k) {
            if (!Polls[k].revents)
                continue;
            TWorker& W = *Owners[k];
            char Buffer[4096];
            const ssize_t N = ::recv(W.Socket, Buffer, sizeof Buffer, 0);
            if (N < 0 && errno == EINTR)
                continue;
            if (N > 0) {
                W.Received.append(Buffer, N);
                const qsizetype End = W.Received.indexOf('\n');
                if (End < 0)
                    continue;
                TFileResult R = ResultFromJson(QJsonDocument::fromJson(W.Received.left(End)).object());
                W.Received.remove(0, End + 1);
                R.Index = W.Index;
                W.Index = -1;
                return R;
            }
            // The worker is gone without an answer.
            ::close(W.Socket);
            W.Socket = -1;
            int Status = 0;
            while (::waitpid(W.Pid, &Status, 0) < 0 && errno == EINTR) {
            }
            UnregisterWorkerProcess(W.Pid);
            TFileResult R = Lost(W, Status);
            W.Pid = -1;
            W.Index = -1;
            W.Received.clear();
            return R;
        }
    }
}

}  // namespace pictora::cli
