/*
 * An icon graphic held as one QImage: loading decodes the rest of a stream as ICO, saving encodes
 * it back, Assign and Clone copy only from another icon, and its size cannot be set.
 */
#include "platform/Graphics.h"
#include "platform/QtImageIO.h"

namespace pictora {

void TIcon::SetWidth(int)
{
    throw EInvalidGraphicOperation(QStringLiteral("Cannot change the size of an icon"));
}

void TIcon::SetHeight(int)
{
    throw EInvalidGraphicOperation(QStringLiteral("Cannot change the size of an icon"));
}

void TIcon::LoadFromStream(TStream& Stream)
{
    const QByteArray Data = pictora::ReadStreamRest(Stream);
    // A null result, from the read or the ARGB32 conversion, is reported below as out of memory.
    QImage Image = pictora::ReadQtImage(Data, "ico", QStringLiteral("Icon")).convertToFormat(QImage::Format_ARGB32);
    if (Image.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory for an icon"));
    // FImage is replaced only after that check, so a failed load leaves the icon unchanged.
    FImage = std::move(Image);
    Changed();
}

void TIcon::SaveToStream(TStream& Stream)
{
    if (FImage.isNull())
        throw EInvalidGraphic(QStringLiteral("Cannot write an empty icon"));
    pictora::WriteQtImage(Stream, FImage, "ico", QStringLiteral("icon"));
}

void TIcon::Assign(const TGraphic* Source)
{
    if (Source == this)
        return;
    if (!Source) {
        FImage = QImage();
    } else if (const TIcon* Icon = dynamic_cast<const TIcon*>(Source)) {
        FImage = Icon->FImage;
    } else {
        throw EConvertError(QStringLiteral("Cannot assign this graphic to an icon"));
    }
    Changed();
}

std::unique_ptr<TGraphic> TIcon::Clone() const
{
    auto Copy = std::make_unique<TIcon>();
    Copy->Assign(this);
    return Copy;
}

void TIcon::Draw(TCanvas& Canvas, const TRect& Rect) { Canvas.DrawImage(Rect, FImage); }

}  // namespace pictora
