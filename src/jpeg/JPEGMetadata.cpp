#include "jpeg/JPEGMetadata.h"

#include "jpeg/ExifOrientation.h"
#include "jpeg/IccProfile.h"
#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGLoadReport.h"
#include "jpeg/JPEGSegments.h"
#include "jpeg/StreamManagers.h"
#include "platform/ColorProfile.h"

#include <cstring>

namespace pictora {

namespace {

const uint8_t* Bytes(const QByteArray& Data) { return reinterpret_cast<const uint8_t*>(Data.constData()); }

}  // namespace

bool IsXmpPayload(const uint8_t* Data, size_t Size)
{
    return Size >= size_t(XmpSignatureSize) && std::memcmp(Data, XmpSignature, size_t(XmpSignatureSize)) == 0;
}

bool IsXmpPayload(const QByteArray& Payload) { return IsXmpPayload(Bytes(Payload), size_t(Payload.size())); }

QByteArray XmpPacketOf(const QByteArray& Payload)
{
    return IsXmpPayload(Payload) ? Payload.mid(XmpSignatureSize) : QByteArray();
}

QByteArray XmpPayloadOf(const QByteArray& Packet) { return QByteArray(XmpSignature, XmpSignatureSize) + Packet; }

int TJPEGMetadata::Orientation() const { return ExifOrientation(Exif); }

QString TJPEGMetadata::ProfileName() const { return IccProfileName(IccProfile); }

TJPEGMetadata MetadataFromSegments(const TJPEGSegments& Segments)
{
    // The segment store keeps only the first Exif and XMP blocks and only
    // ICC chunks among the APP2 segments.
    TJPEGMetadata Meta;
    TIccAssembler Icc;
    for (const TJPEGSegment& S : Segments.Kept) {
        if (S.Marker == JPEG_APP0 + 1) {
            if (IsExifPayload(Bytes(S.Data), size_t(S.Data.size())))
                Meta.Exif = S.Data;
            else
                Meta.Xmp = S.Data;
        } else if (S.Marker == JPEG_APP0 + 2) {
            Icc.Add(Bytes(S.Data), size_t(S.Data.size()));
        } else if (S.Marker == JPEG_COM) {
            Meta.Comments.append(S.Data);
        }
    }
    if (!Segments.IccOverflow())
        Meta.IccProfile = Icc.Profile();
    return Meta;
}

TJPEGMetadata ReadJPEGMetadata(TStream& Stream)
{
    TJPEGDecompress D;
    D.Segments().KeepComments = true;
    D.Guard([&] {
        SetStreamSource(D.Info(), Stream);
        jpeg_read_header(D.Info(), TRUE);
    });
    return MetadataFromSegments(D.Segments());
}

TJPEGMetadata ReadJPEGMetadataFile(const QString& FileName)
{
    TFileStream Stream(FileName, fmOpenRead);
    return ReadJPEGMetadata(Stream);
}

namespace {

// The data colour space of an ICC profile header (bytes 16..19) is RGB.
bool DescribesRGB(const QByteArray& Icc) { return Icc.size() >= 20 && Icc.mid(16, 4) == "RGB "; }

}  // namespace

TJPEGMetadata OutputMetadata(const TJPEGMetadata& Input, const TJPEGLoadReport& Load)
{
    TJPEGMetadata Out = Input;
    if (Load.Oriented)
        Out.Exif = WithExifOrientation(Out.Exif, 1);
    // The writer makes colour (YCbCr) files: a gray or CMYK profile kept from
    // the input would describe data the output does not hold.
    if (Load.ConvertedToSRGB || !DescribesRGB(Out.IccProfile))
        Out.IccProfile.clear();
    return Out;
}

}  // namespace pictora
