#include "cli/PictureFiles.h"

#include "metadata/ExifOutput.h"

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
    return {O.ScaleRatio, O.BlockSmoothing, O.AutoOrient, O.ColorManagement};
}

void LoadPictureFile(TPictora& Control, const QString& FileName, const TLoadOptions& Options)
{
    Control.SetScaleRatio(Interval100(Options.ScaleRatio));
    Control.SetBlockSmoothing(Options.BlockSmoothing);
    Control.SetAutoOrient(Options.AutoOrient);
    Control.SetColorManagement(Options.ColorManagement);
    try {
        Control.LoadImageFileQuietly(FileName);
    } catch (const Exception&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    } catch (const std::exception& E) {
        throw Exception(QString::fromLocal8Bit(E.what()));
    }
    if (Control.Picture()->Width() <= 0 || Control.Picture()->Height() <= 0)
        throw EInvalidGraphic(QStringLiteral("The file holds no pixels"));
}

TJPEGMetadata OutputMetadataOf(const QString& Input, const TPictora& Control)
{
    // By content, as the control loaded it: a JPEG named ".bmp" has its
    // metadata, a BMP named ".jpg" has none.
    if (SniffPictureFile(Input) != "jpg")
        return {};
    TJPEGMetadata Meta = OutputMetadata(ReadJPEGMetadataFile(Input), Control.LastLoadReport());
    // Of the output's size, without the input's thumbnail.
    Meta.Exif = OutputExif(Meta.Exif, Control.Picture()->Width(), Control.Picture()->Height());
    return Meta;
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
