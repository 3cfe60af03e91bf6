// The metadata of a JPEG file that outputs carry over: the Exif block, the
// XMP packet, the comments and the ICC profile.
#pragma once

#include "platform/Classes.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace pictora {

struct TJPEGLoadReport;
struct TJPEGSegments;

// The XMP packet's APP1 signature, its NUL included.
inline constexpr char XmpSignature[] = "http://ns.adobe.com/xap/1.0/";
inline constexpr qsizetype XmpSignatureSize = 29;

// Whether an APP1 payload (or its first Size bytes) starts with the XMP
// signature.
bool IsXmpPayload(const uint8_t* Data, size_t Size);
bool IsXmpPayload(const QByteArray& Payload);
// The XMP packet an APP1 payload holds, without the signature; empty when
// the payload is no XMP one.
QByteArray XmpPacketOf(const QByteArray& Payload);
// The APP1 payload that holds Packet: the signature, then the packet.
QByteArray XmpPayloadOf(const QByteArray& Packet);

struct TJPEGMetadata {
    QByteArray Exif;            // the first Exif APP1 payload, "Exif\0\0" included; empty when none
    QByteArray Xmp;             // the first XMP APP1 payload, signature included; empty when none
    QList<QByteArray> Comments; // COM payloads in file order
    QByteArray IccProfile;      // the assembled profile, without the chunk headers; empty when none or broken

    bool Empty() const { return Exif.isEmpty() && Xmp.isEmpty() && Comments.isEmpty() && IccProfile.isEmpty(); }
    // The Exif orientation, 1..8; 0 when there is none or it cannot be read.
    int Orientation() const;
    // The profile's description as LittleCMS reads it; empty without a profile,
    // "unusable profile" for one LittleCMS cannot read.
    QString ProfileName() const;
};

// Gathers the metadata from the segments a decompression object kept
// (APP1, APP2 and, where kept, COM). Never raises for bad blocks: a broken
// Exif block has no orientation, a broken profile set gives no profile.
TJPEGMetadata MetadataFromSegments(const TJPEGSegments& Segments);

// Reads the metadata of the JPEG data at the stream's position, reading the
// header only (no pixel data). Raises EJPEGError for data that is no JPEG.
TJPEGMetadata ReadJPEGMetadata(TStream& Stream);
// The same for a file; raises EFOpenError when it cannot be opened.
TJPEGMetadata ReadJPEGMetadataFile(const QString& FileName);

// The metadata an output of a loaded picture carries: Input's, with the Exif
// orientation set to 1 when the load turned the pixels upright, and without
// the profile when it converted them to sRGB or when the profile is not an
// RGB one (a gray or CMYK profile does not describe the colour files
// WriteJPEG makes).
TJPEGMetadata OutputMetadata(const TJPEGMetadata& Input, const TJPEGLoadReport& Load);

}  // namespace pictora
