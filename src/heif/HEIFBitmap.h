// THEIFBitmap: a bitmap whose stream reader decodes HEIF/HEIC and AVIF
// (whichever the content is, by its brand) and whose stream writer encodes
// the format it was made for (HEVC for "heic", AV1 for "avif").
#pragma once

#include "platform/Graphics.h"

#include <QString>
#include <QStringList>

namespace pictora {

enum class THEIFCodec { HEVC, AV1 };

// What a load found about the picture's colours and did with them.
struct THEIFLoadFindings {
    QString ProfileName;           // the profile's or colour description's name; empty when none
    bool ConvertedToSRGB = false;  // the pixels were converted from it to sRGB
    QStringList Warnings;          // plain words: why the colours are shown as stored
    QByteArray Exif;               // the primary image's Exif block from its TIFF header on; empty when none
};

class PICTORA_EXPORT THEIFBitmap : public TBitmap {
public:
    explicit THEIFBitmap(THEIFCodec Codec = THEIFCodec::HEVC) : FCodec(Codec) {}
    // Decodes the primary image (DecodeHEIF). With colour management (set
    // by SetLoadOptions) the colours are converted from the file's profile
    // to sRGB; a profile that cannot be used leaves them as stored with a
    // warning. LastLoadFindings() says what was found and done. The bitmap
    // is unchanged on failure.
    void LoadFromStream(TStream& Stream) override;
    // Whether the next loads convert the colours to sRGB (off by default:
    // the stored colours are kept). Not copied by Clone.
    void SetLoadOptions(bool ColorManagement) { FColorManagement = ColorManagement; }
    const THEIFLoadFindings& LastLoadFindings() const { return FFindings; }
    // Encodes at HEIFSaveQuality with the bitmap's codec.
    void SaveToStream(TStream& Stream) override;
    std::unique_ptr<TGraphic> Clone() const override;

private:
    THEIFCodec FCodec;
    bool FColorManagement = false;
    THEIFLoadFindings FFindings;
};

// Quality (0..100) of the lossy HEIF and AVIF outputs by default.
constexpr int HEIFSaveQuality = 80;

// The metadata items a written HEIF file carries with its primary image.
struct THEIFMetadata {
    QByteArray Exif;  // an Exif block from its TIFF header on ("II*\0", "MM\0*"); empty for none
    QByteArray Xmp;   // an XMP packet; empty for none
};

// Encodes Image (any 32-bit format; alpha is kept when it has an alpha
// channel) at the stream's position with Codec's encoder at Quality
// (0..100), with Meta's items. Raises EHEIFError when the library has no
// encoder or fails, EInvalidGraphic for an empty image.
void WriteHEIF(TStream& Stream, const QImage& Image, THEIFCodec Codec, int Quality, const THEIFMetadata& Meta = {});

// Registers THEIFBitmap for "heic", "heif", "hif" (HEVC) and "avif" (AV1).
// Idempotent.
PICTORA_EXPORT void RegisterHEIFFileFormats();

// True for the extensions written by WriteHEIF (any case, no dot); Codec is
// set to the one each stands for.
bool IsHEIFExtension(const QString& Extension, THEIFCodec* Codec = nullptr);

}  // namespace pictora
