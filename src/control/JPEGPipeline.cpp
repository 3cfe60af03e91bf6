#include "control/JPEGPipeline.h"

#include "control/BandQueue.h"
#include "control/DeclaredSize.h"
#include "control/PictureFile.h"
#include "jpeg/JPEGBandReader.h"
#include "jpeg/JPEGError.h"
#include "jpeg/JPEGPlanes.h"
#include "jpeg/JPEGWriter.h"
#include "jpeg/PictureWriter.h"
#include "metadata/ExifOutput.h"
#include "pixels/Adjustments.h"
#include "pixels/RowKernels.h"
#include "platform/ContentSniffing.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace pictora {

namespace {

// A change of one 32-bit row (blue, green, red, x) of Width pixels, in
// place: the kernels the whole-picture effects run on the bitmap's rows.
using TRowChange = void (*)(uint8_t* Row, int Width);

void InvertRow(uint8_t* Row, int Width) { InvertPixels(Row, Width); }

// The effects, and whether each works row by row (the kernel the
// whole-picture effect runs on each row) or needs the whole picture
// (nullptr: rows change places between top and bottom, or the sides do).
struct TEffectRow {
    TEffect Effect;
    TRowChange Change;
};
constexpr TEffectRow EffectRows[] = {
    {TEffect::Invert, InvertRow},
    {TEffect::Gray, GrayPixels},
    {TEffect::FlipHorizontal, MirrorPixels},
    {TEffect::FlipVertical, nullptr},
    {TEffect::RotateLeft, nullptr},
    {TEffect::RotateRight, nullptr},
    {TEffect::Rotate180, nullptr},
};

TRowChange EffectChange(TEffect Effect)
{
    for (const TEffectRow& Row : EffectRows)
        if (Row.Effect == Effect)
            return Row.Change;
    return nullptr;
}

// Rows in a band, and bands on their way: the decoder runs at most that many
// bands ahead of the encoder (a 6000-pixel-wide picture: 774 KB of decoded
// rows a band and 290 KB of planes). BandRows is a multiple of the
// encoder's 16 rows a call.
constexpr int BandRows = 32;
constexpr int BandCount = 4;

// The change of a job on the rows of one band, and the planes the encoder
// codes: the decoder's 32-bit rows are changed in place by the kernels of
// src/pixels, and then made into the encoder's YCbCr planes, all on the
// decoder's thread. A band's block holds its BandRows decoded rows, with
// room for the encoder's padding (TJPEGPlaneLayout), then the planes.
class TBandChange {
public:
    TBandChange(const TPictureJob& Job, int Width)
        : FAdjustment(Job.Saturation, Job.Contrast, Job.Brightness), FWidth(Width), FPlanes(Width)
    {
        if (Job.Kind == TPictureJob::TKind::Effect)
            FEffect = EffectChange(Job.Effect);
        FAdjusts = Job.Kind == TPictureJob::TKind::Adjust && FAdjustment.Changes();
    }
    size_t BandBytes() const { return PlanesOffset() + FPlanes.Bytes(BandRows); }
    size_t DecodedStride() const { return size_t(FPlanes.PaddedWidth) * 4; }

    // Changes the band's rows and makes their planes with Maker (made for
    // TJPEGRowLayout::BGRX rows of this width).
    void Apply(TBand& Band, TJPEGPlaneMaker& Maker) const
    {
        for (int J = 0; J < Band.Rows; ++J) {
            uint8_t* Row = Band.Bits.get() + J * DecodedStride();
            if (FEffect)
                FEffect(Row, FWidth);
            else if (FAdjusts)
                FAdjustment.Row32(Row, FWidth);
        }
        Maker.Make(Band.Bits.get(), std::ptrdiff_t(DecodedStride()), Band.Rows, BandRows,
                   Band.Bits.get() + PlanesOffset());
    }
    const uint8_t* Planes(const TBand& Band) const { return Band.Bits.get() + PlanesOffset(); }

private:
    size_t PlanesOffset() const { return BandRows * DecodedStride(); }

    TColorAdjustment FAdjustment;
    TRowChange FEffect = nullptr;
    bool FAdjusts = false;
    int FWidth;
    TJPEGPlaneLayout FPlanes;
};

// The decoder's settings as TPictoraImage::Load chooses them for JPEG
// content: names ending ".jpg" are decoded directly with the scale and block
// smoothing asked for; other names are read by TJPEGBitmap, at full size
// with the library's block smoothing.
TDirectJPEGOptions DecoderSettings(const QString& Input, const TLoadOptions& Load)
{
    TDirectJPEGOptions Direct;
    Direct.Load = TJPEGLoadOptions{Load.AutoOrient, Load.ColorManagement, Load.Deadline};
    if (ExtractFileExt(Input).toUpper() == QLatin1String(".JPG")) {
        Direct.ScaleRatio = Load.ScaleRatio;
        Direct.BlockSmoothing = Load.BlockSmoothing;
    } else {
        Direct.ScaleRatio = 100;
        Direct.BlockSmoothing = true;
    }
    return Direct;
}

// Decodes and changes every band of Reader into Queue (on its own thread);
// a failure is kept in Failure and stops the queue. The change and the
// encoder's colour conversion run here, beside the decoder (otherwise the
// encoder is the longer half of the work), and the packing of the encoder's
// coefficients too while the decoder is ahead.
void DecodeBands(TJPEGBandReader& Reader, const TBandChange& Change, TJPEGRowWriter& Writer, TBandQueue& Queue,
                 std::exception_ptr& Failure)
{
    try {
        TJPEGPlaneMaker Maker(Reader.Width(), TJPEGRowLayout::BGRX);
        while (!Reader.Done()) {
            // Ahead of the encoder, the time this thread would wait packs the
            // encoder's finished coefficients instead; behind it (a change
            // that costs more than the encoder's work), the encoder packs
            // them itself, so whichever thread has time to spare does.
            if (!Queue.HasEmpty())
                Writer.PackFinishedRows();
            TBand* Band = Queue.TakeEmpty();
            if (!Band)
                return;
            Band->Rows = Reader.Read(Band->Bits.get(), std::ptrdiff_t(Change.DecodedStride()), BandRows);
            if (Band->Rows <= 0)
                throw EJPEGError(QStringLiteral("The decoder gave no rows"));
            Change.Apply(*Band, Maker);
            Queue.PutFilled(Band);
        }
        Reader.Finish();
        Queue.Close();
    } catch (...) {
        Failure = std::current_exception();
        Queue.Stop();
    }
}

// Encodes every band of Queue into Writer (on the calling thread).
void EncodeBands(TBandQueue& Queue, const TBandChange& Change, TJPEGRowWriter& Writer)
{
    while (TBand* Band = Queue.TakeFilled()) {
        Writer.WritePlanes(Change.Planes(*Band), Band->Rows, BandRows);
        Queue.PutEmpty(Band);
    }
}

// The pipeline itself; raises what failed.
bool RunPipeline(const TPictureJob& Job, const QString& Input,
                 const std::function<void(const QByteArray& Encoded)>& Write, TStreamedJPEG& Result)
{
    CheckMegapixels(Input, Job.Load.MaxMegapixels);
    CheckScans(Input);
    TJPEGBandReader Reader(Input, DecoderSettings(Input, Job.Load), &Result.Report);
    if (!Reader.RowsComeInOrder())
        return false;
    Result.Width = Reader.Width();
    Result.Height = Reader.Height();
    const TJPEGMetadata InputMeta = Job.KeepMetadata ? ReadJPEGMetadataFile(Input) : TJPEGMetadata();
    // The output's Exif thumbnail is made from the whole output, and the
    // header goes out before the first row.
    if (ExifHasThumbnail(InputMeta.Exif))
        return false;
    const TJPEGMetadata Meta =
        Job.KeepMetadata ? OutputMetadataFor(InputMeta, Result.Report, Result.Width, Result.Height) : TJPEGMetadata();

    const TBandChange Change(Job, Reader.Width());
    TBandQueue Queue(BandCount, Change.BandBytes());
    TMemoryStream Encoded;
    TJPEGRowWriter Writer(Encoded, Result.Width, Result.Height, TJPEGRowLayout::BGRX, Job.Quality, Meta, true);

    std::exception_ptr DecodeFailure;
    std::thread Decoder([&] { DecodeBands(Reader, Change, Writer, Queue, DecodeFailure); });
    try {
        EncodeBands(Queue, Change, Writer);
    } catch (...) {
        Queue.Stop();
        Decoder.join();
        throw;
    }
    Decoder.join();
    if (DecodeFailure)
        std::rethrow_exception(DecodeFailure);
    Writer.Finish();
    Write(QByteArray::fromRawData(reinterpret_cast<const char*>(Encoded.Memory()), qsizetype(Encoded.Size())));
    return true;
}

}  // namespace

bool CanStreamJPEG(const TPictureJob& Job, const QString& Input, const QString& Output)
{
    if (!IsJPEGExtension(LowerExtension(Output)) || Job.Load.FitMemoryLimit || Job.Load.Progress)
        return false;
    if (Job.Kind == TPictureJob::TKind::Effect && !EffectChange(Job.Effect))
        return false;
    return SniffPictureFile(Input) == "jpg";
}

bool StreamJPEGFile(const TPictureJob& Job, const QString& Input,
                    const std::function<void(const QByteArray& Encoded)>& Write, TStreamedJPEG& Result)
{
    try {
        Result = {};
        return RunPipeline(Job, Input, Write, Result);
    } catch (...) {
        // The whole-picture path does the job again and says what is wrong.
        Result = {};
        return false;
    }
}

}  // namespace pictora
