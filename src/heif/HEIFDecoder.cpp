#include "heif/HEIFDecoder.h"

#include "heif/HEIFBoundary.h"
#include "platform/ColorProfile.h"
#include "platform/Parallel.h"

#include <vector>

namespace pictora {

namespace {

// Phase 1: the size and kind from the handle, before decoding.
THEIFHeader HeaderOf(const heif_image_handle* Handle)
{
    THEIFHeader H;
    H.Width = heif_image_handle_get_width(Handle);
    H.Height = heif_image_handle_get_height(Handle);
    H.CodedWidth = heif_image_handle_get_ispe_width(Handle);
    H.CodedHeight = heif_image_handle_get_ispe_height(Handle);
    H.BitDepth = std::max(8, heif_image_handle_get_luma_bits_per_pixel(Handle));
    H.HasAlpha = heif_image_handle_has_alpha_channel(Handle) != 0;
    H.ThumbnailCount = heif_image_handle_get_number_of_thumbnails(Handle);
    return H;
}

void CheckSize(const THEIFHeader& H)
{
    if (H.Width <= 0 || H.Height <= 0)
        throw EHEIFError(QStringLiteral("The HEIF image has no pixels (%1 x %2)").arg(H.Width).arg(H.Height));
    // The coded picture is decoded whole before a crop (clap) makes it the
    // shown one: both must fit.
    for (const auto& [W, Ht] : {std::pair{H.Width, H.Height}, std::pair{H.CodedWidth, H.CodedHeight}})
        if (!BitmapSizeAllowed(W, Ht))
            throw EOutOfMemory(QStringLiteral("HEIF image is too large: %1 x %2 pixels exceed the 1 GiB limit").arg(W).arg(Ht));
}

// Phase 2: decoding to interleaved RGB(A), 8 bits or 16-bit little-endian
// words for deeper samples (reduced here with rounding: the library's own
// reduction drops the low bits). libheif 1.15 mirrors (imir) only 8-bit
// images, at any stage of its pipeline: a mirrored deep file is refused
// with its message.
heif_error TryDecode(const heif_image_handle* Handle, bool Alpha, bool Deep, heif_image** Image)
{
    const heif_chroma Chroma = Deep ? (Alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (Alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    THEIFOwner<heif_decoding_options> Options(heif_decoding_options_alloc());
    Options->ignore_transformations = 0;  // irot, imir and clap as the file says
    Options->convert_hdr_to_8bit = Deep ? 0 : 1;
    return heif_decode_image(Handle, Image, heif_colorspace_RGB, Chroma, Options.get());
}

THEIFOwner<heif_image> DecodeHandle(const heif_image_handle* Handle, const THEIFHeader& H)
{
    heif_image* Image = nullptr;
    const heif_error Error = TryDecode(Handle, H.HasAlpha, H.BitDepth > 8, &Image);
    CheckHEIF(Error, "The HEIF image cannot be decoded");
    return THEIFOwner<heif_image>(Image);
}

// Phase 3: the library's rows into a 32-bit image (blue-green-red-alpha in
// memory), rows shared over the worker pool.
QImage ToQImage(const heif_image* Decoded, const THEIFHeader& H)
{
    const int Width = heif_image_get_width(Decoded, heif_channel_interleaved);
    const int Height = heif_image_get_height(Decoded, heif_channel_interleaved);
    if (Width <= 0 || Height <= 0 || !BitmapSizeAllowed(Width, Height))
        throw EHEIFError(QStringLiteral("The HEIF image decodes to an unexpected size (%1 x %2)").arg(Width).arg(Height));
    int Stride = 0;
    const uint8_t* Plane = heif_image_get_plane_readonly(Decoded, heif_channel_interleaved, &Stride);
    if (!Plane)
        throw EHEIFError(QStringLiteral("The HEIF image decodes to no pixels"));
    QImage Image(Width, Height, H.HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (Image.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory for a %1 x %2 HEIF image").arg(Width).arg(Height));
    const int Channels = H.HasAlpha ? 4 : 3;
    const int Bits = heif_image_get_bits_per_pixel_range(Decoded, heif_channel_interleaved);
    const bool Deep = Bits > 8;
    const uint32_t Max = Deep ? (1u << std::clamp(Bits, 9, 16)) - 1 : 255;
    uchar* const Pixels = Image.bits();
    const qsizetype OutStride = Image.bytesPerLine();
    ParallelFor(Height, std::max(1, 8192 / Width), [&](int64_t Begin, int64_t End) {
        for (int64_t Y = Begin; Y < End; ++Y) {
            const uint8_t* In = Plane + size_t(Y) * size_t(Stride);
            auto* Out = reinterpret_cast<QRgb*>(Pixels + Y * OutStride);
            for (int X = 0; X < Width; ++X) {
                uint32_t V[4] = {0, 0, 0, 255};
                for (int C = 0; C < Channels; ++C) {
                    if (Deep) {
                        const uint32_t S = std::min<uint32_t>(Max, uint32_t(In[0] | (In[1] << 8)));
                        V[C] = (S * 255 + Max / 2) / Max;
                        In += 2;
                    } else {
                        V[C] = *In++;
                    }
                }
                Out[X] = qRgba(int(V[0]), int(V[1]), int(V[2]), int(V[3]));
            }
        }
    });
    return Image;
}

// The profile: an ICC profile as stored, or one made from the nclx box.
void ReadColour(const heif_image_handle* Handle, THEIFPicture& Result)
{
    const size_t IccSize = heif_image_handle_get_raw_color_profile_size(Handle);
    if (IccSize > 0 && IccSize < (64u << 20)) {
        QByteArray Icc(qsizetype(IccSize), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(Handle, Icc.data()).code == heif_error_Ok) {
            Result.Icc = Icc;
            Result.ProfileName = IccProfileName(Icc);
            return;
        }
    }
    heif_color_profile_nclx* Nclx = nullptr;
    const heif_error Error = heif_image_handle_get_nclx_color_profile(Handle, &Nclx);
    // Owned whatever the answer: the library may hand out a profile with an
    // error (an unknown primaries code).
    const THEIFOwner<heif_color_profile_nclx> Owned(Nclx);
    if (Error.code != heif_error_Ok || !Nclx)
        return;
    const int Primaries = int(Nclx->color_primaries);
    const int Transfer = int(Nclx->transfer_characteristics);
    Result.Icc = IccProfileForCodePoints(Primaries, Transfer);
    Result.NclxUnsupported = CodePointsUnsupported(Primaries, Transfer);
    if (!Result.Icc.isEmpty() || Result.NclxUnsupported)
        Result.ProfileName = QStringLiteral("nclx primaries %1, transfer %2").arg(Primaries).arg(Transfer);
}

// The first Exif block, from its TIFF header on (the block starts with a
// 4-byte offset to it).
QByteArray ReadExif(const heif_image_handle* Handle)
{
    heif_item_id Id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(Handle, "Exif", &Id, 1) < 1)
        return {};
    const size_t Size = heif_image_handle_get_metadata_size(Handle, Id);
    if (Size < 4 || Size > (64u << 20))
        return {};
    QByteArray Block(qsizetype(Size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(Handle, Id, Block.data()).code != heif_error_Ok)
        return {};
    const uint32_t Offset = (uint32_t(uint8_t(Block[0])) << 24) | (uint32_t(uint8_t(Block[1])) << 16) |
                            (uint32_t(uint8_t(Block[2])) << 8) | uint32_t(uint8_t(Block[3]));
    if (Offset > uint32_t(Size) - 4)
        return {};
    return Block.mid(qsizetype(4 + Offset));
}

QImage DecodeImageOf(const heif_image_handle* Handle)
{
    const THEIFHeader H = HeaderOf(Handle);
    CheckSize(H);
    const THEIFOwner<heif_image> Decoded = DecodeHandle(Handle, H);
    // Damaged data can decode to another size than the header declared (a
    // coded picture that disagrees with its ispe box): refused, as other
    // readers refuse a size that does not match, and before its samples are
    // converted, since that size can be far larger than the declared one.
    const int Width = heif_image_get_width(Decoded.get(), heif_channel_interleaved);
    const int Height = heif_image_get_height(Decoded.get(), heif_channel_interleaved);
    if (Width != H.Width || Height != H.Height)
        throw EHEIFError(QStringLiteral("The HEIF image is not valid: its size (%1 x %2) does not match its header (%3 x %4)")
                             .arg(Width)
                             .arg(Height)
                             .arg(H.Width)
                             .arg(H.Height));
    return ToQImage(Decoded.get(), H);
}

}  // namespace

THEIFHeader ReadHEIFHeader(const QByteArray& Data)
{
    const auto Context = ReadHEIFContext(Data);
    return HeaderOf(PrimaryHandle(Context.get()).get());
}

THEIFPicture DecodeHEIF(const QByteArray& Data)
{
    const auto Context = ReadHEIFContext(Data);
    const auto Handle = PrimaryHandle(Context.get());
    THEIFPicture Result;
    Result.Image = DecodeImageOf(Handle.get());
    ReadColour(Handle.get(), Result);
    Result.Exif = ReadExif(Handle.get());
    return Result;
}

QImage DecodeHEIFThumbnail(const QByteArray& Data)
{
    const auto Context = ReadHEIFContext(Data);
    const auto Handle = PrimaryHandle(Context.get());
    heif_item_id Id = 0;
    if (heif_image_handle_get_list_of_thumbnail_IDs(Handle.get(), &Id, 1) < 1)
        return {};
    heif_image_handle* Thumb = nullptr;
    CheckHEIF(heif_image_handle_get_thumbnail(Handle.get(), Id, &Thumb), "The HEIF thumbnail cannot be read");
    const THEIFOwner<heif_image_handle> Owned(Thumb);
    return DecodeImageOf(Thumb);
}

QByteArray HEIFExifBlock(const QByteArray& Data)
{
    const auto Context = ReadHEIFContext(Data);
    return ReadExif(PrimaryHandle(Context.get()).get());
}

bool LooksLikeHEIF(const QByteArray& Head)
{
    return Head.size() >= 12 &&
           heif_check_filetype(reinterpret_cast<const uint8_t*>(Head.constData()), int(Head.size())) ==
               heif_filetype_yes_supported;
}

}  // namespace pictora
