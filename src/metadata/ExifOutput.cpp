/*
 * Rewrites an input's Exif APP1 payload and XMP packet so they describe an output picture, and
 * embeds them into encoded files. Every Exiv2 call runs inside RunExiv2, so a library exception
 * becomes warning text and the function returns an empty result or the unchanged file. Exif
 * payloads go through DecodeExif, are edited as ExifData, and are turned back into bytes by
 * EncodeExif, which restores the six-byte header and the input's byte order. OutputExif first
 * encodes the block without any thumbnail and only then tries a second encode with the new one, so
 * a rejected thumbnail still leaves a usable block.
 */
#include "metadata/ExifOutput.h"

#include "metadata/MetadataBoundary.h"

#include <exiv2/exiv2.hpp>

#include <string>

namespace pictora {

namespace {

constexpr char ExifHeader[] = "Exif\0\0";
// Six bytes: the four letters and two NULs. Using sizeof on the array would also count its
// terminator and give 7.
constexpr qsizetype ExifHeaderSize = 6;

const Exiv2::byte* Bytes(const QByteArray& Data) { return reinterpret_cast<const Exiv2::byte*>(Data.constData()); }

// The tags of a payload's TIFF structure; raises Exiv2's error for one that
// is not an Exif payload.
Exiv2::ByteOrder DecodeExif(const QByteArray& Payload, Exiv2::ExifData& Exif)
{
    // ExifParser::decode only sees the bytes after these six, so the header has to be checked
    // here.
    if (!Payload.startsWith(QByteArray(ExifHeader, ExifHeaderSize)))
        throw Exiv2::Error(Exiv2::kerNotAnImage, "Exif");
    const Exiv2::ByteOrder Order = Exiv2::ExifParser::decode(Exif, Bytes(Payload) + ExifHeaderSize,
                                                             uint32_t(Payload.size() - ExifHeaderSize));
    // When decode reports no byte order, little-endian is used, so EncodeExif always receives a
    // concrete order.
    return Order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : Order;
}

QByteArray EncodeExif(const Exiv2::ExifData& Exif, Exiv2::ByteOrder Order)
{
    Exiv2::Blob Blob;
    Exiv2::ExifParser::encode(Blob, Order, Exif);
    // Putting the header back in front makes the result a full APP1 payload again, which
    // DecodeExif accepts.
    QByteArray Payload(ExifHeader, ExifHeaderSize);
    Payload.append(reinterpret_cast<const char*>(Blob.data()), qsizetype(Blob.size()));
    return Payload;
}

// IFD1 holds the embedded thumbnail (a JPEG one or, rarely, strips).
bool HasThumbnail(const Exiv2::ExifData& Exif)
{
    // Any datum in the Thumbnail group counts, so JPEG offset/length tags and strip tags both
    // report a thumbnail.
    for (const Exiv2::Exifdatum& D : Exif)
        if (D.groupName() == "Thumbnail")
            return true;
    return false;
}

// Stores Jpeg as the IFD1 JPEG thumbnail with resolution unit 2, which is inches.
void SetThumbnail(Exiv2::ExifData& Exif, const QByteArray& Jpeg)
{
    // The minimal tags the Exif standard asks for beside the data: 72 dpi.
    Exiv2::ExifThumb(Exif).setJpegThumbnail(Bytes(Jpeg), long(Jpeg.size()), Exiv2::URational(72, 1),
                                            Exiv2::URational(72, 1), 2);
}

}  // namespace

QByteArray OutputExif(const QByteArray& Payload, const TOutputPixels& Output, QString* Warning)
{
    // An empty input returns empty without calling Exiv2, so no warning is produced.
    if (Payload.isEmpty())
        return {};
    QByteArray Result;
    const QString Failed = RunExiv2("the Exif block is damaged and is left out", [&] {
        Exiv2::ExifData Exif;
        const Exiv2::ByteOrder Order = DecodeExif(Payload, Exif);
        // Exiv2's operator[] creates a missing tag, so the dimensions are added even to blocks
        // that lacked them.
        Exif["Exif.Photo.PixelXDimension"] = uint32_t(Output.Width);
        Exif["Exif.Photo.PixelYDimension"] = uint32_t(Output.Height);
        // The input's thumbnail shows the input, not the output.
        const bool HadThumbnail = HasThumbnail(Exif);
        // Erased whether or not a thumbnail existed, so the first encode is always thumbnail-free.
        Exiv2::ExifThumb(Exif).erase();
        // Result is set before any new thumbnail is made, so it is already the fallback for every
        // early return below.
        Result = EncodeExif(Exif, Order);
        if (!HadThumbnail || !Output.Thumbnail)
            return;
        const QByteArray Jpeg = Output.Thumbnail();
        if (Jpeg.isEmpty())
            return;
        SetThumbnail(Exif, Jpeg);
        const QByteArray WithThumbnail = EncodeExif(Exif, Order);
        // A block that no longer fits one JPEG segment goes without it. (The
        // library drops its largest tags to fit 64 KiB: a block that grew by
        // less than the thumbnail lost some, and is not taken either.)
        if (WithThumbnail.size() <= MaxExifPayload && WithThumbnail.size() >= Result.size() + Jpeg.size())
            Result = WithThumbnail;
    });
    // Any exception, even one raised after Result was set, drops the whole block.
    if (!Failed.isEmpty()) {
        if (Warning)
            *Warning = Failed;
        return {};
    }
    return Result;
}

bool ExifHasThumbnail(const QByteArray& Payload)
{
    if (Payload.isEmpty())
        return false;
    bool Has = false;
    // On a damaged block Has stays false and the warning text is discarded.
    RunExiv2("the Exif block is damaged", [&] {
        Exiv2::ExifData Exif;
        DecodeExif(Payload, Exif);
        Has = HasThumbnail(Exif);
    });
    return Has;
}

QByteArray OutputXmp(const QByteArray& Packet, int Width, int Height, int Orientation, QString* Warning)
{
    if (Packet.isEmpty())
        return {};
    // Starts as the input, so a packet with none of the keys comes back byte for byte.
    QByteArray Result = Packet;
    const QString Failed = RunExiv2("the XMP packet is damaged and is left out", [&] {
        Exiv2::XmpData Xmp;
        if (Exiv2::XmpParser::decode(Xmp, Packet.toStdString()) != 0)
            throw Exiv2::Error(Exiv2::kerInvalidXMP);
        bool Changed = false;
        const auto Set = [&](const char* Key, int Value) {
            const auto It = Xmp.findKey(Exiv2::XmpKey(Key));
            // Absent keys are never added, and a value of 0 or below (Orientation 0) leaves the
            // key as it is.
            if (It == Xmp.end() || Value <= 0)
                return;
            It->setValue(std::to_string(Value));
            Changed = true;
        };
        Set("Xmp.tiff.ImageWidth", Width);
        Set("Xmp.tiff.ImageLength", Height);
        Set("Xmp.exif.PixelXDimension", Width);
        Set("Xmp.exif.PixelYDimension", Height);
        Set("Xmp.tiff.Orientation", Orientation);
        // With nothing changed, encode is skipped and the input bytes are returned.
        if (!Changed)
            return;
        std::string Encoded;
        if (Exiv2::XmpParser::encode(Encoded, Xmp) != 0)
            throw Exiv2::Error(Exiv2::kerInvalidXMP);
        Result = QByteArray::fromStdString(Encoded);
    });
    if (!Failed.isEmpty()) {
        if (Warning)
            *Warning = Failed;
        return {};
    }
    return Result;
}

QByteArray WithFileMetadata(const QByteArray& File, const QByteArray& ExifPayload, const QByteArray& XmpPacket,
                            QString* Warning)
{
    // With nothing to write, the file is returned as is.
    if (File.isEmpty() || (ExifPayload.isEmpty() && XmpPacket.isEmpty()))
        return File;
    QByteArray Result = File;
    const QString Failed = RunExiv2("the metadata cannot be written and is left out", [&] {
        const int Type = Exiv2::ImageFactory::getType(Bytes(File), long(File.size()));
        const auto Writes = [&](Exiv2::MetadataId Id) {
            const Exiv2::AccessMode Mode = Exiv2::ImageFactory::checkMode(Type, Id);
            return Mode == Exiv2::amWrite || Mode == Exiv2::amReadWrite;
        };
        // Formats where Exiv2 cannot write both Exif and XMP, unknown ones included, come back
        // unchanged with no warning, even when only one payload is given.
        if (Type == Exiv2::ImageType::none || !Writes(Exiv2::mdExif) || !Writes(Exiv2::mdXmp))
            return;
        const auto Image = Exiv2::ImageFactory::open(Bytes(File), long(File.size()));
        if (!ExifPayload.isEmpty()) {
            Exiv2::ExifData Exif;
            DecodeExif(ExifPayload, Exif);
            // A TIFF's IFD1 is its second page, not a thumbnail.
            if (Type == Exiv2::ImageType::tiff)
                Exiv2::ExifThumb(Exif).erase();
            Image->setExifData(Exif);
        }
        if (!XmpPacket.isEmpty()) {
            Image->setXmpPacket(XmpPacket.toStdString());
            // Makes writeMetadata use the raw packet set above rather than the XmpData, which is
            // empty here.
            Image->writeXmpFromPacket(true);
        }
        // writeMetadata rewrites the image's in-memory IO; its whole content is then read back as
        // the new file.
        Image->writeMetadata();
        Exiv2::BasicIo& Io = Image->io();
        Io.open();
        const Exiv2::DataBuf Written = Io.read(long(Io.size()));
        Io.close();
        Result = QByteArray(reinterpret_cast<const char*>(Written.pData_), qsizetype(Written.size_));
    });
    if (!Failed.isEmpty()) {
        if (Warning)
            *Warning = Failed;
        // On failure the original file is returned, never a partly written one.
        return File;
    }
    return Result;
}

}  // namespace pictora
