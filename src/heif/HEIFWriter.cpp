// The HEIF and AVIF encoder: libheif's default encoder for the codec (x265,
// aom), 8-bit RGB(A) in, the file's bytes to the stream, with the Exif and
// XMP blocks given as the primary image's metadata items.
#include "heif/HEIFBitmap.h"
#include "heif/HEIFBoundary.h"

namespace pictora {

namespace {

// libheif's writer callback: the library passes each piece of the finished file along with the
// userdata given to heif_context_write, here a QByteArray, and the pieces are appended in order;
// returning heif_error_Ok lets the write go on.
heif_error AppendTo(heif_context*, const void* Data, size_t Size, void* Bytes)
{
    static_cast<QByteArray*>(Bytes)->append(static_cast<const char*>(Data), qsizetype(Size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// The library's image from a 32-bit one: interleaved R, G, B (and A).
THEIFOwner<heif_image> LibraryImage(const QImage& Source)
{
    const bool Alpha = Source.hasAlphaChannel();
    // Both formats hold bytes in R, G, B (, A) order on any machine, the order libheif's
    // interleaved chroma expects; an image without an alpha channel gets three bytes a pixel and
    // no alpha.
    const QImage Image = Source.convertToFormat(Alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (Image.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory preparing a HEIF image"));
    heif_image* Raw = nullptr;
    CheckHEIF(heif_image_create(Image.width(), Image.height(), heif_colorspace_RGB,
                                Alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &Raw),
              "Cannot make a HEIF image");
    // Owned at once, so the image is released if adding its plane raises.
    THEIFOwner<heif_image> Owned(Raw);
    CheckHEIF(heif_image_add_plane(Raw, heif_channel_interleaved, Image.width(), Image.height(), 8),
              "Cannot make a HEIF image");
    int Stride = 0;
    uint8_t* Plane = heif_image_get_plane(Raw, heif_channel_interleaved, &Stride);
    // Copied row by row because the library's stride and the QImage's padded lines may differ: a
    // 101-pixel RGB row is 303 bytes, while its QImage line is 304.
    const size_t RowBytes = size_t(Image.width()) * (Alpha ? 4 : 3);
    for (int Y = 0; Y < Image.height(); ++Y)
        std::memcpy(Plane + size_t(Y) * size_t(Stride), Image.constScanLine(Y), RowBytes);
    return Owned;
}

}  // namespace

void WriteHEIF(TStream& Stream, const QImage& Image, THEIFCodec Codec, int Quality, const THEIFMetadata& Meta)
{
    if (Image.isNull())
        throw EInvalidGraphic(QStringLiteral("Cannot write an empty HEIF image"));
    const THEIFOwner<heif_image> Picture = LibraryImage(Image);
    THEIFOwner<heif_context> Context(heif_context_alloc());
    if (!Context)
        throw EOutOfMemory(QStringLiteral("Out of memory writing a HEIF image"));
    heif_encoder* Raw = nullptr;
    CheckHEIF(heif_context_get_encoder_for_format(Context.get(),
                                                  Codec == THEIFCodec::AV1 ? heif_compression_AV1 : heif_compression_HEVC,
                                                  &Raw),
              Codec == THEIFCodec::AV1 ? "No AVIF encoder" : "No HEIC encoder");
    const THEIFOwner<heif_encoder> Encoder(Raw);
    // Clamped to the 0..100 scale of libheif's lossy quality, so 120 becomes 100.
    CheckHEIF(heif_encoder_set_lossy_quality(Encoder.get(), std::clamp(Quality, 0, 100)), "Cannot set the HEIF quality");
    heif_image_handle* RawHandle = nullptr;
    // No encoding options, so the library's defaults apply; the handle returned names the primary
    // image that the metadata items below are attached to.
    CheckHEIF(heif_context_encode_image(Context.get(), Picture.get(), Encoder.get(), nullptr, &RawHandle),
              "Cannot encode the HEIF image");
    const THEIFOwner<heif_image_handle> Handle(RawHandle);
    // The library finds the TIFF header and writes the offset to it that
    // the item starts with.
    if (!Meta.Exif.isEmpty())
        CheckHEIF(heif_context_add_exif_metadata(Context.get(), Handle.get(), Meta.Exif.constData(), int(Meta.Exif.size())),
                  "Cannot add the Exif block to the HEIF image");
    if (!Meta.Xmp.isEmpty())
        CheckHEIF(heif_context_add_XMP_metadata(Context.get(), Handle.get(), Meta.Xmp.constData(), int(Meta.Xmp.size())),
                  "Cannot add the XMP packet to the HEIF image");
    QByteArray Bytes;
    heif_writer Writer{1, &AppendTo};
    CheckHEIF(heif_context_write(Context.get(), &Writer, &Bytes), "Cannot write the HEIF image");
    // The whole file is gathered in memory first, then written in pieces of at most 1 GiB because
    // WriteBuffer takes an int32_t count: 2.5 GiB goes out as 1, 1 and 0.5 GiB.
    for (qsizetype Done = 0; Done < Bytes.size();) {
        const int32_t N = int32_t(std::min<qsizetype>(Bytes.size() - Done, 1 << 30));
        Stream.WriteBuffer(Bytes.constData() + Done, N);
        Done += N;
    }
}

}  // namespace pictora
