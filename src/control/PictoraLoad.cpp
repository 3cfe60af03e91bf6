// TPictora's own file loading. The JPEG decoding is src/jpeg's; the control
// keeps the old picture aside while it runs, repaints for progress, owns the
// busy cursor and decides what the user sees.
#include "control/Pictora.h"
#include "jpeg/DirectLoader.h"
#include "heif/HEIFBitmap.h"
#include "jpeg/JPEGRegistration.h"
#include "platform/ContentSniffing.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"

#include <memory>

namespace pictora {

void TPictora::LoadJPEGFile(const QString& FileName)
{
    RegisterJPEGFileFormats();
    RecordLoad([&] { DecodeIntoPicture(FileName); });
}

void TPictora::DecodeIntoPicture(const QString& FileName)
{
    TDirectJPEGOptions Options;
    Options.ScaleRatio = ScaleRatio();
    Options.BlockSmoothing = BlockSmoothing();
    if (ShowProgress())
        Options.Progress = [this] { Repaint(); };

    // The picture is changed only once the file's header has been accepted;
    // from then on a failure puts the old one back.
    TPicture* Target = Picture();
    std::unique_ptr<TGraphic> Saved;
    bool Changing = false;
    try {
        DecodeJPEGFile(FileName, Options, [&]() -> TBitmap& {
            Saved = Target->Graphic() ? Target->Graphic()->Clone() : nullptr;
            Changing = true;
            return *Target->Bitmap();
        });
    } catch (...) {
        if (Changing)
            Target->SetGraphic(Saved.get());
        throw;
    }
    Saved.reset();
    Repaint();
}

void TPictora::LoadFile(const QString& FileName, bool ShowOpenFailure)
{
    RegisterJPEGFileFormats();
    RegisterHEIFFileFormats();
    TCursorGuard Cursor(crHourGlass);
    RecordLoad([&] {
        // Content before name: other picture data named ".jpg" goes to the
        // picture object, which loads it by its content.
        if (ExtractFileExt(FileName).toUpper() != QLatin1String(".JPG") || HoldsOtherThanJPEG(FileName)) {
            Picture()->LoadFromFile(FileName);
            return;
        }
        try {
            LoadJPEGFile(FileName);
        } catch (const EFOpenError& E) {
            if (!ShowOpenFailure || E.FileName() != FileName)
                throw;
            const QString Text = QStringLiteral("Can't open ") + FileName;
            MessageDlg(Text, mtWarning, mbOK, 0);
            throw EAbort(Text);
        }
    });
}

void TPictora::LoadImageFile(const QString& FileName) { LoadFile(FileName, true); }

void TPictora::LoadImageFileQuietly(const QString& FileName) { LoadFile(FileName, false); }

}  // namespace pictora
