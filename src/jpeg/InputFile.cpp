/*
 * Opens a file for stdio reading and turns every failure into EFOpenError carrying the system's
 * message.
 */
#include "jpeg/InputFile.h"

#include "platform/SysUtils.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace pictora {

namespace {

QString SystemReason(int Error) { return QString::fromLocal8Bit(std::strerror(Error)); }

}  // namespace

TFilePtr OpenForReading(const QString& FileName)
{
    TFilePtr F(std::fopen(QFile::encodeName(FileName).constData(), "rb"));
    if (!F)
        throw EFOpenError(FileName, SystemReason(errno));
    struct stat Status;
    // If this throws, the file is still closed, because TFilePtr owns it.
    if (fstat(fileno(F.get()), &Status) != 0)
        throw EFOpenError(FileName, SystemReason(errno));
    // A folder can open successfully through fopen, so it is refused here; no call failed, so
    // EISDIR supplies the reason.
    if (S_ISDIR(Status.st_mode))
        throw EFOpenError(FileName, SystemReason(EISDIR));
    return F;
}

}  // namespace pictora
