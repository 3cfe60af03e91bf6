#include "app/PictureSaving.h"

#include "control/Pictora.h"
#include "control/PictureFile.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/PictureWriter.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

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

void WritePictureFile(TBitmap& Bitmap, const QString& FileName, const TJPEGMetadata& Meta, QStringList* Warnings)
{
    WritePictureAtomically(Bitmap, FileName, JPEGSaveQuality, Meta, Qt::white, Warnings);
}
