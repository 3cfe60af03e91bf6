#include "jpeg/PictureWriter.h"

#include "jpeg/JPEGWriter.h"
#include "platform/SysUtils.h"

#include <QImageWriter>

#include <algorithm>

namespace pictora {

QStringList WritableExtensions()
{
    static const QStringList List = [] {
        QStringList Result{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp")};
        for (const QByteArray& Format : QImageWriter::supportedImageFormats()) {
            const QString Ext = QString::fromLatin1(Format).toLower();
            if (!Result.contains(Ext))
                Result << Ext;
        }
        std::sort(Result.begin(), Result.end());
        return Result;
    }();
    return List;
}

bool IsWritableExtension(const QString& Extension) { return WritableExtensions().contains(Extension.toLower()); }

bool IsJPEGExtension(const QString& Extension)
{
    const QString Ext = Extension.toLower();
    return Ext == u"jpg" || Ext == u"jpeg" || Ext == u"jpe" || Ext == u"jfif";
}

void WritePictureAs(TBitmap& Bitmap, const QString& Extension, TStream& Stream, int Quality, const TJPEGMetadata& Meta)
{
    if (Bitmap.Empty())
        throw EInvalidGraphic(QStringLiteral("The picture is empty"));
    const QString Ext = Extension.toLower();
    if (IsJPEGExtension(Ext)) {
        // Without metadata these are TJPEGBitmap's bytes at that quality.
        if (Meta.Empty())
            SaveJPEG(Bitmap, Stream, Quality);
        else
            WriteJPEG(Stream, Bitmap.Image(), Quality, Meta);
    } else if (Ext == u"bmp") {
        // Not virtual: a TJPEGBitmap read from a ".jpeg" file must still be
        // written as a bitmap here.
        Bitmap.TBitmap::SaveToStream(Stream);
    } else {
        TQtImageBitmap Other(Ext.toLatin1());
        Other.Assign(&Bitmap);
        Other.SaveToStream(Stream);
    }
}

}  // namespace pictora
