#include "jpeg/JPEGMetadata.h"

#include "jpeg/ExifOrientation.h"
#include "jpeg/IccProfile.h"
#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGLoadOptions.h"
#include "jpeg/StreamManagers.h"
#include "platform/ColorProfile.h"

#include <cstring>

namespace pictora {

namespace {

bool IsXmpPayload(const uint8_t* Data, size_t Size)
{
    return Size >= size_t(XmpSignatureSize) && std::memcmp(Data, XmpSignature, size_t(XmpSignatureSize)) == 0;
}

QByteArray Bytes(const jpeg_marker_struct* M)
{
    return QByteArray(reinterpret_cast<const char*>(M->data), qsizetype(M->data_length));
}

}  // namespace

int TJPEGMetadata::Orientation() const { return ExifOrientation(Exif); }

QString TJPEGMetadata::ProfileName() const { return IccProfileName(IccProfile); }

TJPEGMetadata MetadataFromMarkers(jpeg_saved_marker_ptr Markers)
{
    TJPEGMetadata Meta;
    TIccAssembler Icc;
    for (const jpeg_marker_struct* M = Markers; M; M = M->next) {
        const uint8_t* Data = M->data;
        const size_t Size = M->data_length;
        if (M->marker == JPEG_APP0 + 1) {
            if (Meta.Exif.isEmpty() && IsExifPayload(Data, Size))
                Meta.Exif = Bytes(M);
            else if (Meta.Xmp.isEmpty() && IsXmpPayload(Data, Size))
                Meta.Xmp = Bytes(M);
        } else if (M->marker == JPEG_APP0 + 2) {
            Icc.Add(Data, Size);
        } else if (M->marker == JPEG_COM) {
            Meta.Comments.append(Bytes(M));
        }
    }
    Meta.IccProfile = Icc.Profile();
    return Meta;
}

TJPEGMetadata ReadJPEGMetadata(TStream& Stream)
{
    TJPEGDecompress D;
    D.Guard([&] {
        jpeg_save_markers(D.Info(), JPEG_COM, 0xFFFF);
        SetStreamSource(D.Info(), Stream);
        jpeg_read_header(D.Info(), TRUE);
    });
    return MetadataFromMarkers(D->marker_list);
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
