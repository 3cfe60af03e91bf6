#include "jpeg/DirectLoader.h"

#include "jpeg/InputFile.h"
#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGDecoder.h"
#include "jpeg/JPEGLoadOptions.h"
#include "jpeg/StreamManagers.h"
#include "jpeg/UprightRows.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <memory>

namespace pictora {

namespace {

// Rows between two progress displays.
constexpr int ProgressInterval = 32;

// Decodes the rows of a started reader into a bitmap of the output size,
// each in its upright place (Rows).
class TRowsIntoBitmap {
public:
    TRowsIntoBitmap(TJPEGDecompress& D, TJPEGRowReader& Reader, TUprightRows& Rows, TBitmap& Bitmap,
                    const TDirectJPEGOptions& Options, TJPEGLoadReport* Report)
        : D(D), Reader(Reader), Rows(Rows), Bitmap(Bitmap), Progress(Options.Progress), Options(Options),
          Report(Report), OutputHeight(int(Reader.Height()))
    {
    }
    void Run();

private:
    void FetchRows();
    // Shows progress every ProgressInterval rows, counted from the bottom,
    // among the Count rows just decoded whose top row was TopRow.
    void ShowProgress(int TopRow, int Count);

    TJPEGDecompress& D;
    TJPEGRowReader& Reader;
    TUprightRows& Rows;
    TBitmap& Bitmap;
    const std::function<void()>& Progress;
    const TDirectJPEGOptions& Options;
    TJPEGLoadReport* Report;
    int OutputHeight;  // stored rows
};

void TRowsIntoBitmap::FetchRows()
{
    // Fetched again after every progress display: painting must not leave
    // the rows shared with another image.
    QImage& Image = Bitmap.ImageForWriting();
    Rows.SetTarget(Image.bits(), Image.bytesPerLine());
}

void TRowsIntoBitmap::ShowProgress(int TopRow, int Count)
{
    if (!Progress)
        return;
    for (int J = 0; J < Count; ++J) {
        const int CurrentRow = OutputHeight - 1 - (TopRow + J);  // counted from the bottom
        if (CurrentRow % ProgressInterval == 0) {
            Progress();
            FetchRows();
        }
    }
}

void TRowsIntoBitmap::Run()
{
    // The old picture shrinks to one pixel before the bitmap takes the new size.
    Bitmap.SetWidth(1);
    Bitmap.SetHeight(1);
    Bitmap.SetWidth(Rows.Size().width());
    Bitmap.SetHeight(Rows.Size().height());
    FetchRows();
    while (!Reader.Done()) {
        const int Top = int(D->output_scanline);
        int Count = std::min(Rows.BandRows(), OutputHeight - Top);
        // A progress display shows exactly the rows up to its row.
        if (Progress)
            Count = std::min(Count, (OutputHeight - 1 - Top) % ProgressInterval + 1);
        ShowProgress(Top, Rows.Decode(Count));
    }
    // The colours converted when the load asked for it.
    if (FinishDecodedImage(D, Bitmap.ImageForWriting(), Options.Load, Report))
        Bitmap.FromQImage(QImage(std::move(Bitmap.ImageForWriting())));
}

}  // namespace

void DecodeJPEGFile(const QString& FileName, const TDirectJPEGOptions& Options,
                    const std::function<TBitmap&()>& Target, TJPEGLoadReport* Report)
{
    TFilePtr F = OpenForReading(FileName);
    TJPEGDecompress D;
    TJPEGWarningsToReport Warnings(D, Report);
    std::FILE* Raw = F.get();
    D.Guard([&] {
        jpeg_stdio_src(D.Info(), Raw);
        jpeg_read_header(D.Info(), TRUE);
    });
    D->scale_num = 1;
    D->scale_denom = JDIMENSION(ScaleDenominator(Options.ScaleRatio));
    D->do_block_smoothing = Options.BlockSmoothing ? TRUE : FALSE;

    TJPEGRowReader Reader(D);
    Reader.Start(Options.Load);
    TUprightRows Rows(Reader, DecodeOrientation(D, Options.Load));
    TRowsIntoBitmap(D, Reader, Rows, Target(), Options, Report).Run();
    try {
        Reader.Finish();
    } catch (const EJPEGError&) {
        // Every row has been decoded; damage after the image data does not
        // take the picture away.
    }
}

}  // namespace pictora
