// TPictoraImage's saving: the one table of writable formats
// (IsWritableExtension), the one atomic writer and the metadata rules.
#include "control/PictoraImage.h"

#include "control/PictureFile.h"
#include "jpeg/JPEGMetadata.h"
#include "platform/SysUtils.h"

namespace pictora {

void TPictoraImage::Save(const QString& FileName, const TSaveOptions& Options) const
{
    TBitmap* Picture = Bitmap();
    if (!Picture)
        throw EInvalidGraphic(QStringLiteral("The picture is empty"));
    const TJPEGMetadata Meta = Options.KeepMetadata ? OutputMetadata(FMetadata, FLastLoad) : TJPEGMetadata{};
    WritePictureAtomically(*Picture, FileName, Options.Quality, Meta, Options.Background);
}

}  // namespace pictora
