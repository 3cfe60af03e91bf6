// TPictora's own file loading: JPEG files (".jpg" in any letter case) are
// decoded straight into the picture's bitmap, with the control's scale,
// block smoothing and progressive display; other files go to the picture.

#include "control/Pictora.h"
#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGDecoder.h"
#include "jpeg/JPEGLoadOptions.h"
#include "jpeg/StreamManagers.h"
#include "platform/ContentSniffing.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace pictora {

using namespace pictora;

namespace {

// Rows between two progress displays.
constexpr int ProgressInterval = 32;

struct TFileCloser {
    void operator()(std::FILE* F) const { std::fclose(F); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

// A regular file opened for reading, or nullptr.
TFilePtr OpenForReading(const QString& FileName)
{
    TFilePtr F(std::fopen(QFile::encodeName(FileName).constData(), "rb"));
    struct stat Status;
    if (F && (fstat(fileno(F.get()), &Status) != 0 || S_ISDIR(Status.st_mode)))
        F.reset();
    return F;
}

}  // namespace

// Decodes one file into the control's picture. The decoded rows go straight
// into the rows of the picture's bitmap, in the bitmap's own pixel format, so
// that nothing is converted or copied afterwards and a progress display only
// needs a repaint.
class TDirectJPEGLoader {
public:
    explicit TDirectJPEGLoader(TPictora& Control) : Owner(Control) {}
    void Load(const QString& FileName);

private:
    // Stores the rows just decoded (whose top row was row TopRow of the
    // picture) and shows progress every ProgressInterval rows, counted from
    // the bottom row.
    void StoreScanlines(int TopRow, int Count);
    void FetchRows();

    TPictora& Owner;
    TBitmap* Bitmap = nullptr;
    uchar* Bits = nullptr;
    qsizetype Stride = 0;
    int OutputHeight = 0;
};

void TDirectJPEGLoader::FetchRows()
{
    // Fetched again after every repaint: painting must not leave the rows
    // shared with another image.
    QImage& Image = Bitmap->ImageForWriting();
    Bits = Image.bits();
    Stride = Image.bytesPerLine();
}

void TDirectJPEGLoader::StoreScanlines(int TopRow, int Count)
{
    if (!Owner.ShowProgress())
        return;
    for (int J = 0; J < Count; ++J) {
        const int CurrentRow = OutputHeight - 1 - (TopRow + J);  // counted from the bottom
        if (CurrentRow % ProgressInterval == 0) {
            Owner.Repaint();
            FetchRows();
        }
    }
}

void TDirectJPEGLoader::Load(const QString& FileName)
{
    TFilePtr F = OpenForReading(FileName);
    if (!F) {
        MessageDlg(QStringLiteral("Can't open ") + FileName, mtWarning, mbOK, 0);
        return;
    }
    TJPEGDecompress D;
    std::FILE* Raw = F.get();
    D.Guard([&] {
        jpeg_set_marker_processor(D.Info(), JPEG_COM, CommentHandler);
        jpeg_stdio_src(D.Info(), Raw);
        jpeg_read_header(D.Info(), TRUE);
    });
    D->scale_num = 1;
    D->scale_denom = JDIMENSION(ScaleDenominator(Owner.ScaleRatio()));
    D->do_block_smoothing = Owner.BlockSmoothing() ? TRUE : FALSE;

    TJPEGRowReader Reader(D);
    Reader.Start();
    OutputHeight = int(Reader.Height());

    // The picture is changed from here on; a failure puts the old one back.
    TPicture* Picture = Owner.Picture();
    std::unique_ptr<TGraphic> Saved = Picture->Graphic() ? Picture->Graphic()->Clone() : nullptr;
    try {
        Bitmap = Picture->Bitmap();
        // The old picture shrinks to one pixel before the bitmap takes the new size.
        Bitmap->SetWidth(1);
        Bitmap->SetHeight(1);
        Bitmap->SetWidth(int(Reader.Width()));
        Bitmap->SetHeight(OutputHeight);
        FetchRows();
        uint8_t* Rows[MaxScanlinesPerRead];
        while (!Reader.Done()) {
            const int Top = int(D->output_scanline);
            int Count = std::min(MaxScanlinesPerRead, OutputHeight - Top);
            // A progress display shows exactly the rows up to its row.
            if (Owner.ShowProgress())
                Count = std::min(Count, (OutputHeight - 1 - Top) % ProgressInterval + 1);
            for (int J = 0; J < Count; ++J)
                Rows[J] = Bits + qsizetype(Top + J) * Stride;
            StoreScanlines(Top, Reader.Read(Rows, Count));
        }
        // Progress displays showed the rows as stored; the last one shows
        // the picture upright and in its colours.
        if (FinishDecodedImage(D, Bitmap->ImageForWriting()))
            Bitmap->FromQImage(QImage(std::move(Bitmap->ImageForWriting())));
    } catch (...) {
        Picture->SetGraphic(Saved.get());
        throw;
    }
    Saved.reset();
    Owner.Repaint();
    try {
        Reader.Finish();
    } catch (const EJPEGError&) {
        // Every row has been decoded; damage after the image data does not
        // take the picture away.
    }
}

void TPictora::LoadJPEGFile(const QString& FileName)
{
    RecordLoad([&] { TDirectJPEGLoader(*this).Load(FileName); });
}

void TPictora::LoadImageFile(const QString& FileName)
{
    TCursorGuard Cursor(crHourGlass);
    RecordLoad([&] {
        // Content before name: other picture data named ".jpg" goes to the
        // picture object, which loads it by its content.
        if (ExtractFileExt(FileName).toUpper() == QLatin1String(".JPG") && !HoldsOtherThanJPEG(FileName))
            LoadJPEGFile(FileName);
        else
            Picture()->LoadFromFile(FileName);
    });
}

}  // namespace pictora
