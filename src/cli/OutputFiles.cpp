/*
 * Builds batch output names, guards what the tool writes and cleans up on signals. The inputs'
 * stat identities fill TInputGuard, which every output is checked against. MakeFolders creates a
 * folder one path piece at a time. The signal handler reads a fixed table of worker ids, which
 * RegisterWorkerProcess and UnregisterWorkerProcess fill from normal code.
 */
#include "cli/OutputFiles.h"

#include "platform/NameBytes.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pictora::cli {

QString FolderOutputPath(const QString& Input, const QString& Folder, const QString& Format)
{
    // Only the file name is kept, so same-named inputs from different folders share one output
    // name.
    return MirroredOutputPath(QFileInfo(Input).fileName(), Folder, Format);
}

QString MirroredOutputPath(const QString& Relative, const QString& Folder, const QString& Format)
{
    QString Name = Relative;
    if (!Format.isEmpty()) {
        const QString Ext = ExtractFileExt(Name);
        Name.chop(Ext.size());
        Name += u'.' + Format;
    }
    return QDir(Folder).filePath(Name);
}

std::optional<TFileIdentity> FileIdentity(const QString& FileName)
{
    struct stat St {};
    // stat follows symbolic links, so a link to an input has the input's identity; any name that
    // cannot be stat'ed gets no identity.
    if (::stat(BytesOfName(FileName).constData(), &St) != 0)
        return std::nullopt;
    return TFileIdentity{uint64_t(St.st_dev), uint64_t(St.st_ino)};
}

TInputGuard::TInputGuard(const QStringList& Inputs)
{
    // Inputs without an identity are left out, and when two names reach one file, emplace keeps
    // the first, which is the one the message then names.
    for (const QString& Input : Inputs)
        if (const auto Id = FileIdentity(Input))
            FInputs.emplace(*Id, Input);
}

void TInputGuard::Check(const QString& Output) const
{
    const auto Id = FileIdentity(Output);
    if (!Id)
        return;
    if (const auto It = FInputs.find(*Id); It != FInputs.end())
        throw Exception(QStringLiteral("will not overwrite the input file %1 (output %2)").arg(It->second, Output));
}

namespace {

QString Reason(int Error) { return QString::fromLocal8Bit(std::strerror(Error)); }

}  // namespace

void MakeFolders(const QString& Folder)
{
    // Each missing ancestor in turn, as mkdir -p does, with the reason of the
    // first that cannot be made.
    const QByteArray Path = BytesOfName(Folder);
    // End stops at each slash and at the end, so "out/2020" checks or makes "out" and then
    // "out/2020"; an empty Folder does nothing.
    for (qsizetype End = 1; End <= Path.size(); ++End) {
        if (End < Path.size() && Path[End] != '/')
            continue;
        const QByteArray Part = Path.left(End);
        struct stat St {};
        if (::stat(Part.constData(), &St) == 0) {
            if (!S_ISDIR(St.st_mode))
                throw EFCreateError(QStringLiteral("cannot make the folder %1: %2").arg(Folder, Reason(ENOTDIR)));
            continue;
        }
        // EEXIST means the folder appeared after the stat; it is taken as made.
        if (::mkdir(Part.constData(), 0777) != 0 && errno != EEXIST)
            throw EFCreateError(QStringLiteral("cannot make the folder %1: %2").arg(Folder, Reason(errno)));
    }
}

namespace {

// Worker processes to end with this one: ids, 0 for a free slot.
constexpr int MaxWorkers = 1024;
volatile sig_atomic_t WorkerPids[MaxWorkers];

extern "C" void RemovePendingAndDie(int Signal)
{
    RemovePendingTemporaries();
    // Every worker gets SIGTERM before any is waited for, so they clean up at the same time.
    for (int i = 0; i < MaxWorkers; ++i)
        if (const pid_t Pid = pid_t(WorkerPids[i]); Pid > 0)
            ::kill(Pid, SIGTERM);
    for (int i = 0; i < MaxWorkers; ++i)
        if (const pid_t Pid = pid_t(WorkerPids[i]); Pid > 0)
            ::waitpid(Pid, nullptr, 0);
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

}  // namespace

void RegisterWorkerProcess(long long Pid)
{
    // Takes the first free slot; with all 1024 slots taken, the id is not recorded.
    for (int i = 0; i < MaxWorkers; ++i)
        if (WorkerPids[i] == 0) {
            WorkerPids[i] = sig_atomic_t(Pid);
            return;
        }
}

void UnregisterWorkerProcess(long long Pid)
{
    for (int i = 0; i < MaxWorkers; ++i)
        if (WorkerPids[i] == sig_atomic_t(Pid))
            WorkerPids[i] = 0;
}

void RemoveTemporaryFilesOnSignals()
{
    for (int Signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction Action {};
        Action.sa_handler = RemovePendingAndDie;
        sigemptyset(&Action.sa_mask);
        ::sigaction(Signal, &Action, nullptr);
    }
}

}  // namespace pictora::cli
