// TJPEGBitmap::LoadFromStream on arbitrary bytes. A picture that decodes is
// encoded again and the result decoded: it must come back with the same size.
// A failed load must leave the bitmap as it was. The command-line tool's
// header reader ("pictora info") reads the same bytes from a file and must
// find the size the library's own header reading finds. Any other outcome
// than a picture or an EJPEGError is a finding: a crash, a sanitizer report,
// a leak, another exception type, a hang, a memory blow-up.
//
//   scripts/fuzz SECONDS jpeg_stream_fuzz

#include "FuzzSupport.h"

#ifdef PICTORA_FUZZ_CLI
#include "jpeg/JPEGHeader.h"
#endif
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGError.h"
#include "platform/Classes.h"

#include <cstdint>
#include <cstdio>

using namespace pictora;

namespace {

constexpr const char* Target = "jpeg_stream_fuzz";
QString FilePath;

void CheckHeaderReader(const uint8_t* Data, size_t Size, const fuzzsupport::TDeclared& Declared)
{
#ifndef PICTORA_FUZZ_CLI
    (void)Data, (void)Size, (void)Declared;
#else
    fuzzsupport::WriteFile(FilePath, Data, Size);
    pictora::cli::TJPEGHeader Header;
    try {
        Header = pictora::ReadJPEGHeader(FilePath);
    } catch (const EJPEGError&) {
        if (Declared.Width != 0)
            fuzzsupport::Fail(Target, "the header reader refused a header the library reads");
        return;
    }
    if (Header.Width != Declared.Width || Header.Height != Declared.Height)
        fuzzsupport::Fail(Target, "the header reader found another size");
#endif
}

// Re-encoding is checked up to this size, to keep each run short.
constexpr int64_t RoundTripPixels = int64_t(1) << 18;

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
    const fuzzsupport::TDeclared Declared = fuzzsupport::DeclaredJPEGSize(Data, Size);
    CheckHeaderReader(Data, Size, Declared);
    if (fuzzsupport::Slow(Declared.Width, Declared.Height))
        return 0;

    TMemoryStream Stream;
    Stream.Write(Data, int32_t(Size));
    Stream.SetPosition(0);

    // A bitmap that already holds a picture, to check that a failure keeps it.
    TJPEGBitmap Bitmap;
    Bitmap.SetWidth(3);
    Bitmap.SetHeight(2);
    const QImage Before = Bitmap.Image();
    try {
        Bitmap.LoadFromStream(Stream);
    } catch (const EJPEGError&) {
        if (Bitmap.Width() != 3 || Bitmap.Height() != 2 || Bitmap.Image() != Before)
            fuzzsupport::Fail(Target, "a failed load changed the bitmap");
        return 0;
    }
    if (Bitmap.Width() <= 0 || Bitmap.Height() <= 0)
        fuzzsupport::Fail(Target, "a load succeeded with an empty picture");
    if (int64_t(Bitmap.Width()) * Bitmap.Height() > RoundTripPixels)
        return 0;

    TJPEGBitmap Back;
    fuzzsupport::ReEncode(Bitmap, Back, Target);
    return 0;
}
