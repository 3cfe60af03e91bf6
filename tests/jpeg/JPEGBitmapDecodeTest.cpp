// TJPEGBitmap::LoadFromStream: pixels against djpeg, colour handling, and
// every kind of bad data.

#include "JPEGTestUtil.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGDecoder.h"
#include "platform/Forms.h"

#include <gtest/gtest.h>

using namespace jpegtest;
using namespace pictora;

namespace {

TPixels LoadThroughStream(const QByteArray& Jpeg)
{
    TMemoryStream Stream;
    Fill(Stream, Jpeg);
    TJPEGBitmap Bitmap;
    Bitmap.LoadFromStream(Stream);
    return BitmapRGB(Bitmap);
}

struct TOracleCase {
    const char* Name;
    int Width, Height;
    TJPEGSpec Spec;
};

const TOracleCase OracleCases[] = {
    {"baseline 4:2:0", 64, 48, {}},
    {"odd size 4:2:0", 101, 67, {}},
    {"4:2:2", 45, 13, {JCS_RGB, JCS_UNKNOWN, 2, 1}},
    {"4:4:4", 37, 23, {JCS_RGB, JCS_UNKNOWN, 1, 1}},
    {"progressive", 90, 61, {JCS_RGB, JCS_UNKNOWN, 2, 2, true}},
    {"grayscale", 59, 33, {JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1}},
    {"progressive grayscale", 40, 17, {JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1, true}},
    {"restart markers", 77, 50, {JCS_RGB, JCS_UNKNOWN, 2, 2, false, 1}},
    {"RGB colour space", 45, 33, {JCS_RGB, JCS_RGB, 1, 1}},
    {"one pixel", 1, 1, {}},
    {"one row", 31, 1, {}},
    {"5000 pixels wide", 5000, 20, {}},
};

}  // namespace

TEST(JPEGBitmapDecode, PixelsEqualDjpeg)
{
    for (const TOracleCase& Case : OracleCases) {
        SCOPED_TRACE(Case.Name);
        const int Channels = Case.Spec.InSpace == JCS_GRAYSCALE ? 1 : 3;
        const QByteArray Jpeg = MakeJPEG(PhotoPattern(Case.Width, Case.Height, Channels), Case.Spec);
        const TPixels Expected = GrayToRGB(Djpeg(Jpeg));
        ASSERT_EQ(Expected.Width, Case.Width);
        EXPECT_EQ(FirstDifference(LoadThroughStream(Jpeg), Expected), -1);
    }
}

// Block smoothing shows only on a progressive picture whose later scans are
// missing; the stream decoder always has it on, as djpeg does by default.
TEST(JPEGBitmapDecode, BlockSmoothingIsOn)
{
    const QByteArray Full = MakeJPEG(PhotoPattern(96, 64, 3), {JCS_RGB, JCS_UNKNOWN, 2, 2, true});
    const qsizetype SecondScan = FindMarker(Full, 0xDA, FindMarker(Full, 0xDA) + 2);
    const QByteArray Partial = Full.left(FindMarker(Full, 0xDA, SecondScan + 2)) + QByteArray("\xFF\xD9", 2);
    const TPixels Got = LoadThroughStream(Partial);
    EXPECT_EQ(FirstDifference(Got, Djpeg(Partial)), -1);
    EXPECT_NE(FirstDifference(Got, PlainDecode(Partial, JCS_RGB, 1, false)), -1);
}

TEST(JPEGBitmapDecode, ColoursAndRowsLandInTheirPlaces)
{
    // Top half red, bottom half blue, 4:4:4 so that nothing bleeds across.
    TPixels Source = Solid(16, 16, {255, 0, 0});
    for (int Y = 8; Y < 16; ++Y)
        for (int X = 0; X < 16; ++X) {
            uint8_t* Px = Source.At(X, Y);
            Px[0] = 0, Px[2] = 255;
        }
    TMemoryStream Stream;
    Fill(Stream, MakeJPEG(Source, {JCS_RGB, JCS_UNKNOWN, 1, 1, false, 0, 95}));
    TJPEGBitmap Bitmap;
    Bitmap.LoadFromStream(Stream);
    const QImage& Image = Bitmap.Image();
    EXPECT_GT(qRed(Image.pixel(3, 2)), 240);
    EXPECT_LT(qBlue(Image.pixel(3, 2)), 15);
    EXPECT_GT(qBlue(Image.pixel(3, 13)), 240);
    EXPECT_LT(qRed(Image.pixel(3, 13)), 15);
    EXPECT_EQ(qAlpha(Image.pixel(3, 13)), 255);
}

TEST(JPEGBitmapDecode, GrayscaleHasEqualColourBytes)
{
    const TPixels Pixels = LoadThroughStream(MakeJPEG(PhotoPattern(23, 19, 1), {JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1}));
    for (int Y = 0; Y < Pixels.Height; ++Y)
        for (int X = 0; X < Pixels.Width; ++X) {
            const uint8_t* Px = Pixels.At(X, Y);
            ASSERT_TRUE(Px[0] == Px[1] && Px[1] == Px[2]) << X << "," << Y;
        }
}

TEST(JPEGBitmapDecode, TruncatedScanDataStillGivesThePicture)
{
    const TPixels Source = PhotoPattern(64, 64, 3);
    const QByteArray Full = MakeJPEG(Source);
    const TPixels Whole = LoadThroughStream(Full);
    const TPixels Cut = LoadThroughStream(Full.left(Full.size() * 2 / 3));
    ASSERT_EQ(Cut.Width, 64);
    ASSERT_EQ(Cut.Height, 64);
    // The first block row is complete in both.
    EXPECT_TRUE(std::equal(Whole.Data.begin(), Whole.Data.begin() + 64 * 3 * 8, Cut.Data.begin()));
}

TEST(CMYKConversion, MulDiv255IsExactlyRoundedForEveryPair)
{
    for (unsigned A = 0; A < 256; ++A)
        for (unsigned B = 0; B < 256; ++B)
            ASSERT_EQ(MulDiv255(A, B), uint8_t(std::lround(A * B / 255.0))) << A << "*" << B;
}

// Four-component files: CMYK (stored inverted when an Adobe marker says so,
// as Adobe's programs write them) and YCCK, which the library turns into CMYK.
TEST(JPEGBitmapDecode, FourComponentFilesBecomeRGB)
{
    struct TCase {
        const char* Name;
        J_COLOR_SPACE FileSpace;
        bool Adobe;
    };
    for (TCase Case : {TCase{"CMYK Adobe", JCS_CMYK, true}, TCase{"YCCK Adobe", JCS_YCCK, true},
                       TCase{"CMYK plain", JCS_CMYK, false}}) {
        SCOPED_TRACE(Case.Name);
        // Pure red ink (magenta and yellow) on the left, the pattern elsewhere.
        TPixels Ink = PhotoPattern(48, 32, 4);
        for (int Y = 0; Y < 32; ++Y)
            for (int X = 0; X < 16; ++X) {
                uint8_t* Px = Ink.At(X, Y);
                Px[0] = 0, Px[1] = 255, Px[2] = 255, Px[3] = 0;
            }
        TPixels Stored = Ink;
        if (Case.Adobe)
            for (uint8_t& V : Stored.Data)
                V = uint8_t(255 - V);
        const QByteArray Jpeg = MakeJPEG(Stored, {JCS_CMYK, Case.FileSpace, 1, 1, false, 0, 95, Case.Adobe});
        const TPixels Got = LoadThroughStream(Jpeg);

        // Independently: the library's CMYK samples, then RGB = (1 - ink) * (1 - black).
        const TPixels Cmyk = PlainDecode(Jpeg, JCS_CMYK);
        ASSERT_EQ(Got.Width, 48);
        for (int Y = 0; Y < 32; ++Y)
            for (int X = 0; X < 48; ++X) {
                const uint8_t* S = Cmyk.At(X, Y);
                auto Absent = [&](int C) { return Case.Adobe ? double(S[C]) : 255.0 - S[C]; };
                for (int C = 0; C < 3; ++C)
                    ASSERT_EQ(Got.At(X, Y)[C], uint8_t(std::lround(Absent(C) * Absent(3) / 255.0))) << X << "," << Y;
            }
        const uint8_t* Red = Got.At(5, 10);
        EXPECT_GT(Red[0], 230);
        EXPECT_LT(Red[1], 25);
        EXPECT_LT(Red[2], 25);
    }
}

// Bad data of every kind: a clear EJPEGError, the bitmap as it was, the
// cursor back, nothing leaked (checked by the sanitizer build).
TEST(JPEGBitmapDecode, BadDataRaisesAndLeavesTheBitmapAndCursor)
{
    for (const TBadCase& Case : BadJPEGCases()) {
        SCOPED_TRACE(Case.Name);
        TMemoryStream Stream;
        Fill(Stream, Case.Data);
        TJPEGBitmap Bitmap;
        Bitmap.SetSize(5, 4);
        Bitmap.Canvas()->SetPixel(1, 1, clRed);
        Screen()->SetCursor(crArrow);
        try {
            Bitmap.LoadFromStream(Stream);
            ADD_FAILURE() << "no error";
        } catch (const EJPEGError& E) {
            EXPECT_TRUE(E.Message().startsWith(QLatin1String(Case.MessageStart))) << E.Message().toStdString();
            EXPECT_FALSE(E.Message().isEmpty());
        }
        EXPECT_EQ(Screen()->Cursor(), crArrow);
        EXPECT_EQ(Bitmap.Width(), 5);
        EXPECT_EQ(Bitmap.Height(), 4);
        EXPECT_EQ(Bitmap.Canvas()->Pixels(1, 1), clRed);
        Screen()->SetCursor(crDefault);
    }
}

// The scan limit refuses only what no encoder writes: a file with exactly the
// limit decodes like djpeg decodes it (one more is in the bad cases).
TEST(JPEGBitmapDecode, FileWithTheLimitOfScansDecodes)
{
    const QByteArray Jpeg = WithScans(MakeJPEG(PhotoPattern(40, 24, 3), {JCS_RGB, JCS_UNKNOWN, 2, 2, true}),
                                      pictora::MaxJPEGScans);
    ASSERT_EQ(CountScans(Jpeg), pictora::MaxJPEGScans);
    EXPECT_EQ(FirstDifference(LoadThroughStream(Jpeg), Djpeg(Jpeg)), -1);
}

// The codec shows nothing: the cursor belongs to the control and the programs.
TEST(JPEGBitmapDecode, LeavesTheCursorAlone)
{
    std::vector<TCursor> Seen;
    auto Old = Screen()->SetCursorHook([&](TCursor C) { Seen.push_back(C); });
    TMemoryStream Stream;
    Fill(Stream, MakeJPEG(PhotoPattern(8, 8, 3)));
    TJPEGBitmap Bitmap;
    Bitmap.LoadFromStream(Stream);
    Screen()->SetCursorHook(Old);
    EXPECT_TRUE(Seen.empty());
    EXPECT_EQ(Bitmap.Width(), 8);
}

// Mutated files: whatever the damage, a picture or a clean exception.
TEST(JPEGBitmapDecode, SurvivesDamagedFiles)
{
    const QByteArray Sources[] = {MakeJPEG(PhotoPattern(48, 40, 3)),
                                  MakeJPEG(PhotoPattern(40, 24, 3), {JCS_RGB, JCS_UNKNOWN, 2, 2, true, 1})};
    uint32_t State = 7;
    int Pictures = 0, Errors = 0;
    for (const QByteArray& Source : Sources)
        for (int Round = 0; Round < 300; ++Round) {
            QByteArray Data = Source;
            const int Flips = 1 + Round % 4;
            for (int I = 0; I < Flips; ++I) {
                State = State * 1664525u + 1013904223u;
                const qsizetype At = qsizetype((State >> 8) % uint32_t(Data.size()));
                Data[At] = char(uint8_t(Data[At]) ^ uint8_t(1u << ((State >> 4) % 8)));
            }
            if (Round % 5 == 0)
                Data.truncate(qsizetype((State >> 3) % uint32_t(Data.size())));
            TMemoryStream Stream;
            Fill(Stream, Data);
            TJPEGBitmap Bitmap;
            try {
                Bitmap.LoadFromStream(Stream);
                ++Pictures;
            } catch (const EJPEGError&) {
                ++Errors;
            }
        }
    EXPECT_GT(Pictures, 0);
    EXPECT_GT(Errors, 0);
}
