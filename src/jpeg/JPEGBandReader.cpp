#include "jpeg/JPEGBandReader.h"

#include "jpeg/InputFile.h"
#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGDecoder.h"
#include "jpeg/JPEGLoadOptions.h"
#include "platform/ColorProfile.h"
#include "platform/Orientation.h"

#include <QImage>

#include <algorithm>
#include <optional>

namespace pictora {

// Declared in the order they are made; they go in reverse: the reader
// before the warnings are handed over, those before the library object,
// the file last.
struct TJPEGBandReader::TState {
    TFilePtr File;
    TJPEGDecompress D;
    TJPEGWarningsToReport Warnings;
    std::optional<TJPEGRowReader> Reader;
    int Orientation = 1;
    QByteArray Profile;  // gray or RGB profile the rows are converted from

    TState(const QString& FileName, TJPEGLoadReport* Report) : File(OpenForReading(FileName)), Warnings(D, Report) {}
};

TJPEGBandReader::TJPEGBandReader(const QString& FileName, const TDirectJPEGOptions& Options, TJPEGLoadReport* Report)
    : F(std::make_unique<TState>(FileName, Report))
{
    TJPEGDecompress& D = F->D;
    std::FILE* Raw = F->File.get();
    D.Guard([&] {
        jpeg_stdio_src(D.Info(), Raw);
        jpeg_read_header(D.Info(), TRUE);
    });
    // The settings of DecodeJPEGFile.
    D->scale_num = 1;
    D->scale_denom = JDIMENSION(ScaleDenominator(Options.ScaleRatio));
    D->do_block_smoothing = Options.BlockSmoothing ? TRUE : FALSE;
    F->Reader.emplace(D);
    F->Reader->Start(Options.Load);
    F->Orientation = DecodeOrientation(D, Options.Load);
    F->Profile = DecodeFindings(D, Options.Load, Report);
}

TJPEGBandReader::~TJPEGBandReader() = default;

int TJPEGBandReader::Orientation() const { return F->Orientation; }

bool TJPEGBandReader::RowsComeInOrder() const { return F->Orientation <= 2; }

int TJPEGBandReader::Width() const { return int(F->D->output_width); }

int TJPEGBandReader::Height() const { return int(F->D->output_height); }

bool TJPEGBandReader::Done() const { return F->D->output_scanline >= F->D->output_height; }

int TJPEGBandReader::Read(uint8_t* Band, std::ptrdiff_t Stride, int Count)
{
    if (!RowsComeInOrder())
        throw EJPEGError(QStringLiteral("The rows of orientation %1 do not come in their upright order")
                             .arg(F->Orientation));
    const int Width = this->Width();
    int N = 0;
    while (N < Count && !Done()) {
        uint8_t* Rows[MaxScanlinesPerRead];
        const int Ask = std::min(Count - N, MaxScanlinesPerRead);
        for (int J = 0; J < Ask; ++J)
            Rows[J] = Band + (N + J) * Stride;
        const int Got = F->Reader->Read(Rows, Ask);
        if (Got <= 0)
            break;
        if (OrientationMirrorsRows(F->Orientation))
            for (int J = 0; J < Got; ++J)
                MirrorRowInPlace(reinterpret_cast<uint32_t*>(Rows[J]), Width);
        N += Got;
    }
    if (N > 0 && !F->Profile.isEmpty()) {
        // Pixel by pixel, as the whole image would be converted.
        QImage Rows(Band, Width, N, qsizetype(Stride), QImage::Format_RGB32);
        ConvertToSRGB(Rows, F->Profile);
    }
    return N;
}

void TJPEGBandReader::Finish()
{
    try {
        F->Reader->Finish();
    } catch (const EJPEGError&) {
        // Every row has been decoded; damage after the image data does not
        // take the picture away.
    }
}

}  // namespace pictora
