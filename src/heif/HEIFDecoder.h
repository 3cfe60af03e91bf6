// Decoding HEIF (HEVC) and AVIF (AV1) files with libheif: the primary image,
// turned, mirrored and cropped as the file's irot, imir and clap say, with
// 10- and 12-bit samples reduced to 8 with rounding and its alpha kept; the
// file's own thumbnail item; its Exif blocks.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace pictora {

// What a HEIF file's header says, read without decoding anything.
struct THEIFHeader {
    int Width = 0;   // the shown size, after the file's transformations
    int Height = 0;
    int CodedWidth = 0;   // the coded size (ispe), before them: what is decoded
    int CodedHeight = 0;
    int BitDepth = 8;  // of the luma samples
    bool HasAlpha = false;
    int ThumbnailCount = 0;
};

// The decoded primary image and what came with it.
struct THEIFPicture {
    QImage Image;        // Format_ARGB32 with alpha, Format_RGB32 without
    QByteArray Icc;      // the file's ICC profile, or one made from its nclx box; empty for sRGB
    QString ProfileName; // the profile's description; empty when the colours are sRGB
    bool NclxUnsupported = false;  // an nclx description no ICC profile expresses (PQ, HLG, ...)
    QByteArray Exif;     // the first Exif block from its TIFF header on; empty when none
};

// The header of Data. Raises EHEIFError for data libheif cannot parse.
THEIFHeader ReadHEIFHeader(const QByteArray& Data);

// Decodes the primary image of Data. The picture's size is checked against
// the bitmap limit from the header, before any pixel is decoded
// (EOutOfMemory); EHEIFError for data that cannot be decoded. The colours
// are as stored: converting them to sRGB is the caller's (Icc).
THEIFPicture DecodeHEIF(const QByteArray& Data);

// The file's own thumbnail item of the primary image, decoded (the first
// one when there are several); a null image when the file has none.
// Raises as DecodeHEIF.
QImage DecodeHEIFThumbnail(const QByteArray& Data);

// The first Exif block of the primary image, from its TIFF header on; empty
// when there is none. Raises EHEIFError for data libheif cannot parse.
QByteArray HEIFExifBlock(const QByteArray& Data);

// True when Head (the file's first bytes, 12 or more) starts an ISO media
// file whose brand libheif reads (heic, heix, mif1, avif, ...).
bool LooksLikeHEIF(const QByteArray& Head);

}  // namespace pictora
