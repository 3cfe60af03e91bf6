#include "cli/OutputFiles.h"

#include "cli/NameBytes.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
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
    if (::stat(BytesOfName(FileName).constData(), &St) != 0)
        return std::nullopt;
    return TFileIdentity{uint64_t(St.st_dev), uint64_t(St.st_ino)};
}

TInputGuard::TInputGuard(const QStringList& Inputs)
{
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
        if (::mkdir(Part.constData(), 0777) != 0 && errno != EEXIST)
            throw EFCreateError(QStringLiteral("cannot make the folder %1: %2").arg(Folder, Reason(errno)));
    }
}

namespace {

// The temporary files being written (one per thread that writes), reachable
// from a signal handler: plain buffers and flags, nothing that allocates.
constexpr int MaxPending = 320;
char PendingNames[MaxPending][4096];
volatile sig_atomic_t PendingActive[MaxPending];
std::atomic<bool> PendingTaken[MaxPending];
// A temporary file a signal renames to its target instead (KeepOnSignal).
char KeptName[4096];
char KeptTarget[4096];
volatile sig_atomic_t KeptActive = 0;

// A free slot for one writer; -1 when every slot is taken (that file is then
// not removed on a signal).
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
    if (KeptActive)
        ::rename(KeptName, KeptTarget);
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
        QString Name = QString::fromLatin1(Buffer).left(32);
        for (QChar& C : Name)
            if (C == u'/' || C == u'.' || C.unicode() < 0x20 || C.unicode() >= 0x7F)
                C = u'_';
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
    // Bytes that are not UTF-8 become "_", so that the temporary's own name
    // is one every library can open.
    QString Stem = QFileInfo(Target).fileName().left(40);
    for (QChar& C : Stem)
        if (HasKeptBytes(QString(C)))
            C = u'_';
    return Stem;
}

}  // namespace

QString TemporaryPrefix(const QString& Target, long long Pid)
{
    const QFileInfo Info(Target);
    return QDir(Info.absolutePath()).filePath(QStringLiteral(".%1.%2.%3.").arg(TemporaryStem(Target), HostTag()).arg(Pid));
}

namespace {

// Calls Visit(name) for each entry of Folder whose name begins with "." and
// ends with ".part".
template <class TVisit>
void ForEachTemporary(const QString& Folder, TVisit Visit)
{
    DIR* D = ::opendir(BytesOfName(Folder).constData());
    if (!D)
        return;
    while (const dirent* E = ::readdir(D)) {
        const QByteArray Name(E->d_name);
        if (Name.startsWith('.') && Name.endsWith(".part"))
            Visit(Name);
    }
    ::closedir(D);
}

QByteArray EntryPath(const QString& Folder, const QByteArray& Name) { return BytesOfName(Folder) + '/' + Name; }

}  // namespace

void RemoveTemporariesOf(const QString& Target, long long Pid)
{
    const QFileInfo Prefix(TemporaryPrefix(Target, Pid));
    const QString Folder = Prefix.absolutePath();
    const QByteArray Start = BytesOfName(Prefix.fileName());
    ForEachTemporary(Folder, [&](const QByteArray& Name) {
        if (Name.startsWith(Start))
            ::unlink(EntryPath(Folder, Name).constData());
    });
}

int RemoveStaleTemporaries(const QString& Folder)
{
    // ".STEM.HOST.PID.RANDOM.part": the host has no dots, the process id and
    // the random number are counted from the end.
    const QByteArray Host = HostTag().toLatin1();
    const long long Self = ::getpid();
    int Removed = 0;
    ForEachTemporary(Folder, [&](const QByteArray& Name) {
        const QList<QByteArray> Parts = Name.split('.');
        if (Parts.size() < 6 || Parts[Parts.size() - 4] != Host || Parts[Parts.size() - 2].size() != 8)
            return;
        bool Ok = false;
        const long long Pid = Parts[Parts.size() - 3].toLongLong(&Ok);
        if (!Ok || Pid <= 0 || Pid == Self)
            return;
        // Only a process that no longer exists: a live one (or one of
        // another user, EPERM) may still be writing.
        if (::kill(pid_t(Pid), 0) == 0 || errno != ESRCH)
            return;
        if (::unlink(EntryPath(Folder, Name).constData()) == 0)
            ++Removed;
    });
    return Removed;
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
    const QString& Target = FTarget;
    const QString Prefix = TemporaryPrefix(Target, ::getpid());
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        const QString Candidate =
            Prefix + QStringLiteral("%1.part").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray Encoded = BytesOfName(Candidate);
        // Pending before it exists: a signal right after the file is made
        // must find its name. A name already taken holds this process's id,
        // so removing it on a signal removes nothing of another's.
        SetPending(FSlot, Encoded);
        FDescriptor = ::open(Encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (FDescriptor >= 0) {
            FTempName = Candidate;
            return;
        }
        const int Error = errno;
        ClearPending(FSlot);
        if (Error != EEXIST)
            throw EFCreateError(QStringLiteral("%1: %2").arg(Target, Reason(Error)));
    }
    throw EFCreateError(QStringLiteral("%1: cannot make a temporary file beside it").arg(Target));
}

TAtomicFile::~TAtomicFile()
{
    if (FDescriptor >= 0)
        ::close(FDescriptor);
    if (!FCommitted && !FTempName.isEmpty()) {
        if (FKept)
            KeptActive = 0;
        ::unlink(BytesOfName(FTempName).constData());
        ClearPending(FSlot);
    }
    ReleasePendingSlot(FSlot);
}

void TAtomicFile::Write(const void* Data, int64_t Size)
{
    const char* P = static_cast<const char*>(Data);
    while (Size > 0) {
        const ssize_t N = ::write(FDescriptor, P, size_t(std::min<int64_t>(Size, 1 << 30)));
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            throw EWriteError(QStringLiteral("%1: %2").arg(FTarget, Reason(N < 0 ? errno : ENOSPC)));
        P += N;
        Size -= N;
    }
}

void TAtomicFile::KeepOnSignal()
{
    const QByteArray Temp = BytesOfName(FTempName), Target = BytesOfName(FTarget);
    if (Temp.size() >= qsizetype(sizeof KeptName) || Target.size() >= qsizetype(sizeof KeptTarget))
        return;
    KeptActive = 0;
    std::memcpy(KeptName, Temp.constData(), size_t(Temp.size()) + 1);
    std::memcpy(KeptTarget, Target.constData(), size_t(Target.size()) + 1);
    KeptActive = 1;
    // The pending slot is for the file that must vanish on a signal.
    ClearPending(FSlot);
    FKept = true;
}

void TAtomicFile::Commit()
{
    const bool Synced = ::fsync(FDescriptor) == 0;
    int Error = errno;
    const bool Closed = ::close(FDescriptor) == 0;
    if (Synced && !Closed)
        Error = errno;
    FDescriptor = -1;
    if (Synced && Closed) {
        if (::rename(BytesOfName(FTempName).constData(), BytesOfName(FTarget).constData()) == 0) {
            FCommitted = true;
            if (FKept)
                KeptActive = 0;
            else
                ClearPending(FSlot);
            return;
        }
        Error = errno;
    }
    throw EWriteError(QStringLiteral("%1: %2").arg(FTarget, Reason(Error)));
}

}  // namespace pictora::cli
