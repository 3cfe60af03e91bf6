// Feeds arbitrary bytes to the BMP reader through TBitmap::LoadFromStream and
// TPicture::LoadFromFile on a ".bmp" file. A picture that
// loads is written with SaveToStream and read again, and must come back with
// the same size and pixels. Any outcome but that or one of the library's
// exceptions is a finding: a crash, a sanitizer report, a leak, another
// exception type, a round trip that changes the picture.
//
//   scripts/fuzz SECONDS bmp_fuzz

#include "FuzzSupport.h"

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace pictora;

namespace {

QString FilePath;

// Pictures this large are legal but slow under the sanitizers (an RLE file
// of a few bytes can declare them), so they are skipped; larger than the
// refusal limit they are tried (and refused at once).
constexpr int64_t SlowPixels = int64_t(1) << 20;

// Round trips are checked up to this size, to keep each run short.
constexpr int64_t RoundTripPixels = int64_t(1) << 18;

uint32_t U16(const uint8_t* P) { return uint32_t(P[0] | (P[1] << 8)); }
uint32_t U32(const uint8_t* P) { return uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24); }

// True when the header declares a legal picture of more than SlowPixels.
bool Slow(const uint8_t* Data, size_t Size)
{
    if (Size < 26)
        return false;
    int64_t Width, Height;
    if (U32(Data + 14) == 12) {
        Width = U16(Data + 18);
        Height = U16(Data + 20);
    } else {
        Width = int32_t(U32(Data + 18));
        Height = int32_t(U32(Data + 22));
        if (Height < 0)
            Height = -Height;
    }
    return BitmapSizeAllowed(Width, Height) && Width * Height > SlowPixels;
}

[[noreturn]] void Fail(const char* What)
{
    fuzzsupport::Fail("bmp_fuzz", What);
}

// Writes the bitmap, reads it back and compares.
void RoundTrip(TBitmap& Bitmap)
{
    if (int64_t(Bitmap.Width()) * Bitmap.Height() > RoundTripPixels)
        return;
    TMemoryStream Out;
    Bitmap.SaveToStream(Out);
    const int64_t Written = Out.Size();
    Out.SetPosition(0);
    TBitmap Back;
    try {
        Back.LoadFromStream(Out);
    } catch (const Exception& E) {
        std::fprintf(stderr, "bmp_fuzz: reload of a %d x %d picture failed: %s\n", Bitmap.Width(), Bitmap.Height(),
                     E.what());
        std::abort();
    }
    if (Out.Position() != Written)
        Fail("the reload did not read the whole written file");
    if (Back.Width() != Bitmap.Width() || Back.Height() != Bitmap.Height())
        Fail("the round trip changed the size");
    if (Back.Image() != Bitmap.Image())
        Fail("the round trip changed the pixels");
    const QImage& Image = Bitmap.Image();
    if (!Image.isNull()) {
        if (Image.format() != QImage::Format_RGB32)
            Fail("the picture is not in the display format");
        // Format_RGB32 requires 0xFF in every alpha byte; QImage's comparison
        // and pixel() mask it, so it is checked here.
        for (int y = 0; y < Image.height(); ++y) {
            const QRgb* Row = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
            for (int x = 0; x < Image.width(); ++x)
                if (qAlpha(Row[x]) != 255)
                    Fail("a pixel's alpha byte is not 0xFF");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialize(argc, argv);
    FilePath = fuzzsupport::ScratchPath(".bmp");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > (1u << 20) || Slow(Data, Size))
        return 0;

    // The stream path, then the writer and a reload.
    {
        TMemoryStream Stream;
        Stream.Write(Data, int32_t(Size));
        Stream.SetPosition(0);
        TBitmap Bitmap;
        bool Loaded = false;
        try {
            Bitmap.LoadFromStream(Stream);
            Loaded = true;
        } catch (const Exception&) {
        }
        if (Loaded) {
            if (Bitmap.Width() < 0 || Bitmap.Height() < 0)
                Fail("the picture has a negative size");
            if (Stream.Position() > int64_t(Size))
                Fail("the reader left the stream past its end");
            RoundTrip(Bitmap);
        }
    }

    // The file path, through the picture's extension lookup. A failure
    // keeps the picture it had.
    {
        fuzzsupport::WriteFile(FilePath, Data, Size);
        TPicture Picture;
        TBitmap Start;
        Start.SetSize(3, 2);
        Picture.SetGraphic(&Start);
        try {
            Picture.LoadFromFile(FilePath);
        } catch (const Exception&) {
            if (Picture.Width() != 3 || Picture.Height() != 2)
                Fail("a failed load changed the picture");
        }
    }
    return 0;
}
