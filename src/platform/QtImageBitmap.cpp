/*
 * Provides a bitmap graphic that Qt decodes and encodes in the format it was constructed with.
 * Loading reads the stream to its end and decodes through ReadQtImage. Saving refuses a null image
 * and writes the image with alpha, and Clone builds a new object of the same format before copying
 * the contents.
 */
#include "platform/Graphics.h"
#include "platform/QtImageIO.h"

namespace pictora {

namespace {
QString KindOf(const QByteArray& Format) { return QString::fromLatin1(Format).toUpper(); }
}  // namespace

void TQtImageBitmap::LoadFromStream(TStream& Stream)
{
    const QByteArray Data = pictora::ReadStreamRest(Stream);
    QImage Image = pictora::ReadQtImage(Data, FFormat, KindOf(FFormat));
    std::shared_ptr<const TPaletteData> Palette;
    // A palette is kept only for images Qt decoded with a colour table.
    if (!Image.colorTable().isEmpty())
        Palette = std::make_shared<const TPaletteData>(TPaletteData{Image.colorTable()});
    SetImage(std::move(Image), std::move(Palette));
}

void TQtImageBitmap::SaveToStream(TStream& Stream)
{
    if (Image().isNull())
        throw EInvalidGraphic(QStringLiteral("Cannot write an empty %1 image").arg(KindOf(FFormat)));
    // Formats without alpha are flattened by their writer; the callers that
    // choose a background composite first (jpeg/PictureWriter).
    pictora::WriteQtImage(Stream, ImageWithAlpha(), FFormat, KindOf(FFormat));
}

std::unique_ptr<TGraphic> TQtImageBitmap::Clone() const
{
    auto Copy = std::make_unique<TQtImageBitmap>(FFormat);
    Copy->Assign(this);
    return Copy;
}

}  // namespace pictora
