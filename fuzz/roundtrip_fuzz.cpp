// The whole chain on arbitrary bytes: decode a JPEG, adjust its colours, turn
// it gray, draw both histograms, encode it and decode the result. The last
// bytes of the input choose the three amounts (any 16-bit value) and the
// histogram's cumulative flag; the rest is the JPEG data. A gray picture must
// come back from the encoder exactly gray, at the same size. Any other
// outcome than that or an EJPEGError from the first decoding is a finding.
//
//   scripts/fuzz SECONDS roundtrip_fuzz

#include "FuzzSupport.h"

#include "control/Pictora.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGError.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QImage>

#include <cstdint>
#include <cstdio>
#include <vector>

using namespace pictora;

namespace {

constexpr const char* Target = "roundtrip_fuzz";

// The colour operations run on pictures up to this size, to keep runs short.
constexpr int64_t MaxPixels = int64_t(1) << 18;

bool Gray(const QImage& Image)
{
    for (int y = 0; y < Image.height(); ++y) {
        const QRgb* Row = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
        for (int x = 0; x < Image.width(); ++x)
            if (qRed(Row[x]) != qGreen(Row[x]) || qGreen(Row[x]) != qBlue(Row[x]))
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > (1u << 20))
        return 0;
    FuzzedDataProvider Input(Data, Size);
    const int16_t Saturation = Input.ConsumeIntegral<int16_t>();
    const int16_t Contrast = Input.ConsumeIntegral<int16_t>();
    const int16_t Brightness = Input.ConsumeIntegral<int16_t>();
    const bool Cumulative = Input.ConsumeBool();
    const std::vector<uint8_t> File = Input.ConsumeRemainingBytes<uint8_t>();

    const fuzzsupport::TDeclared Declared = fuzzsupport::DeclaredJPEGSize(File.data(), File.size());
    if (Declared.Width * Declared.Height > MaxPixels)
        return 0;

    TMemoryStream Stream;
    Stream.Write(File.data(), int32_t(File.size()));
    Stream.SetPosition(0);
    TJPEGBitmap Decoded;
    try {
        Decoded.LoadFromStream(Stream);
    } catch (const EJPEGError&) {
        return 0;
    }

    TPictora Control(nullptr);
    Control.Picture()->SetGraphic(&Decoded);
    Control.AdjustColors(Saturation, Contrast, Brightness);
    Control.ToGray();
    TBitmap Graph;
    Graph.SetWidth(177);
    Graph.SetHeight(61);
    Control.DrawGraph(0, Cumulative, Graph.Canvas(), 0, 0, 177, 61);
    Control.DrawGraph(1, Cumulative, Graph.Canvas(), 0, 0, 177, 61);

    TJPEGBitmap Adjusted;
    Adjusted.Assign(Control.Picture()->Graphic());
    if (Adjusted.Width() != Decoded.Width() || Adjusted.Height() != Decoded.Height())
        fuzzsupport::Fail(Target, "the colour operations changed the size");
    if (!Gray(Adjusted.Image()))
        fuzzsupport::Fail(Target, "ToGray left a colour pixel");
    TJPEGBitmap Back;
    fuzzsupport::ReEncode(Adjusted, Back, Target);
    if (!Gray(Back.Image()))
        fuzzsupport::Fail(Target, "a gray picture came back from the encoder with colour");
    return 0;
}
