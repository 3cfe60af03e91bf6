#include "cli/OutputFiles.h"

#include "platform/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pictora::cli {

QString FolderOutputPath(const QString& Input, const QString& Folder, const QString& Format)
{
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
    if (::stat(QFile::encodeName(FileName).constData(), &St) != 0)
        return std::nullopt;
    return TFileIdentity{uint64_t(St.st_dev), uint64_t(St.st_ino)};
}

namespace {

// The temporary files being written (one per thread that writes), reachable
// from a signal handler: plain buffers and flags, nothing that allocates.
constexpr int MaxPending = 320;
char PendingNames[MaxPending][4096];
volatile sig_atomic_t PendingActive[MaxPending];
std::atomic<bool> PendingTaken[MaxPending];

// A free slot for one writer; -1 when every slot is taken (the file is then
// written without being removed on a signal).
int ClaimPendingSlot()
{
    for (int i = 0; i < MaxPending; ++i) {
        bool Free = false;
        if (PendingTaken[i].compare_exchange_strong(Free, true))
            return i;
    }
    return -1;
}

void ReleasePendingSlot(int Slot)
{
    if (Slot >= 0) {
        PendingActive[Slot] = 0;
        PendingTaken[Slot] = false;
    }
}

void SetPending(int Slot, const QByteArray& Name)
{
    if (Slot < 0)
        return;
    PendingActive[Slot] = 0;
    if (Name.size() < qsizetype(sizeof PendingNames[Slot])) {
        std::memcpy(PendingNames[Slot], Name.constData(), size_t(Name.size()) + 1);
        PendingActive[Slot] = 1;
    }
}

void ClearPending(int Slot)
{
    if (Slot >= 0)
        PendingActive[Slot] = 0;
}

// Worker processes to end with this one: ids, 0 for a free slot.
constexpr int MaxWorkers = 1024;
volatile sig_atomic_t WorkerPids[MaxWorkers];

extern "C" void RemovePendingAndDie(int Signal)
{
    for (int i = 0; i < MaxPending; ++i)
        if (PendingActive[i])
            ::unlink(PendingNames[i]);
    for (int i = 0; i < MaxWorkers; ++i)
        if (const pid_t Pid = pid_t(WorkerPids[i]); Pid > 0)
            ::kill(Pid, SIGTERM);
    for (int i = 0; i < MaxWorkers; ++i)
        if (const pid_t Pid = pid_t(WorkerPids[i]); Pid > 0)
            ::waitpid(Pid, nullptr, 0);
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

// The host name in temporary names: at most 32 characters, without the
// separators of the name.
QString HostTag()
{
    static const QString Tag = [] {
        char Buffer[256] = {};
        if (::gethostname(Buffer, sizeof Buffer - 1) != 0 || !Buffer[0])
            return QStringLiteral("host");
        QString Name = QString::fromLocal8Bit(Buffer).left(32);
        Name.replace(u'/', u'_');
        Name.replace(u'.', u'_');
        return Name;
    }();
    return Tag;
}

QString TemporaryStem(const QString& Target)
{
    // The start of the target's name is enough to recognise the temporary; a
    // target name near the 255-byte limit must not make the temporary longer.
    // 40 characters are at most 160 bytes of UTF-8, with the host (32), the
    // process id, the random number and the dots within 255.
    return QFileInfo(Target).fileName().left(40);
}

}  // namespace

QString TemporaryPrefix(const QString& Target, long long Pid)
{
    const QFileInfo Info(Target);
    return QDir(Info.absolutePath()).filePath(QStringLiteral(".%1.%2.%3.").arg(TemporaryStem(Target), HostTag()).arg(Pid));
}

void RemoveTemporariesOf(const QString& Target, long long Pid)
{
    const QFileInfo Prefix(TemporaryPrefix(Target, Pid));
    const QDir Folder(Prefix.absolutePath());
    for (const QString& Name : Folder.entryList({Prefix.fileName() + u'*'}, QDir::Files | QDir::Hidden | QDir::System))
        if (Name.endsWith(QStringLiteral(".part")))
            ::unlink(QFile::encodeName(Folder.filePath(Name)).constData());
}

void RegisterWorkerProcess(long long Pid)
{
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

TAtomicFile::TAtomicFile(const QString& Target) : FTarget(Target), FSlot(ClaimPendingSlot())
{
    try {
        Create();
    } catch (...) {
        ReleasePendingSlot(FSlot);
        throw;
    }
}

void TAtomicFile::Create()
{
    const QString Folder = QFileInfo(FTarget).absolutePath();
    const QString Prefix = TemporaryPrefix(FTarget, ::getpid());
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        const QString Candidate =
            Prefix + QStringLiteral("%1.part").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray Encoded = QFile::encodeName(Candidate);
        // Pending before it exists: a signal right after the file is made
        // must find its name. A name already taken holds this process's id,
        // so removing it on a signal removes nothing of another's.
        SetPending(FSlot, Encoded);
        const int Fd = ::open(Encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd >= 0) {
            ::close(Fd);
            FTempName = Candidate;
            return;
        }
        ClearPending(FSlot);
        if (errno != EEXIST)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                    .arg(QDir::toNativeSeparators(Candidate), QString::fromLocal8Bit(std::strerror(errno))));
    }
    throw EFCreateError(QStringLiteral("Cannot create a temporary file in \"%1\"").arg(Folder));
}

TAtomicFile::~TAtomicFile()
{
    if (!FCommitted && !FTempName.isEmpty()) {
        ::unlink(QFile::encodeName(FTempName).constData());
        ClearPending(FSlot);
    }
    ReleasePendingSlot(FSlot);
}

void TAtomicFile::Commit()
{
    const QByteArray Temp = QFile::encodeName(FTempName);
    const int Fd = ::open(Temp.constData(), O_RDONLY | O_CLOEXEC);
    const bool Synced = Fd >= 0 && ::fsync(Fd) == 0;
    int Error = errno;
    if (Fd >= 0)
        ::close(Fd);
    if (Synced) {
        if (::rename(Temp.constData(), QFile::encodeName(FTarget).constData()) == 0) {
            FCommitted = true;
            ClearPending(FSlot);
            return;
        }
        Error = errno;
    }
    throw EWriteError(QStringLiteral("Cannot write \"%1\": %2")
                          .arg(QDir::toNativeSeparators(FTarget), QString::fromLocal8Bit(std::strerror(Error))));
}

}  // namespace pictora::cli
