#include "cli/OutputFiles.h"

#include "platform/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictora::cli {

QString FolderOutputPath(const QString& Input, const QString& Folder, const QString& Format)
{
    QString Name = QFileInfo(Input).fileName();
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

// The temporary file being written, reachable from a signal handler: a plain
// buffer and a flag, nothing that allocates.
char PendingName[4096];
volatile sig_atomic_t PendingActive = 0;

void SetPending(const QByteArray& Name)
{
    PendingActive = 0;
    if (Name.size() < qsizetype(sizeof PendingName)) {
        std::memcpy(PendingName, Name.constData(), size_t(Name.size()) + 1);
        PendingActive = 1;
    }
}

void ClearPending() { PendingActive = 0; }

extern "C" void RemovePendingAndDie(int Signal)
{
    if (PendingActive)
        ::unlink(PendingName);
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

}  // namespace

void RemoveTemporaryFilesOnSignals()
{
    for (int Signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction Action {};
        Action.sa_handler = RemovePendingAndDie;
        sigemptyset(&Action.sa_mask);
        ::sigaction(Signal, &Action, nullptr);
    }
}

TAtomicFile::TAtomicFile(const QString& Target) : FTarget(Target)
{
    const QFileInfo Info(Target);
    const QString Folder = Info.absolutePath();
    // The start of the target's name is enough to recognise the temporary; a
    // target name near the 255-byte limit must not make the temporary longer.
    // 48 characters are at most 192 bytes of UTF-8.
    const QString Stem = Info.fileName().left(48);
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        const QString Candidate =
            QDir(Folder).filePath(QStringLiteral(".%1.%2.part")
                                      .arg(Stem)
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const QByteArray Encoded = QFile::encodeName(Candidate);
        const int Fd = ::open(Encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd >= 0) {
            ::close(Fd);
            FTempName = Candidate;
            SetPending(Encoded);
            return;
        }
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
        ClearPending();
    }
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
            ClearPending();
            return;
        }
        Error = errno;
    }
    throw EWriteError(QStringLiteral("Cannot write \"%1\": %2")
                          .arg(QDir::toNativeSeparators(FTarget), QString::fromLocal8Bit(std::strerror(Error))));
}

}  // namespace pictora::cli
