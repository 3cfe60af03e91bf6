// TPictora's own file loading: the picture object decodes; the control
// repaints for progress, owns the busy cursor and decides what the user sees.
#include "control/Pictora.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"

namespace pictora {

TLoadOptions TPictora::LoadOptions()
{
    TLoadOptions Options;
    Options.ScaleRatio = ScaleRatio();
    Options.BlockSmoothing = BlockSmoothing();
    Options.AutoOrient = AutoOrient();
    Options.ColorManagement = ColorManagement();
    Options.FitMemoryLimit = FitMemoryLimit();
    if (ShowProgress())
        Options.Progress = [this] { Repaint(); };
    return Options;
}

void TPictora::LoadJPEGFile(const QString& FileName)
{
    FImage.LoadJPEGFile(FileName, LoadOptions());
    Repaint();
    Q_EMIT PictureChanged();
    Q_EMIT Loaded(FileName);
}

void TPictora::LoadFile(const QString& FileName, bool ShowOpenFailure)
{
    TCursorGuard Cursor(crHourGlass);
    try {
        FImage.Load(FileName, LoadOptions());
    } catch (const EFOpenError& E) {
        // The box is for ".jpg" names, as it always was; other names raise.
        if (!ShowOpenFailure || E.FileName() != FileName ||
            ExtractFileExt(FileName).toUpper() != QLatin1String(".JPG"))
            throw;
        const QString Text = QStringLiteral("Can't open ") + FileName;
        MessageDlg(Text, mtWarning, mbOK, 0);
        throw EAbort(Text);
    }
    // Rows decoded straight into the bitmap are shown now; a picture class's
    // load has reported its change through the picture already.
    if (FImage.DecodedDirectly()) {
        Repaint();
        Q_EMIT PictureChanged();
    }
    Q_EMIT Loaded(FileName);
}

void TPictora::AdoptDecodedPicture(const QImage& Image, const TJPEGLoadReport& Report, const QString& FileName)
{
    FImage.Adopt(Image, Report, FileName);
    Repaint();
    Q_EMIT PictureChanged();
}

void TPictora::LoadImageFile(const QString& FileName) { LoadFile(FileName, true); }

void TPictora::LoadImageFileQuietly(const QString& FileName) { LoadFile(FileName, false); }

}  // namespace pictora
