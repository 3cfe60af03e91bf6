/*
 * Builds test inputs in memory: a four-quadrant picture, HEIC and AVIF bytes through libheif, PNG,
 * WebP and TIFF bytes through QImageWriter, and ICC profiles through LittleCMS. EncodeHEIF copies
 * the QImage into an interleaved libheif image and encodes it. It then attaches the optional Exif
 * block and thumbnail to the primary handle and writes the whole context through Append into a
 * QByteArray. LUTProfile and CMYKProfile both go through LabGridProfile, which fills a colour grid
 * from a caller-given sampler, and every profile is serialised by SaveProfile. Both encoders
 * return an empty array when libheif or the Qt writer fails.
 */
#include "FormatFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <lcms2.h>
#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace formatstest {

QImage QuadrantPicture(bool Alpha)
{
    // Alpha only picks the format; the per-pixel alpha below is 96 on the right half and 255
    // elsewhere.
    QImage Image(64, 48, Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int Y = 0; Y < 48; ++Y)
        for (int X = 0; X < 64; ++X) {
            const bool Right = X >= 32, Bottom = Y >= 24;
            const QRgb C = !Bottom ? (Right ? qRgb(40, 200, 60) : qRgb(220, 30, 40))
                                   : (Right ? qRgb(30, 50, 210) : qRgb(245, 245, 245));
            Image.setPixel(X, Y, qRgba(qRed(C), qGreen(C), qBlue(C), Alpha && Right ? 96 : 255));
        }
    return Image;
}

namespace {

// libheif's write callback: Out is the QByteArray handed to heif_context_write, and each chunk is
// appended in the order it arrives; it never reports an error.
heif_error Append(heif_context*, const void* Data, size_t Size, void* Out)
{
    static_cast<QByteArray*>(Out)->append(static_cast<const char*>(Data), qsizetype(Size));
    return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

}  // namespace

QByteArray EncodeHEIF(const QImage& Image, const char* Codec, int Bits, int Orientation, int Quality,
                      const QByteArray& Tiff, int Thumbnail)
{
    const bool Alpha = Image.hasAlphaChannel();
    const bool Deep = Bits > 8;
    // Deep samples use 16-bit little-endian containers, so each sample takes two bytes below.
    const heif_chroma Chroma = Deep ? (Alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (Alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* Raw = nullptr;
    if (heif_image_create(Image.width(), Image.height(), heif_colorspace_RGB, Chroma, &Raw).code)
        return {};
    std::unique_ptr<heif_image, void (*)(const heif_image*)> Picture(Raw, heif_image_release);
    heif_image_add_plane(Raw, heif_channel_interleaved, Image.width(), Image.height(), Bits);
    int Stride = 0;
    uint8_t* Plane = heif_image_get_plane(Raw, heif_channel_interleaved, &Stride);
    // The largest value at Bits, e.g. 1023 at 10 bits.
    const uint32_t Max = (1u << Bits) - 1;
    for (int Y = 0; Y < Image.height(); ++Y) {
        // Rows advance by libheif's Stride, which may be wider than the packed pixels.
        uint8_t* Out = Plane + size_t(Y) * size_t(Stride);
        for (int X = 0; X < Image.width(); ++X) {
            const QRgb P = Image.pixel(X, Y);
            const int Values[4] = {qRed(P), qGreen(P), qBlue(P), qAlpha(P)};
            // The alpha sample is written only when the chroma chosen above has one, so the byte
            // layout matches the plane.
            for (int C = 0; C < (Alpha ? 4 : 3); ++C) {
                // Rescales an 8-bit value to Bits with rounding: 200 at 10 bits gives
                // (200*1023+127)/255 = 802; at 8 bits Max is 255 and the value comes out
                // unchanged.
                const uint32_t V = (uint32_t(Values[C]) * Max + 127) / 255;
                // Low byte first, as the _LE chroma requires.
                if (Deep) {
                    *Out++ = uint8_t(V);
                    *Out++ = uint8_t(V >> 8);
                } else {
                    *Out++ = uint8_t(V);
                }
            }
        }
    }
    heif_context* Context = heif_context_alloc();
    std::unique_ptr<heif_context, void (*)(heif_context*)> OwnedContext(Context, heif_context_free);
    heif_encoder* Encoder = nullptr;
    // Any Codec other than "avif" selects HEVC.
    if (heif_context_get_encoder_for_format(
            Context, std::strcmp(Codec, "avif") == 0 ? heif_compression_AV1 : heif_compression_HEVC, &Encoder)
            .code)
        return {};
    std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> OwnedEncoder(Encoder, heif_encoder_release);
    heif_encoder_set_lossy_quality(Encoder, Quality);
    std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> Options(heif_encoding_options_alloc(),
                                                                                   heif_encoding_options_free);
    // Orientation is cast without a range check; callers pass 1..8.
    Options->image_orientation = heif_orientation(Orientation);
    heif_image_handle* Handle = nullptr;
    if (heif_context_encode_image(Context, Raw, Encoder, Options.get(), &Handle).code)
        return {};
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> OwnedHandle(Handle,
                                                                                       heif_image_handle_release);
    if (!Tiff.isEmpty()) {
        // The block starts with the offset of the TIFF header after it.
        const QByteArray Block = QByteArray(4, '\0') + Tiff;
        heif_context_add_exif_metadata(Context, Handle, Block.constData(), int(Block.size()));
    }
    if (Thumbnail > 0) {
        heif_image_handle* Thumb = nullptr;
        // Thumbnail is the largest side in pixels; the thumbnail is encoded with the same encoder
        // and options. Its handle is only released, since the item already lives in the context.
        heif_context_encode_thumbnail(Context, Raw, Handle, Encoder, Options.get(), Thumbnail, &Thumb);
        if (Thumb)
            heif_image_handle_release(Thumb);
    }
    QByteArray Bytes;
    heif_writer Writer{1, &Append};
    // Runs after the Exif and thumbnail are added, because writing serialises the context as it
    // stands.
    if (heif_context_write(Context, &Writer, &Bytes).code)
        return {};
    return Bytes;
}

QByteArray EncodeQt(const QImage& Image, const char* Format, int Bits, int Orientation)
{
    QImage Source = Image;
    // Only 16 converts; any other Bits writes the image in its own format.
    if (Bits == 16)
        Source = Image.convertToFormat(Image.hasAlphaChannel() ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, Format);
    if (std::strcmp(Format, "webp") == 0)
        Writer.setQuality(100);  // lossless
    // Indexed by the Exif orientation 1..8; index 0 also maps to no transformation.
    static const QImageIOHandler::Transformations ByOrientation[9] = {
        QImageIOHandler::TransformationNone,       QImageIOHandler::TransformationNone,
        QImageIOHandler::TransformationMirror,     QImageIOHandler::TransformationRotate180,
        QImageIOHandler::TransformationFlip,       QImageIOHandler::TransformationFlipAndRotate90,
        QImageIOHandler::TransformationRotate90,   QImageIOHandler::TransformationMirrorAndRotate90,
        QImageIOHandler::TransformationRotate270};
    // Out-of-range orientations are clamped: 9 becomes 8 (Rotate270), and a negative value becomes
    // 0 (none).
    Writer.setTransformation(ByOrientation[std::clamp(Orientation, 0, 8)]);
    return Writer.write(Source) ? Bytes : QByteArray();
}

namespace {

TProfile WideRGB()
{
    const cmsCIExyY White{0.3127, 0.3290, 1};
    const cmsCIExyYTRIPLE Primaries{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    // One 2.2 gamma curve serves all three channels.
    cmsToneCurve* Gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* Curves[3] = {Gamma, Gamma, Gamma};
    TProfile P(cmsCreateRGBProfile(&White, &Primaries, Curves));
    // The profile keeps its own copies of the curves, so the curve can be freed here.
    cmsFreeToneCurve(Gamma);
    return P;
}

// CLUT sampler: In is a grid node's RGB and Out receives its Lab value through the transform
// passed as cargo. Returning nonzero lets sampling continue.
int Sample(const cmsUInt16Number In[], cmsUInt16Number Out[], void* Transform)
{
    cmsDoTransform(Transform, In, Out, 1);
    return 1;
}

// Example: full cyan with no black gives R=0 and G=B=65535; black at 32768 roughly halves every
// channel.
int SampleCMYK(const cmsUInt16Number In[], cmsUInt16Number Out[], void* ToLab)
{
    // Plain ink arithmetic: each ink takes its share of the light.
    const cmsUInt16Number Rgb[3] = {
        cmsUInt16Number((65535 - In[0]) * (65535.0 - In[3]) / 65535), cmsUInt16Number((65535 - In[1]) * (65535.0 - In[3]) / 65535),
        cmsUInt16Number((65535 - In[2]) * (65535.0 - In[3]) / 65535)};
    cmsDoTransform(ToLab, Rgb, Out, 1);
    return 1;
}

}  // namespace

QByteArray SaveProfile(cmsHPROFILE Profile)
{
    cmsUInt32Number Size = 0;
    // The first call with no buffer only reports the size; the second call fills a buffer of that
    // size.
    cmsSaveProfileToMem(Profile, nullptr, &Size);
    QByteArray Bytes(qsizetype(Size), 0);
    cmsSaveProfileToMem(Profile, Bytes.data(), &Size);
    return Bytes;
}

QByteArray WideRGBProfile() { return SaveProfile(WideRGB().get()); }

namespace {

// A version 2 LUT-based profile with a Lab connection space: one grid of
// Points per input channel, each point the colour Sampler gives in the RGB
// space Rgb, converted to Lab (a transform made with Flags).
struct TLabGrid {
    cmsProfileClassSignature Class;
    cmsColorSpaceSignature Space;
    int Channels;
    int Points;
    cmsSAMPLER16 Sampler;
    const char* Description;  // nullptr: none
};

QByteArray LabGridProfile(const TLabGrid& Grid, cmsHPROFILE Rgb, cmsUInt32Number Flags)
{
    // A v2 Lab destination makes the sampled values use the v2 Lab encoding that the lut16 AToB0
    // table expects.
    const TProfile Lab(cmsCreateLab2Profile(nullptr));
    cmsHTRANSFORM ToLab = cmsCreateTransform(Rgb, TYPE_RGB_16, Lab.get(), TYPE_LabV2_16, INTENT_PERCEPTUAL, Flags);
    TProfile Profile(cmsCreateProfilePlaceholder(nullptr));
    cmsSetProfileVersion(Profile.get(), 2.1);
    cmsSetDeviceClass(Profile.get(), Grid.Class);
    cmsSetColorSpace(Profile.get(), Grid.Space);
    cmsSetPCS(Profile.get(), cmsSigLabData);
    cmsPipeline* Lut = cmsPipelineAlloc(nullptr, cmsUInt32Number(Grid.Channels), 3);
    cmsStage* Stage =
        cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(Grid.Points), cmsUInt32Number(Grid.Channels), 3, nullptr);
    // Every grid node is filled by calling Grid.Sampler with ToLab as its cargo.
    cmsStageSampleCLut16bit(Stage, Grid.Sampler, ToLab, 0);
    cmsPipelineInsertStage(Lut, cmsAT_END, Stage);
    // LittleCMS stores copies of written tags, so Lut and Name are freed afterwards.
    cmsWriteTag(Profile.get(), cmsSigAToB0Tag, Lut);
    cmsWriteTag(Profile.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ());
    if (Grid.Description) {
        cmsMLU* Name = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(Name, "en", "US", Grid.Description);
        cmsWriteTag(Profile.get(), cmsSigProfileDescriptionTag, Name);
        cmsMLUfree(Name);
    }
    cmsPipelineFree(Lut);
    cmsDeleteTransform(ToLab);
    // Serialised before Profile and Lab close at scope end.
    return SaveProfile(Profile.get());
}

}  // namespace

QByteArray LUTProfile()
{
    const TProfile Source = WideRGB();
    // A grid of 33 points per RGB axis. NOOPTIMIZE makes each node come from the matrix/curve
    // profile itself rather than from a precalculated table.
    return LabGridProfile({cmsSigInputClass, cmsSigRgbData, 3, 33, &Sample, "Scanner LUT"}, Source.get(),
                          cmsFLAGS_NOOPTIMIZE);
}

QByteArray GrayProfile()
{
    cmsToneCurve* Gamma = cmsBuildGamma(nullptr, 1.8);
    TProfile P(cmsCreateGrayProfile(cmsD50_xyY(), Gamma));
    cmsFreeToneCurve(Gamma);
    return SaveProfile(P.get());
}

QByteArray CMYKProfile()
{
    const TProfile SRGB(cmsCreate_sRGBProfile());
    // Four ink channels at 9 points each, 9^4 = 6561 nodes, converted to Lab through sRGB; the
    // profile has no description tag.
    return LabGridProfile({cmsSigOutputClass, cmsSigCmykData, 4, 9, &SampleCMYK, nullptr}, SRGB.get(), 0);
}

bool WriteFile(const QString& Path, const QByteArray& Data)
{
    QFile F(Path);
    // A short write counts as a failure.
    return F.open(QIODevice::WriteOnly) && F.write(Data) == Data.size();
}

}  // namespace formatstest
