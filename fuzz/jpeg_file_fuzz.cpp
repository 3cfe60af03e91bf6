// TPictora::LoadImageFile on an arbitrary ".jpg" file, the direct decoding
// path. The last bytes of the input choose ScaleRatio (0..100),
// BlockSmoothing, ShowProgress, AutoOrient and ColorManagement; the rest is
// the file. A failed load must leave the control's picture as it was; a
// successful one must give the size the scale asks for (sides swapped when
// turned upright). Any other outcome than a picture or an EJPEGError is a
// finding, except for content another reader recognises (BMP, PNG, ...),
// which is loaded by its content and may fail with that reader's error.
//
//   scripts/fuzz SECONDS jpeg_file_fuzz

#include "FuzzSupport.h"

#include "control/Pictora.h"
#include "jpeg/JPEGDecoder.h"
#include "jpeg/JPEGError.h"
#include "platform/ContentSniffing.h"
#include "platform/Graphics.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

using namespace pictora;

namespace {

constexpr const char* Target = "jpeg_file_fuzz";
QString FilePath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialize(argc, argv);
    FilePath = fuzzsupport::ScratchPath(".jpg");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > (1u << 20))
        return 0;
    FuzzedDataProvider Input(Data, Size);
    const int Ratio = Input.ConsumeIntegralInRange<int>(0, 100);
    const bool Smoothing = Input.ConsumeBool();
    const bool Progress = Input.ConsumeBool();
    const uint8_t Photo = Input.ConsumeIntegral<uint8_t>();
    const std::vector<uint8_t> File = Input.ConsumeRemainingBytes<uint8_t>();

    const fuzzsupport::TDeclared Declared = fuzzsupport::DeclaredJPEGSize(File.data(), File.size());
    const int64_t Denominator = pictora::ScaleDenominator(Ratio);
    const int64_t Width = (Declared.Width + Denominator - 1) / Denominator;
    const int64_t Height = (Declared.Height + Denominator - 1) / Denominator;
    if (fuzzsupport::Slow(Width, Height))
        return 0;
    fuzzsupport::WriteFile(FilePath, File.data(), File.size());

    TPictora Control(nullptr);
    Control.SetScaleRatio(Interval100(Ratio));
    Control.SetBlockSmoothing(Smoothing);
    Control.SetShowProgress(Progress);
    Control.SetAutoOrient(Photo & 1);
    Control.SetColorManagement(Photo & 2);
    TBitmap Start;
    Start.SetWidth(3);
    Start.SetHeight(2);
    Control.Picture()->SetGraphic(&Start);
    const bool OtherFormat = HoldsOtherThanJPEG(FilePath);
    try {
        Control.LoadImageFile(FilePath);
    } catch (const Exception& E) {
        if (!OtherFormat && !dynamic_cast<const EJPEGError*>(&E))
            throw;
        if (Control.Picture()->Width() != 3 || Control.Picture()->Height() != 2)
            fuzzsupport::Fail(Target, "a failed load changed the picture");
        return 0;
    }
    if (OtherFormat)
        return 0;
    const int64_t W = Control.Picture()->Width(), H = Control.Picture()->Height();
    const bool Turned = Control.LastLoadReport().Oriented && W == Height && H == Width;
    if (!Turned && (W != Width || H != Height))
        fuzzsupport::Fail(Target, "the picture does not have the declared size at the chosen scale");
    return 0;
}
