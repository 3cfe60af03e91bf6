// TJPEGBitmap::SaveToStream: the bytes of a plain compression with the same
// parameters from red-green-blue samples, and its refusals.

#include "JPEGTestUtil.h"
#include "jpeg/JPEGBitmap.h"

#include <gtest/gtest.h>

using namespace jpegtest;
using namespace pictora;

namespace {

// SetSize comes before ImageForWriting so that the image already has P's width and height; each
// pixel then takes P's first three channels as red, green and blue, so P needs at least three
// channels.
std::unique_ptr<TJPEGBitmap> BitmapOf(const TPixels& P)
{
    auto Bitmap = std::make_unique<TJPEGBitmap>();
    Bitmap->SetSize(P.Width, P.Height);
    QImage& Image = Bitmap->ImageForWriting();
    for (int Y = 0; Y < P.Height; ++Y)
        for (int X = 0; X < P.Width; ++X) {
            const uint8_t* Px = P.At(X, Y);
            Image.setPixel(X, Y, qRgb(Px[0], Px[1], Px[2]));
        }
    return Bitmap;
}

QByteArray Save(TJPEGBitmap& Bitmap)
{
    TMemoryStream Stream;
    Bitmap.SaveToStream(Stream);
    // The stream starts empty, so copying all of its memory from byte 0 yields exactly what
    // SaveToStream wrote.
    return QByteArray(reinterpret_cast<const char*>(Stream.Memory()), qsizetype(Stream.Size()));
}

// The compression as written down for this format: RGB input, library
// defaults, YCbCr with JFIF, quality 85 baseline, no smoothing, accurate
// integer DCT, optimised Huffman tables; rows top first, 8 at a time.
QByteArray PlainEncode(const TPixels& P)
{
    TJPEGCompress C;
    unsigned char* Out = nullptr;
    unsigned long Size = 0;
    // in_color_space must be set before jpeg_set_defaults, which reads it to choose its defaults.
    C->in_color_space = JCS_RGB;
    C.Guard([&] { jpeg_set_defaults(C.Info()); });
    C->num_components = 3;
    C->in_color_space = JCS_RGB;
    C->input_components = 3;
    C->data_precision = 8;
    C->image_width = JDIMENSION(P.Width);
    C->image_height = JDIMENSION(P.Height);
    C.Guard([&] {
        // For RGB input the library picks YCbCr with a JFIF marker; quality 85 is forced to
        // baseline tables.
        jpeg_default_colorspace(C.Info());
        jpeg_set_quality(C.Info(), 85, TRUE);
        C->smoothing_factor = 0;
        C->dct_method = JDCT_ISLOW;
        C->optimize_coding = TRUE;
        jpeg_mem_dest(C.Info(), &Out, &Size);
        jpeg_start_compress(C.Info(), TRUE);
        // Rows go in bands of at most 8; a height of 17 gives bands of 8, 8 and 1.
        for (int Y = 0; Y < P.Height; Y += 8) {
            JSAMPROW Rows[8];
            const int N = std::min(8, P.Height - Y);
            for (int J = 0; J < N; ++J)
                Rows[J] = const_cast<JSAMPROW>(P.At(0, Y + J));
            jpeg_write_scanlines(C.Info(), Rows, JDIMENSION(N));
        }
        jpeg_finish_compress(C.Info());
    });
    QByteArray Result(reinterpret_cast<const char*>(Out), qsizetype(Size));
    // jpeg_mem_dest allocated this buffer with malloc, so it is released with free once copied.
    std::free(Out);
    return Result;
}

}  // namespace

TEST(JPEGBitmapEncode, BytesEqualThePlainCompression)
{
    // The sizes include one pixel, widths and heights that are not multiples of 8 or 16, and a
    // 3000-pixel-wide row.
    const int Sizes[][2] = {{1, 1}, {8, 16}, {13, 17}, {64, 48}, {101, 9}, {3000, 11}};
    for (const auto& S : Sizes) {
        SCOPED_TRACE(testing::Message() << S[0] << "x" << S[1]);
        const TPixels P = PhotoPattern(S[0], S[1], 3);
        auto Bitmap = BitmapOf(P);
        EXPECT_EQ(Save(*Bitmap), PlainEncode(P));
    }
}

TEST(JPEGBitmapEncode, SameBitmapTwiceGivesTheSameBytes)
{
    auto Bitmap = BitmapOf(PhotoPattern(70, 50, 3));
    // A second save must give the same bytes, so saving leaves the bitmap's pixels unchanged.
    EXPECT_EQ(Save(*Bitmap), Save(*Bitmap));
}

TEST(JPEGBitmapEncode, RoundTripKeepsColoursAndOrientation)
{
    // Rows 0 to 7 are red and rows 8 to 15 are blue; the checks at rows 2 and 15 keep away from
    // the boundary, where chroma subsampling mixes the two colours.
    TPixels P = Solid(24, 16, {255, 0, 0});
    for (int Y = 8; Y < 16; ++Y)
        for (int X = 0; X < 24; ++X) {
            P.At(X, Y)[0] = 0;
            P.At(X, Y)[2] = 255;
        }
    auto Bitmap = BitmapOf(P);
    TMemoryStream Stream;
    Bitmap->SaveToStream(Stream);
    // Rewinding makes the load read the saved data from its first byte.
    Stream.SetPosition(0);
    TJPEGBitmap Back;
    Back.LoadFromStream(Stream);
    ASSERT_EQ(Back.Width(), 24);
    ASSERT_EQ(Back.Height(), 16);
    const QRgb Top = Back.Image().pixel(10, 2);
    EXPECT_GT(qRed(Top), 235);
    EXPECT_LT(qGreen(Top), 20);
    EXPECT_LT(qBlue(Top), 20);
    EXPECT_GT(qBlue(Back.Image().pixel(10, 15)), 235);
    EXPECT_LT(qRed(Back.Image().pixel(10, 15)), 20);

    auto One = BitmapOf(Solid(1, 1, {40, 120, 200}));
    // The same stream and the same Back are reused; the load replaces Back's 24 by 16 picture.
    Stream.Clear();
    One->SaveToStream(Stream);
    Stream.SetPosition(0);
    Back.LoadFromStream(Stream);
    const QRgb Px = Back.Image().pixel(0, 0);
    // A tolerance of 4 allows for compression loss on a single pixel.
    EXPECT_NEAR(qRed(Px), 40, 4);
    EXPECT_NEAR(qGreen(Px), 120, 4);
    EXPECT_NEAR(qBlue(Px), 200, 4);
}

TEST(JPEGBitmapEncode, WritesFromTheStreamsCurrentPosition)
{
    auto Bitmap = BitmapOf(PhotoPattern(20, 20, 3));
    TMemoryStream Stream;
    Stream.Write("head", 4);
    Bitmap->SaveToStream(Stream);
    const QByteArray Bytes(reinterpret_cast<const char*>(Stream.Memory()), qsizetype(Stream.Size()));
    EXPECT_TRUE(Bytes.startsWith("head\xFF\xD8"));
    // The bytes after the prefix match a fresh save, so the prefix has no effect on the encoded
    // data.
    EXPECT_EQ(Bytes.mid(4), Save(*Bitmap));
}

TEST(JPEGBitmapEncode, EmptyBitmapIsRefusedAndNothingIsWritten)
{
    for (auto [W, H] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{0, 5}}) {
        TJPEGBitmap Bitmap;
        Bitmap.SetSize(W, H);
        TMemoryStream Stream;
        EXPECT_THROW(Bitmap.SaveToStream(Stream), EJPEGError);
        // A refusal must come before any byte reaches the stream.
        EXPECT_EQ(Stream.Size(), 0);
    }
}
