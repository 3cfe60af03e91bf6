// The HEIF/AVIF loader on arbitrary data: the header, the primary image
// (transformations, deep samples, alpha), its colour description, the
// thumbnail item and the Exif block. Damage must be EHEIFError or
// EOutOfMemory, never a crash, a hang or output of the library's own; a
// decoded picture must have the header's size.
//
//   scripts/fuzz SECONDS heif_fuzz

#include "FuzzSupport.h"

#include "heif/HEIFDecoder.h"
#include "platform/SysUtils.h"

#include <QByteArray>

namespace {

constexpr const char* Target = "heif_fuzz";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    try {
        const THEIFHeader H = ReadHEIFHeader(Bytes);
        if (fuzzsupport::Slow(H.Width, H.Height) || fuzzsupport::Slow(H.CodedWidth, H.CodedHeight))
            return 0;
        const THEIFPicture P = DecodeHEIF(Bytes);
        if (P.Image.width() != H.Width || P.Image.height() != H.Height)
            fuzzsupport::Fail(Target, "the decoded size differs from the header's");
        if (P.Image.hasAlphaChannel() != H.HasAlpha)
            fuzzsupport::Fail(Target, "the alpha differs from the header's");
        (void)DecodeHEIFThumbnail(Bytes);
        (void)HEIFExifBlock(Bytes);
    } catch (const Exception&) {
    }
    return 0;
}
