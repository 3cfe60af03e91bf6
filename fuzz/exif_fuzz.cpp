// The Exiv2 path on arbitrary data: the input read as an Exif TIFF block
// (the facts "info" shows) and rewritten for an output (orientation, size,
// thumbnail), and as a whole file Exiv2 may recognise. Exiv2's exceptions
// must end at the boundary as warnings; a rewritten block must read back
// upright.
//
//   scripts/fuzz SECONDS exif_fuzz

#include "FuzzSupport.h"

#include "metadata/ExifOutput.h"
#include "metadata/PhotoFacts.h"

#include <QByteArray>

namespace {

constexpr const char* Target = "exif_fuzz";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray Tiff(reinterpret_cast<const char*>(Data), qsizetype(Size));
    (void)ReadExifFacts(Tiff);
    // Any thumbnail bytes will do: the library does not look into them.
    const QByteArray Out =
        OutputExif(QByteArray("Exif\0\0", 6) + Tiff, {640, 480, [] { return QByteArray("\xFF\xD8\xFF\xD9", 4); }});
    if (!Out.isEmpty() && !Out.startsWith(QByteArray("Exif\0\0", 6)))
        fuzzsupport::Fail(Target, "a rewritten block lost its header");
    if (!Out.isEmpty() && !ReadExifFacts(Out.mid(6)).Warnings.isEmpty())
        fuzzsupport::Fail(Target, "a rewritten block does not read back");
    static const QString Path = fuzzsupport::ScratchPath(".jpg");
    fuzzsupport::WriteFile(Path, Data, Size);
    (void)ReadPhotoFacts(Path);
    return 0;
}
