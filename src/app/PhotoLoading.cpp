/*
 * Decides when a large JPEG gets a reduced first pass and words the status notice for reduced
 * pictures.
 */
#include "app/PhotoLoading.h"

#include "platform/ContentSniffing.h"
#include "platform/SysUtils.h"

#include <QFileInfo>

using namespace pictora;

namespace {

bool HoldsJPEG(const QString& FileName)
{
    return SniffPictureFile(FileName) == "jpg";
}

}  // namespace

bool WorthAQuickPreview(const QString& FileName)
{
    constexpr qint64 LargeFile = 1024 * 1024;
    // The size test comes first, so file contents are sniffed only for files of 1 MiB or more.
    return QFileInfo(FileName).size() >= LargeFile && HoldsJPEG(FileName);
}

QString ReducedScaleNotice(int Denominator)
{
    // Zero and negative denominators also count as full size.
    if (Denominator <= 1)
        return {};
    return QStringLiteral("shown at 1/%1 size: the full picture would exceed the 1 GiB limit; "
                          "saving writes this size")
        .arg(Denominator);
}
