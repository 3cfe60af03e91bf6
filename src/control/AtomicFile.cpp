#include "control/AtomicFile.h"

#include "platform/NameBytes.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictora {

namespace {

QString Reason(int Error) { return QString::fromLocal8Bit(std::strerror(Error)); }

}  // namespace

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

void RemovePendingTemporaries() noexcept
{
    for (int i = 0; i < MaxPending; ++i)
        if (PendingActive[i])
            ::unlink(PendingNames[i]);
    if (KeptActive)
        ::rename(KeptName, KeptTarget);
}

TAtomicFile::TAtomicFile(const QString& Target, bool KeepMode) : FTarget(Target), FSlot(ClaimPendingSlot())
{
    try {
        Create(KeepMode);
    } catch (...) {
        ReleasePendingSlot(FSlot);
        throw;
    }
}

void TAtomicFile::Create(bool KeepMode)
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
            struct stat Existing {};
            if (KeepMode && ::stat(BytesOfName(Target).constData(), &Existing) == 0)
                ::fchmod(FDescriptor, Existing.st_mode & 07777);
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

}  // namespace pictora
