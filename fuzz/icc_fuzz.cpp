// The LittleCMS path on arbitrary profiles: naming, converting an RGB and a
// CMYK band, and profiles made from nclx code points (the first bytes).
// A profile the library refuses must leave the pixels as they were.
//
//   scripts/fuzz SECONDS icc_fuzz

#include "FuzzSupport.h"

#include "platform/ColorProfile.h"

#include <QByteArray>
#include <QImage>

namespace {

constexpr const char* Target = "icc_fuzz";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray Icc(reinterpret_cast<const char*>(Data), qsizetype(Size));
    (void)IccProfileName(Icc);
    QImage Image(37, 5, QImage::Format_ARGB32);
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            Image.setPixel(X, Y, qRgba(X * 7, Y * 50, X * Y, 200));
    const QImage Before = Image;
    if (!ConvertToSRGB(Image, Icc) && Image != Before)
        fuzzsupport::Fail(Target, "a refused profile changed the pixels");
    for (int X = 0; X < Image.width(); ++X)
        if (qAlpha(Image.pixel(X, 0)) != 200)
            fuzzsupport::Fail(Target, "the alpha changed");
    uint8_t Cmyk[64], Out[64];
    for (int I = 0; I < 64; ++I)
        Cmyk[I] = uint8_t(I * 17);
    (void)ConvertCMYKToSRGB(Cmyk, Out, 16, Icc, Size & 1);
    if (Size >= 2)
        (void)IccProfileForCodePoints(Data[0], Data[1]);
    return 0;
}
