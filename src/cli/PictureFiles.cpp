#include "cli/PictureFiles.h"

#include "cli/OutputFiles.h"
#include "jpeg/JPEGBitmap.h"
#include "platform/Classes.h"
#include "platform/FileNames.h"
#include "platform/SysUtils.h"

#include <new>

namespace pictora::cli {

void LoadPictureFile(TPictora& Control, const QString& FileName, const TLoadOptions& Options)
{
    Control.SetScaleRatio(Interval100(Options.ScaleRatio));
    Control.SetBlockSmoothing(Options.BlockSmoothing);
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

void WritePicture(TBitmap& Bitmap, const QString& Extension, TStream& Stream, int Quality)
{
    if (Bitmap.Empty())
        throw EInvalidGraphic(QStringLiteral("The picture is empty"));
    const QString Ext = Extension.toLower();
    if (Ext == u"jpg" || Ext == u"jpeg") {
        SaveJPEG(Bitmap, Stream, Quality);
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

void SavePictureFile(TBitmap& Bitmap, const QString& FileName, int Quality)
{
    const QString Ext = FileExtension(FileName);
    if (Ext.isEmpty())
        throw EInvalidGraphic(QStringLiteral("No extension to choose the format of \"%1\" by").arg(FileName));
    if (Bitmap.Empty())
        throw EInvalidGraphic(QStringLiteral("The picture is empty"));
    TAtomicFile File(FileName);
    {
        TFileStream Stream(File.TempName(), fmCreate);
        WritePicture(Bitmap, Ext, Stream, Quality);
    }
    File.Commit();
}

}  // namespace pictora::cli
