#include "cli/SizeGuard.h"

#include "jpeg/JPEGDecoder.h"
#include "jpeg/JPEGError.h"
#include "jpeg/JPEGMarkerWalk.h"
#include "platform/SysUtils.h"

#include <QFile>

#include <cstdint>

namespace pictora::cli {

void CheckMegapixels(const QString& FileName, int MaxMegapixels)
{
    pictora::CheckMegapixels(FileName, MaxMegapixels, QStringLiteral("; raise it with --max-megapixels N (0: no limit)"));
}

int CountJPEGScans(const QString& FileName, int Limit)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly) || File.size() < 4)
        return 0;
    const uchar* Data = File.map(0, File.size());
    return Data ? pictora::CountJPEGScans(Data, size_t(File.size()), Limit) : 0;
}

void CheckScans(const QString& FileName)
{
    if (CountJPEGScans(FileName, MaxJPEGScans) > MaxJPEGScans)
        throw EJPEGError(QStringLiteral("JPEG image has too many scans (more than %1)").arg(MaxJPEGScans));
}

}  // namespace pictora::cli
