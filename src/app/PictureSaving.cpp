#include "app/PictureSaving.h"

#include "control/Pictora.h"
#include "control/PictureFile.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/PictureWriter.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"


#include <QDir>
#include <QSaveFile>

using namespace pictora;

void RenderFullSize(const TBitmap& Source, const TAdjustment& Amounts, const std::vector<TEffect>& Effects,
                    TBitmap& Result)
{
    // A picture object runs the same methods the command-line tool runs on
    // its own, so the pixels are the same. It shares Source's pixels until the
    // first change writes a copy of its own.
    TPictoraImage Worker;
    Worker.Picture()->SetBitmap(&Source);
    // All three at 0 leave every pixel as it is: no pass over the picture.
    if (!Amounts.IsNone())
        Worker.AdjustColors(Amounts.Saturation, Amounts.Contrast, Amounts.Brightness);
    ApplyEffects(Worker, Effects);
    Result.Assign(Worker.Picture()->Bitmap());
}

QString LowerExtension(const QString& FileName)
{
    QString Ext = ExtractFileExt(FileName).toLower();
    if (Ext.startsWith(u'.'))
        Ext.remove(0, 1);
    return Ext;
}

bool IsWritablePictureExtension(const QString& Extension) { return IsWritableExtension(Extension); }


void WritePictureFile(TBitmap& Bitmap, const QString& FileName, const TJPEGMetadata& Meta)
{
    WritePictureAtomically(Bitmap, FileName, JPEGSaveQuality, Meta);
}

void WriteFileAtomically(const QString& FileName, const QByteArray& Bytes)
{
    QSaveFile File(FileName);
    // Never write in place: a failure must not leave half a picture.
    File.setDirectWriteFallback(false);
    if (!File.open(QIODevice::WriteOnly))
        throw EFCreateError(
            QStringLiteral("Cannot create \"%1\": %2").arg(QDir::toNativeSeparators(FileName), File.errorString()));
    if (File.write(Bytes) != Bytes.size() || !File.commit())
        throw EWriteError(
            QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(FileName), File.errorString()));
}
