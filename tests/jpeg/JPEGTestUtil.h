// Pictures for the JPEG tests, made here: pixel patterns, JPEG data written
// with libjpeg, and the library's own djpeg program as the decoding oracle.
#pragma once

#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGDecoder.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"

#include <QByteArray>
#include <QColorSpace>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace pictora;

namespace jpegtest {

// Interleaved 8-bit samples, top row first, no padding.
struct TPixels {
    int Width = 0;
    int Height = 0;
    int Channels = 0;
    std::vector<uint8_t> Data;
    const uint8_t* At(int X, int Y) const { return Data.data() + (size_t(Y) * Width + X) * Channels; }
    uint8_t* At(int X, int Y) { return Data.data() + (size_t(Y) * Width + X) * Channels; }
};

// A photo-like pattern: smooth gradients, a few edges and some noise, so that
// every colour path, edge and block boundary matters.
inline TPixels PhotoPattern(int Width, int Height, int Channels, uint32_t Seed = 1)
{
    TPixels P{Width, Height, Channels, std::vector<uint8_t>(size_t(Width) * Height * Channels)};
    uint32_t State = Seed * 2654435761u + 12345u;
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            State = State * 1664525u + 1013904223u;
            const int Noise = int(State >> 28) - 8;
            uint8_t* Px = P.At(X, Y);
            for (int C = 0; C < Channels; ++C) {
                int V = (X * (37 + 29 * C)) / std::max(1, Width) * 4 + (Y * (53 - 11 * C)) / std::max(1, Height) * 3;
                if (((X / 7) + (Y / 5) + C) % 4 == 0)
                    V += 60;
                if (X > Width / 2 && Y < Height / 3)
                    V = 255 - V;
                V += Noise;
                Px[C] = uint8_t(std::clamp(V, 0, 255));
            }
        }
    return P;
}

inline TPixels Solid(int Width, int Height, std::vector<uint8_t> Value)
{
    const int Channels = int(Value.size());
    TPixels P{Width, Height, Channels, std::vector<uint8_t>(size_t(Width) * Height * Channels)};
    for (size_t I = 0; I < P.Data.size(); ++I)
        P.Data[I] = Value[I % Channels];
    return P;
}

struct TJPEGSpec {
    J_COLOR_SPACE InSpace = JCS_RGB;         // JCS_GRAYSCALE, JCS_RGB, JCS_CMYK, JCS_UNKNOWN
    J_COLOR_SPACE FileSpace = JCS_UNKNOWN;   // JCS_UNKNOWN: the library's default for InSpace
    int HSamp = 2, VSamp = 2;                // sampling of the first component
    bool Progressive = false;
    int RestartRows = 0;
    int Quality = 85;
    bool AdobeMarker = true;                 // only for four components
    bool Optimize = false;
};

// Compresses Pixels with libjpeg. Channels must match the input space.
inline QByteArray MakeJPEG(const TPixels& Pixels, const TJPEGSpec& Spec = {})
{
    pictora::TJPEGCompress C;
    unsigned char* Out = nullptr;
    unsigned long OutSize = 0;
    C->in_color_space = Spec.InSpace;
    C->input_components = Pixels.Channels;
    C->image_width = JDIMENSION(Pixels.Width);
    C->image_height = JDIMENSION(Pixels.Height);
    C.Guard([&] {
        jpeg_set_defaults(C.Info());
        if (Spec.FileSpace != JCS_UNKNOWN)
            jpeg_set_colorspace(C.Info(), Spec.FileSpace);
        if (Pixels.Channels == 4)
            C->write_Adobe_marker = Spec.AdobeMarker ? TRUE : FALSE;
        jpeg_set_quality(C.Info(), Spec.Quality, TRUE);
        if (C->num_components >= 1) {
            C->comp_info[0].h_samp_factor = Spec.HSamp;
            C->comp_info[0].v_samp_factor = Spec.VSamp;
        }
        if (Spec.Progressive)
            jpeg_simple_progression(C.Info());
        C->restart_in_rows = Spec.RestartRows;
        C->optimize_coding = Spec.Optimize ? TRUE : FALSE;
        jpeg_mem_dest(C.Info(), &Out, &OutSize);
        jpeg_start_compress(C.Info(), TRUE);
    });
    std::vector<JSAMPROW> Rows(size_t(Pixels.Height));
    for (int Y = 0; Y < Pixels.Height; ++Y)
        Rows[size_t(Y)] = const_cast<JSAMPROW>(Pixels.At(0, Y));
    try {
        C.Guard([&] {
            jpeg_write_scanlines(C.Info(), Rows.data(), JDIMENSION(Pixels.Height));
            jpeg_finish_compress(C.Info());
        });
    } catch (...) {
        std::free(Out);
        throw;
    }
    QByteArray Result(reinterpret_cast<const char*>(Out), qsizetype(OutSize));
    std::free(Out);
    return Result;
}

// A segment (marker code Marker, payload Payload) inserted right after SOI.
inline QByteArray WithSegmentAfterSOI(const QByteArray& Jpeg, uint8_t Marker, const QByteArray& Payload,
                                      int DeclaredLength = -1)
{
    const int Length = DeclaredLength >= 0 ? DeclaredLength : int(Payload.size()) + 2;
    QByteArray Segment;
    Segment.append(char(0xFF)).append(char(Marker)).append(char(Length >> 8)).append(char(Length & 0xFF));
    Segment.append(Payload);
    return Jpeg.left(2) + Segment + Jpeg.mid(2);
}

// Offset of the first marker Code at or after From, or -1.
inline qsizetype FindMarker(const QByteArray& Jpeg, uint8_t Code, qsizetype From = 0)
{
    for (qsizetype I = From; I + 1 < Jpeg.size(); ++I)
        if (uint8_t(Jpeg[I]) == 0xFF && uint8_t(Jpeg[I + 1]) == Code)
            return I;
    return -1;
}

// Where each scan starts: its start-of-scan marker (entropy data never holds
// one, 0xFF being stuffed there).
inline std::vector<qsizetype> ScanStarts(const QByteArray& Jpeg)
{
    std::vector<qsizetype> Starts;
    for (qsizetype I = FindMarker(Jpeg, 0xDA); I >= 0; I = FindMarker(Jpeg, 0xDA, I + 2))
        Starts.push_back(I);
    return Starts;
}

inline int CountScans(const QByteArray& Jpeg) { return int(ScanStarts(Jpeg).size()); }

// Jpeg with its last scan repeated until it has Scans scans. The library
// reads every repetition again over the whole picture.
inline QByteArray WithScans(const QByteArray& Jpeg, int Scans)
{
    const std::vector<qsizetype> Starts = ScanStarts(Jpeg);
    const qsizetype End = Jpeg.size() - 2;  // the end-of-image marker
    const QByteArray Scan = Jpeg.mid(Starts.back(), End - Starts.back());
    QByteArray Out = Jpeg.left(End);
    for (size_t N = Starts.size(); N < size_t(Scans); ++N)
        Out += Scan;
    return Out + Jpeg.mid(End);
}

// Jpeg with Width x Height declared in its frame header (marker Sof: 0xC0
// baseline, 0xC2 progressive); the data stays that of the real picture.
inline QByteArray WithDeclaredSize(QByteArray Jpeg, int Width, int Height, uint8_t Sof = 0xC0)
{
    const qsizetype At = FindMarker(Jpeg, Sof);
    Jpeg[At + 5] = char(Height >> 8), Jpeg[At + 6] = char(Height & 0xFF);
    Jpeg[At + 7] = char(Width >> 8), Jpeg[At + 8] = char(Width & 0xFF);
    return Jpeg;
}

// The same with 65500 x 65500 declared.
inline QByteArray WithHugeDeclaredSize(QByteArray Jpeg, uint8_t Sof = 0xC0)
{
    return WithDeclaredSize(std::move(Jpeg), 65500, 65500, Sof);
}

// A colour space whose red and green primaries are swapped: pixels converted
// from its profile come out with red and green exchanged.
inline QColorSpace RedGreenSwappedSpace()
{
    return QColorSpace(QPointF(0.3127, 0.3290), QPointF(0.30, 0.60), QPointF(0.64, 0.33), QPointF(0.15, 0.06),
                       QColorSpace::TransferFunction::SRgb);
}

inline TPixels ParsePNM(const QByteArray& Data)
{
    TPixels P;
    qsizetype Pos = 0;
    auto Token = [&]() {
        while (Pos < Data.size() && (std::isspace(uchar(Data[Pos])) || Data[Pos] == '#')) {
            if (Data[Pos] == '#')
                while (Pos < Data.size() && Data[Pos] != '\n')
                    ++Pos;
            else
                ++Pos;
        }
        const qsizetype Start = Pos;
        while (Pos < Data.size() && !std::isspace(uchar(Data[Pos])))
            ++Pos;
        return Data.mid(Start, Pos - Start);
    };
    const QByteArray Magic = Token();
    P.Channels = Magic == "P6" ? 3 : Magic == "P5" ? 1 : 0;
    P.Width = Token().toInt();
    P.Height = Token().toInt();
    Token();  // maximum value
    ++Pos;    // one white-space byte before the samples
    const size_t Bytes = size_t(P.Width) * P.Height * P.Channels;
    if (P.Channels == 0 || Pos + qsizetype(Bytes) > Data.size())
        return {};
    P.Data.assign(Data.constData() + Pos, Data.constData() + Pos + Bytes);
    return P;
}

// What djpeg makes of Jpeg at scale 1/Denominator, with its defaults
// (accurate integer DCT, fancy upsampling, block smoothing on).
inline TPixels Djpeg(const QByteArray& Jpeg, int Denominator = 1)
{
    const QString Program = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (Program.isEmpty()) {
        ADD_FAILURE() << "djpeg is not installed (package libjpeg-turbo-progs)";
        return {};
    }
    QTemporaryDir Dir;
    const QString In = Dir.filePath(QStringLiteral("in.jpg"));
    QFile F(In);
    F.open(QIODevice::WriteOnly);
    F.write(Jpeg);
    F.close();
    QProcess P;
    P.start(Program, {QStringLiteral("-scale"), QStringLiteral("1/%1").arg(Denominator), QStringLiteral("-pnm"), In});
    P.waitForFinished(60000);
    return ParsePNM(P.readAllStandardOutput());
}

// A bitmap's pixels as red-green-blue samples.
inline TPixels BitmapRGB(const TBitmap& Bitmap)
{
    TPixels P{Bitmap.Width(), Bitmap.Height(), 3, {}};
    P.Data.resize(size_t(P.Width) * P.Height * 3);
    const QImage& Image = Bitmap.Image();
    for (int Y = 0; Y < P.Height; ++Y) {
        const uint8_t* Row = Image.constScanLine(Y);
        for (int X = 0; X < P.Width; ++X) {
            uint8_t* Px = P.At(X, Y);
            Px[0] = Row[4 * X + 2];
            Px[1] = Row[4 * X + 1];
            Px[2] = Row[4 * X + 0];
        }
    }
    return P;
}

// Gray samples repeated three times, for comparison with a colour bitmap.
inline TPixels GrayToRGB(const TPixels& Gray)
{
    if (Gray.Channels != 1)
        return Gray;
    TPixels P{Gray.Width, Gray.Height, 3, std::vector<uint8_t>(Gray.Data.size() * 3)};
    for (size_t I = 0; I < Gray.Data.size(); ++I)
        P.Data[3 * I] = P.Data[3 * I + 1] = P.Data[3 * I + 2] = Gray.Data[I];
    return P;
}

// Index of the first differing sample, or -1 (for readable failures).
inline long long FirstDifference(const TPixels& A, const TPixels& B)
{
    if (A.Width != B.Width || A.Height != B.Height || A.Channels != B.Channels)
        return -2;
    for (size_t I = 0; I < A.Data.size(); ++I)
        if (A.Data[I] != B.Data[I])
            return (long long)I;
    return -1;
}

// The plain library decode, for comparisons the djpeg program cannot make
// (CMYK output, block smoothing off, chroma repeated instead of
// interpolated).
inline TPixels PlainDecode(const QByteArray& Jpeg, J_COLOR_SPACE Out, int Denominator = 1, bool BlockSmoothing = true,
                           bool FancyUpsampling = true)
{
    pictora::TJPEGDecompress D;
    D.Guard([&] {
        jpeg_mem_src(D.Info(), reinterpret_cast<const unsigned char*>(Jpeg.constData()), (unsigned long)Jpeg.size());
        jpeg_read_header(D.Info(), TRUE);
    });
    D->out_color_space = Out;
    D->scale_num = 1;
    D->scale_denom = JDIMENSION(Denominator);
    D->do_block_smoothing = BlockSmoothing ? TRUE : FALSE;
    D->do_fancy_upsampling = FancyUpsampling ? TRUE : FALSE;
    D.Guard([&] { jpeg_start_decompress(D.Info()); });
    TPixels P{int(D->output_width), int(D->output_height), D->output_components, {}};
    P.Data.resize(size_t(P.Width) * P.Height * P.Channels);
    while (D->output_scanline < D->output_height) {
        JSAMPROW Row = P.At(0, int(D->output_scanline));
        D.Guard([&] { jpeg_read_scanlines(D.Info(), &Row, 1); });
    }
    D.Guard([&] { jpeg_finish_decompress(D.Info()); });
    return P;
}

// A memory stream holding Bytes, positioned at its start.
inline void Fill(TMemoryStream& Stream, const QByteArray& Bytes)
{
    Stream.Clear();
    Stream.Write(Bytes.constData(), int32_t(Bytes.size()));
    Stream.SetPosition(0);
}

// Files that no loader may turn into a picture, with the start of the
// message each must be refused with.
struct TBadCase {
    const char* Name;
    QByteArray Data;
    const char* MessageStart;
};

inline std::vector<TBadCase> BadJPEGCases()
{
    const QByteArray Good = MakeJPEG(PhotoPattern(40, 30, 3));
    const QByteArray Progressive = MakeJPEG(PhotoPattern(64, 64, 3), {JCS_RGB, JCS_UNKNOWN, 2, 2, true});
    std::vector<TBadCase> Cases;
    Cases.push_back({"text", QByteArray("this is a text file, not a picture\n"), "Not a JPEG file"});
    Cases.push_back({"empty", QByteArray(), "Empty input file"});
    // Tables only: everything before the frame header, then the end of image.
    const qsizetype Sof = FindMarker(Good, 0xC0);
    Cases.push_back({"tables only", Good.left(Sof) + QByteArray("\xFF\xD9", 2), "JPEG datastream contains no image"});
    Cases.push_back({"truncated header", Good.left(Sof + 6), ""});
    // A bogus length in a table segment between the scans of a progressive file.
    QByteArray Bogus = Progressive;
    const qsizetype Dht = FindMarker(Bogus, 0xC4, FindMarker(Bogus, 0xDA) + 2);
    Bogus[Dht + 2] = 0, Bogus[Dht + 3] = 1;
    Cases.push_back({"bogus marker length in scan data", Bogus, "Bogus marker length"});
    // 65500 x 65500 declared, a few bytes of body.
    Cases.push_back({"65500 x 65500", WithHugeDeclaredSize(Good.left(FindMarker(Good, 0xDA) + 40)),
                     "JPEG image too large"});
    Cases.push_back({"two components", MakeJPEG(PhotoPattern(16, 16, 2), {JCS_UNKNOWN, JCS_UNKNOWN, 1, 1}),
                     "Unsupported JPEG color space (2 components)"});
    // Each scan is read over the whole picture: many tiny scans would keep
    // the decoder busy for minutes.
    Cases.push_back({"too many scans", WithScans(Progressive, pictora::MaxJPEGScans + 1),
                     "JPEG image has too many scans (more than 500)"});
    return Cases;
}

// An Exif APP1 payload whose first directory holds a width tag and the
// orientation tag (type SHORT, count 1), in either byte order; with a
// Thumbnail (JPEG data), a second directory points to it as cameras store it.
inline QByteArray MakeExif(int Orientation, bool BigEndian, const QByteArray& Thumbnail = {})
{
    QByteArray B("Exif\0\0", 6);
    auto U16 = [&](unsigned V) {
        B.append(char(BigEndian ? V >> 8 : V & 0xFF)).append(char(BigEndian ? V & 0xFF : V >> 8));
    };
    auto U32 = [&](uint32_t V) {
        if (BigEndian) {
            U16(V >> 16), U16(V & 0xFFFF);
        } else {
            U16(V & 0xFFFF), U16(V >> 16);
        }
    };
    constexpr uint32_t Ifd1 = 8 + 30, ThumbnailData = Ifd1 + 30;  // two directories of two entries
    B.append(BigEndian ? "MM" : "II");
    U16(42);
    U32(8);  // the first directory follows the header
    U16(2);  // entries
    U16(0x0100), U16(4), U32(1), U32(640);                     // ImageWidth, LONG
    U16(0x0112), U16(3), U32(1), U16(unsigned(Orientation)), U16(0);  // Orientation, SHORT
    U32(Thumbnail.isEmpty() ? 0 : Ifd1);
    if (!Thumbnail.isEmpty()) {
        U16(2);
        U16(0x0201), U16(4), U32(1), U32(ThumbnailData);                 // JPEGInterchangeFormat
        U16(0x0202), U16(4), U32(1), U32(uint32_t(Thumbnail.size()));  // its length
        U32(0);
        B.append(Thumbnail);
    }
    return B;
}

// Jpeg with an APP1 segment holding Exif right after its start.
inline QByteArray WithExif(const QByteArray& Jpeg, const QByteArray& Exif) { return WithSegmentAfterSOI(Jpeg, 0xE1, Exif); }

// Jpeg with the ICC profile in APP2 chunks of at most ChunkSize bytes, in the
// order given by Order (sequence numbers, 1-based; empty: in order).
inline QByteArray WithIcc(QByteArray Jpeg, const QByteArray& Profile, int ChunkSize = 60000, std::vector<int> Order = {})
{
    const int Count = int((Profile.size() + ChunkSize - 1) / ChunkSize);
    if (Order.empty())
        for (int I = 1; I <= Count; ++I)
            Order.push_back(I);
    // Inserted after SOI one by one, so the last inserted comes first.
    for (auto It = Order.rbegin(); It != Order.rend(); ++It) {
        QByteArray P("ICC_PROFILE\0", 12);
        P.append(char(*It)).append(char(Count)).append(Profile.mid(qsizetype(*It - 1) * ChunkSize, ChunkSize));
        Jpeg = WithSegmentAfterSOI(Jpeg, 0xE2, P);
    }
    return Jpeg;
}

}  // namespace jpegtest
