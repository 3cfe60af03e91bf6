#include "cli/PictureFiles.h"

#include "cli/OutputFiles.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/PictureWriter.h"
#include "platform/Classes.h"
#include "platform/ContentSniffing.h"
#include "platform/FileNames.h"
#include "platform/SysUtils.h"

#include <new>

namespace pictora::cli {

TLoadOptions LoadOptionsOf(const TCliOptions& O)
{
    TLoadOptions Options;
    Options.ScaleRatio = O.ScaleRatio;
    Options.BlockSmoothing = O.BlockSmoothing;
    Options.AutoOrient = O.AutoOrient;
    Options.ColorManagement = O.ColorManagement;
    return Options;
}

void LoadPictureFile(TPictoraImage& Image, const QString& FileName, const TLoadOptions& Options)
{
    try {
        Image.Load(FileName, Options);
    } catch (const Exception&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    } catch (const std::exception& E) {
        throw Exception(QString::fromLocal8Bit(E.what()));
    }
    if (Image.Picture()->Width() <= 0 || Image.Picture()->Height() <= 0)
        throw EInvalidGraphic(QStringLiteral("The file holds no pixels"));
}

TJPEGMetadata OutputMetadataOf(const TPictoraImage& Image)
{
    // By content, as the object loaded it: a JPEG named ".bmp" has its
    // metadata, a BMP named ".jpg" has none.
    return OutputMetadata(Image.Metadata(), Image.LastLoadReport());
}

void SavePictureFile(TBitmap& Bitmap, const QString& FileName, int Quality, const TJPEGMetadata& Meta)
{
    const QString Ext = FileExtension(FileName);
    if (Ext.isEmpty())
        throw EInvalidGraphic(QStringLiteral("No extension to choose the format of \"%1\" by").arg(FileName));
    if (Bitmap.Empty())
        throw EInvalidGraphic(QStringLiteral("The picture is empty"));
    TAtomicFile File(FileName);
    {
        TFileStream Stream(File.TempName(), fmCreate);
        WritePictureAs(Bitmap, Ext, Stream, Quality, Meta);
    }
    File.Commit();
}

}  // namespace pictora::cli
