/*
 * Redirects file descriptor 2 into an in-memory file while a TLibraryMessages lives, and collects
 * Qt warnings through the global Active pointer that KeepQtMessage consults. Each capture
 * remembers the one it replaced (FOuter) and the saved descriptor. Restore puts the outer capture
 * back when this one is active, and restores the saved descriptor. Take then reads at most 64 KiB
 * of captured text and appends its trimmed lines after the Qt messages, dropping empty lines and
 * repeats.
 */
#include "cli/LibraryMessages.h"

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <sys/mman.h>
#include <unistd.h>

namespace pictora::cli {

namespace {

TLibraryMessages* Active = nullptr;
// More than any library says about one file; the rest is left out.
constexpr qsizetype MaxCaptured = 64 * 1024;

}  // namespace

TLibraryMessages::TLibraryMessages()
{
    // Flushing first sends output buffered before the capture to the real standard error rather
    // than into the capture.
    std::fflush(stderr);
    std::cerr.flush();
    // A file in memory, not a pipe: a library that writes much cannot block
    // on a reader that is this very thread.
    FCapture = ::memfd_create("pictora-messages", MFD_CLOEXEC);
    FSaved = FCapture >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
    // On any failure, both descriptors are closed and set to -1, so the capture does nothing and
    // Restore and Take skip the descriptor work.
    if (FSaved < 0 || ::dup2(FCapture, STDERR_FILENO) < 0) {
        if (FSaved >= 0)
            ::close(FSaved);
        if (FCapture >= 0)
            ::close(FCapture);
        FSaved = FCapture = -1;
    }
    FOuter = Active;
    Active = this;
}

TLibraryMessages::~TLibraryMessages() { Restore(); }

void TLibraryMessages::Restore()
{
    if (Active == this)
        Active = FOuter;
    if (FSaved < 0)
        return;
    std::fflush(stderr);
    std::cerr.flush();
    ::dup2(FSaved, STDERR_FILENO);
    ::close(FSaved);
    FSaved = -1;
}

QStringList TLibraryMessages::Take()
{
    Restore();
    QStringList Lines = FQtMessages;
    if (FCapture >= 0) {
        QByteArray Text(std::min<qsizetype>(MaxCaptured, qsizetype(::lseek(FCapture, 0, SEEK_END))), '\0');
        const ssize_t N = Text.isEmpty() ? 0 : ::pread(FCapture, Text.data(), size_t(Text.size()), 0);
        Text.truncate(std::max<ssize_t>(N, 0));
        ::close(FCapture);
        FCapture = -1;
        for (const QByteArray& Line : Text.split('\n'))
            Lines << QString::fromUtf8(Line).trimmed();
    }
    QStringList Result;
    AddWarnings(Result, Lines);
    return Result;
}

bool KeepQtMessage(QtMsgType Type, const QString& Message)
{
    if (!Active || Type == QtDebugMsg || Type == QtInfoMsg)
        return false;
    Active->FQtMessages << Message.trimmed();
    return true;
}

void AddWarnings(QStringList& Warnings, const QStringList& Lines)
{
    for (const QString& Line : Lines)
        if (!Line.isEmpty() && !Warnings.contains(Line))
            Warnings << Line;
}

}  // namespace pictora::cli
