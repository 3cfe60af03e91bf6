#include "app/PhotoLoading.h"

#include "jpeg/JPEGFit.h"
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

int WindowScaleDenominator(const QString& FileName)
{
    if (!HoldsJPEG(FileName))
        return 1;
    try {
        return FittingScaleDenominatorForFile(FileName);
    } catch (const Exception&) {
        // A damaged header: the load gives the reason.
        return 1;
    }
}

bool WorthAQuickPreview(const QString& FileName)
{
    constexpr qint64 LargeFile = 1024 * 1024;
    return QFileInfo(FileName).size() >= LargeFile && HoldsJPEG(FileName);
}

QString ReducedScaleNotice(int Denominator)
{
    if (Denominator <= 1)
        return {};
    return QStringLiteral("shown at 1/%1 size: the full picture would exceed the 1 GiB limit; "
                          "saving writes this size")
        .arg(Denominator);
}
