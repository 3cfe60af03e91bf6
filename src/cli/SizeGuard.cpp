#include "cli/SizeGuard.h"

#include "platform/SysUtils.h"

#include <cstdint>

namespace pictora::cli {

void CheckMegapixels(const QString& FileName, int MaxMegapixels)
{
    if (MaxMegapixels <= 0)
        return;
    const std::optional<QSize> Size = DeclaredSize(FileName);
    if (!Size)
        return;
    const int64_t Pixels = int64_t(Size->width()) * Size->height();
    if (Pixels > int64_t(MaxMegapixels) * 1000000)
        throw EInvalidGraphic(
            QStringLiteral("the picture declares %1 x %2 pixels (%3 megapixels), more than the limit of %4 megapixels; "
                           "raise it with --max-megapixels N (0: no limit)")
                .arg(Size->width())
                .arg(Size->height())
                .arg(double(Pixels) / 1e6, 0, 'f', 1)
                .arg(MaxMegapixels));
}

}  // namespace pictora::cli
