/*
 * Maps the four JPEG extensions to the TJPEGBitmap factory, registering only those not already
 * mapped to it, so repeated calls change nothing.
 */
#include "jpeg/JPEGRegistration.h"

#include "jpeg/JPEGBitmap.h"

namespace pictora {

void RegisterJPEGFileFormats()
{
    const TGraphicClass Class = &CreateGraphic<TJPEGBitmap>;
    for (const char* Ext : {"jpg", "jpeg", "jpe", "jfif"}) {
        const QString Extension = QString::fromLatin1(Ext);
        if (TPicture::FileFormatClass(Extension) != Class)
            TPicture::RegisterFileFormat(Extension, QStringLiteral("JPEG"), Class);
    }
}

}  // namespace pictora
