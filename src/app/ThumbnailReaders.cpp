#include "app/ThumbnailReaders.h"

#include "control/ThumbnailMaker.h"
#include "heif/HEIFDecoder.h"
#include "platform/SysUtils.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The file's thumbnail item; without one, the picture itself, decoded by
// libheif: Qt has no reader of its own for these files, so the maker's
// reduced load would fail. Raises the codec's typed exceptions.
QImage HEIFThumbnail(const QString& FileName)
{
    QFile File(FileName);
    if (!QFileInfo(FileName).isFile() || !File.open(QIODevice::ReadOnly))
        throw pictora::EFOpenError(FileName, File.errorString());
    const QByteArray Data = File.readAll();
    QImage Item = pictora::DecodeHEIFThumbnail(Data);
    return Item.isNull() ? pictora::DecodeHEIF(Data).Image : Item;
}

}  // namespace

void RegisterThumbnailReaders()
{
    for (const char* Format : {"heic", "heif", "hif", "avif"})
        pictora::SetEmbeddedThumbnailReader(QString::fromLatin1(Format), &HEIFThumbnail);
}
