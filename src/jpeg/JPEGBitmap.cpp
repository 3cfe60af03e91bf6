#include "jpeg/JPEGBitmap.h"

#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGDecoder.h"
#include "jpeg/JPEGLoadOptions.h"
#include "jpeg/JPEGWriter.h"
#include "jpeg/StreamManagers.h"
#include "jpeg/UprightRows.h"

#include <algorithm>

namespace pictora {

using namespace pictora;

void TJPEGBitmap::LoadFromStream(TStream& Stream)
{
    TJPEGDecompress D;
    TJPEGWarningsToReport Warnings(D, FReport);
    D.Guard([&] {
        SetStreamSource(D.Info(), Stream);
        jpeg_read_header(D.Info(), TRUE);
    });
    D->scale_num = 1;
    D->scale_denom = 1;
    D->do_block_smoothing = TRUE;

    TJPEGRowReader Reader(D);
    Reader.Start(FLoadOptions);
    // Upright from the first row when the load options ask for it.
    TUprightRows Rows(Reader, DecodeOrientation(D, FLoadOptions));

    // The new picture is decoded into an image of its own; this bitmap keeps
    // its old one until decoding has succeeded.
    const QSize Size = Rows.Size();
    QImage Image(Size, QImage::Format_RGB32);
    if (Image.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory for a %1 x %2 picture").arg(Size.width()).arg(Size.height()));
    Rows.SetTarget(Image.bits(), Image.bytesPerLine());
    while (!Reader.Done())
        Rows.Decode(Rows.BandRows());
    FinishDecodedImage(D, Image, FLoadOptions, FReport);
    try {
        Reader.Finish();
    } catch (const EJPEGError&) {
        // Every row has been decoded; damage after the image data does not
        // take the picture away.
    }
    SetImage(std::move(Image));
}

void TJPEGBitmap::SaveToStream(TStream& Stream)
{
    SaveJPEG(*this, Stream, JPEGSaveQuality);
}

void SaveJPEG(const TBitmap& Bitmap, TStream& Stream, int Quality)
{
    if (Quality < 1 || Quality > 100)
        throw EJPEGError(QStringLiteral("JPEG quality %1 is outside 1 to 100").arg(Quality));
    if (Bitmap.Empty() || Bitmap.Image().isNull())
        throw EJPEGError(QStringLiteral("Cannot write an empty bitmap as JPEG"));
    WriteJPEG(Stream, Bitmap.Image(), Quality);
}

std::unique_ptr<TGraphic> TJPEGBitmap::Clone() const
{
    auto Copy = std::make_unique<TJPEGBitmap>();
    Copy->Assign(this);
    return Copy;
}

}  // namespace pictora
