#include "cli/SizeGuard.h"

#include "jpeg/JPEGDecoder.h"
#include "jpeg/JPEGError.h"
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
    if (!Data)
        return 0;
    const qint64 Size = File.size();
    if (Data[0] != 0xFF || Data[1] != 0xD8)
        return 0;
    int Scans = 0;
    qint64 At = 2;
    while (At + 1 < Size && Scans <= Limit) {
        if (Data[At] != 0xFF) {  // entropy-coded data, or garbage between segments
            ++At;
            continue;
        }
        const uchar Marker = Data[At + 1];
        if (Marker == 0xFF) {  // fill byte
            ++At;
            continue;
        }
        At += 2;
        // Stuffed zero, restart markers and the like stand alone.
        if (Marker == 0x00 || Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD7))
            continue;
        if (Marker == 0xD9 || At + 2 > Size)
            break;
        if (Marker == 0xDA)
            ++Scans;
        At += qint64(Data[At]) << 8 | Data[At + 1];
    }
    return Scans;
}

void CheckScans(const QString& FileName)
{
    if (CountJPEGScans(FileName, MaxJPEGScans) > MaxJPEGScans)
        throw EJPEGError(QStringLiteral("JPEG image has too many scans (more than %1)").arg(MaxJPEGScans));
}

}  // namespace pictora::cli
