// The photo metadata readers on arbitrary data: the input is read as a JPEG
// header (Exif, XMP, comments and ICC chunks gathered by the library's saved
// segments) and, whole, as an Exif block and as one ICC chunk. A broken
// block must mean no orientation or no profile, never a crash or a hang; a
// rewritten orientation must read back; a profile split for writing must
// assemble to itself.
//
//   scripts/fuzz SECONDS photo_meta_fuzz

#include "FuzzSupport.h"

#include "jpeg/ExifOrientation.h"
#include "jpeg/IccProfile.h"
#include "jpeg/JPEGError.h"
#include "jpeg/JPEGMetadata.h"
#include "platform/Classes.h"

#include <cstdint>

using namespace pictora;

namespace {

constexpr const char* Target = "photo_meta_fuzz";

void CheckExif(const QByteArray& Exif)
{
    const int O = ExifOrientation(Exif);
    if (O < 0 || O > 8)
        fuzzsupport::Fail(Target, "an orientation outside 0..8");
    const QByteArray Reset = WithExifOrientation(Exif, 1);
    if (Reset.size() != Exif.size() || ExifOrientation(Reset) != (ExifOrientationOffset(
            reinterpret_cast<const uint8_t*>(Exif.constData()), size_t(Exif.size())) ? 1 : 0))
        fuzzsupport::Fail(Target, "a rewritten orientation does not read back");
}

void CheckIcc(const QByteArray& Profile)
{
    TIccAssembler A;
    for (const QByteArray& Chunk : SplitIccProfile(Profile))
        A.Add(reinterpret_cast<const uint8_t*>(Chunk.constData()), size_t(Chunk.size()));
    if (A.Profile() != Profile)
        fuzzsupport::Fail(Target, "a split profile does not assemble to itself");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray Whole(reinterpret_cast<const char*>(Data), qsizetype(Size));
    CheckExif(Whole);
    TIccAssembler One;
    One.Add(Data, Size);
    (void)One.Profile();

    TMemoryStream Stream;
    Stream.Write(Data, int32_t(Size));
    Stream.SetPosition(0);
    TJPEGMetadata Meta;
    try {
        Meta = ReadJPEGMetadata(Stream);
    } catch (const EJPEGError&) {
        return 0;
    }
    CheckExif(Meta.Exif);
    if (!Meta.IccProfile.isEmpty()) {
        CheckIcc(Meta.IccProfile);
        (void)Meta.ProfileName();
    }
    return 0;
}
