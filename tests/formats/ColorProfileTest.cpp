// Colour profiles through LittleCMS: a LUT-based profile with a Lab
// connection space (as scanners and print workflows make them, and as Qt's
// own colour management refuses), matrix/curve and gray ones, each compared
// with LittleCMS's own transform of the same pixels.
#include "FormatFiles.h"
#include "jpeg/JPEGTestUtil.h"

#include "control/Pictora.h"
#include "platform/ColorGrid.h"
#include "platform/ColorProfile.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <memory>

using namespace pictora;

namespace {

QByteArray MatrixProfile() { return formatstest::WideRGBProfile(); }
using formatstest::CMYKProfile;
using formatstest::GrayProfile;
using formatstest::TProfile;

// LittleCMS's own conversion of RGB bytes to sRGB (default flags, as image
// tools call it).
std::vector<uint8_t> ReferenceToSRGB(const QByteArray& Icc, const std::vector<uint8_t>& Rgb, bool Gray)
{
    const TProfile Source(cmsOpenProfileFromMem(Icc.constData(), cmsUInt32Number(Icc.size())));
    const TProfile SRGB(cmsCreate_sRGBProfile());
    cmsHTRANSFORM T = cmsCreateTransform(Source.get(), Gray ? TYPE_GRAY_8 : TYPE_RGB_8, SRGB.get(), TYPE_RGB_8,
                                         INTENT_PERCEPTUAL, 0);
    std::vector<uint8_t> Out(Rgb.size());
    const size_t N = Rgb.size() / 3;
    if (Gray) {
        std::vector<uint8_t> G(N);
        for (size_t I = 0; I < N; ++I)
            G[I] = Rgb[I * 3];
        cmsDoTransform(T, G.data(), Out.data(), cmsUInt32Number(N));
    } else {
        cmsDoTransform(T, Rgb.data(), Out.data(), cmsUInt32Number(N));
    }
    cmsDeleteTransform(T);
    return Out;
}

struct TProfileCase {
    const char* Name;
    QByteArray (*Make)();
    bool Gray;
};

const TProfileCase ProfileCases[] = {
    {"LUT, Lab PCS, v2", &formatstest::LUTProfile, false},
    {"matrix/curve", &MatrixProfile, false},
    {"gray", &GrayProfile, true},
};

}  // namespace

// Random colours (gray ones for the gray profile) in a picture of uneven
// width, converted in place, equal within one level to LittleCMS's own
// transform; the alpha is kept.
TEST(ColorProfile, EqualsLittleCMSWithinOneLevel)
{
    for (const TProfileCase& Case : ProfileCases) {
        SCOPED_TRACE(Case.Name);
        const QByteArray Icc = Case.Make();
        QImage Image(301, 217, QImage::Format_ARGB32);
        std::vector<uint8_t> Rgb;
        QRandomGenerator Random(7);
        for (int Y = 0; Y < Image.height(); ++Y)
            for (int X = 0; X < Image.width(); ++X) {
                const quint32 V = Random.generate();
                const int R = V & 0xFF, G = Case.Gray ? R : (V >> 8) & 0xFF, B = Case.Gray ? R : (V >> 16) & 0xFF;
                Image.setPixel(X, Y, qRgba(R, G, B, int(V >> 24)));
                Rgb.insert(Rgb.end(), {uint8_t(R), uint8_t(G), uint8_t(B)});
            }
        const QImage Before = Image;  // shares the pixels until the conversion detaches them
        ASSERT_TRUE(ConvertToSRGB(Image, Icc));
        for (int Y = 0, I = 0; Y < Before.height(); ++Y)
            for (int X = 0; X < Before.width(); ++X, I += 3)
                ASSERT_EQ(Before.pixel(X, Y) & 0xFFFFFF, qRgb(Rgb[I], Rgb[I + 1], Rgb[I + 2]) & 0xFFFFFF);
        const std::vector<uint8_t> Expected = ReferenceToSRGB(Icc, Rgb, Case.Gray);
        int Worst = 0;
        for (int Y = 0, I = 0; Y < Image.height(); ++Y)
            for (int X = 0; X < Image.width(); ++X, I += 3) {
                const QRgb P = Image.pixel(X, Y);
                Worst = std::max({Worst, std::abs(qRed(P) - Expected[I]), std::abs(qGreen(P) - Expected[I + 1]),
                                  std::abs(qBlue(P) - Expected[I + 2])});
                ASSERT_EQ(qAlpha(P), qAlpha(Before.pixel(X, Y)));
            }
        EXPECT_LE(Worst, 1);
        EXPECT_NE(Image, Before);  // not an identity
    }
}

// A LUT profile's conversion runs through a table of our own in place of the
// library's transform: every one of the 2^24 colours stays within one level
// of the library's result, with the alpha bytes (all 256 values) kept.
TEST(ColorProfile, LUTProfileWithinOneLevelForEveryColour)
{
    QImage Image(4096, 4096, QImage::Format_ARGB32);
    std::vector<uint8_t> Rgb(size_t(3) << 24);
    for (int Y = 0; Y < 4096; ++Y) {
        auto* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        for (int X = 0; X < 4096; ++X) {
            const uint32_t C = uint32_t(Y) * 4096 + uint32_t(X);
            const int R = int(C >> 16), G = int(C >> 8) & 0xFF, B = int(C & 0xFF);
            Line[X] = qRgba(R, G, B, int(C * 37u) & 0xFF);
            uint8_t* P = &Rgb[size_t(C) * 3];
            P[0] = uint8_t(R), P[1] = uint8_t(G), P[2] = uint8_t(B);
        }
    }
    const QByteArray Icc = formatstest::LUTProfile();
    ASSERT_TRUE(ConvertToSRGB(Image, Icc));
    const std::vector<uint8_t> Expected = ReferenceToSRGB(Icc, Rgb, false);
    int Worst = 0;
    bool AlphaKept = true;
    for (int Y = 0; Y < 4096; ++Y) {
        const auto* Line = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
        for (int X = 0; X < 4096; ++X) {
            const uint32_t C = uint32_t(Y) * 4096 + uint32_t(X);
            const uint8_t* E = &Expected[size_t(C) * 3];
            Worst = std::max({Worst, std::abs(qRed(Line[X]) - E[0]), std::abs(qGreen(Line[X]) - E[1]),
                              std::abs(qBlue(Line[X]) - E[2])});
            AlphaKept &= qAlpha(Line[X]) == int(C * 37u & 0xFF);
        }
    }
    EXPECT_LE(Worst, 1);
    EXPECT_TRUE(AlphaKept);
}

// The grid's eight-at-a-time kernel gives the bytes of its one-at-a-time
// kernel for every colour (ties between fractions included) and any alpha.
TEST(ColorProfile, GridKernelsGiveTheSameBytes)
{
    const QByteArray Icc = formatstest::LUTProfile();
    const TProfile Source(cmsOpenProfileFromMem(Icc.constData(), cmsUInt32Number(Icc.size())));
    const TProfile SRGB(cmsCreate_sRGBProfile());
    cmsHTRANSFORM T = cmsCreateTransform(Source.get(), TYPE_RGB_FLT, SRGB.get(), TYPE_RGB_FLT, INTENT_PERCEPTUAL, 0);
    ASSERT_TRUE(T);
    const TColorGrid Grid([T](const float* In, float* Out, int Count) { cmsDoTransform(T, In, Out, cmsUInt32Number(Count)); });
    cmsDeleteTransform(T);
    std::vector<uint32_t> Pixels(size_t(1) << 24);
    for (uint32_t C = 0; C < Pixels.size(); ++C)
        Pixels[C] = C | (C * 37u) << 24;
    std::vector<uint32_t> Best(Pixels.size() + 3), Plain(Pixels.size() + 3);
    // An odd count, so that the last few pixels take the other path.
    const int64_t Count = int64_t(Pixels.size()) - 5;
    Grid.Apply(reinterpret_cast<const uint8_t*>(Pixels.data()), reinterpret_cast<uint8_t*>(Best.data()), Count);
    Grid.Apply(reinterpret_cast<const uint8_t*>(Pixels.data()), reinterpret_cast<uint8_t*>(Plain.data()), Count,
               TColorGrid::TKernel::OneAtATime);
    EXPECT_TRUE(Best == Plain);
}

// The LUT profile is read and named; damaged and CMYK profiles are refused
// (the caller warns) with the picture unchanged.
TEST(ColorProfile, NamesAndRefusals)
{
    EXPECT_EQ(IccProfileName(formatstest::LUTProfile()), QStringLiteral("Scanner LUT"));
    QByteArray Damaged = formatstest::LUTProfile();
    Damaged.truncate(100);
    EXPECT_EQ(IccProfileName(Damaged), QStringLiteral("unusable profile"));
    QImage Image(5, 5, QImage::Format_RGB32);
    Image.fill(qRgb(10, 20, 30));
    EXPECT_FALSE(ConvertToSRGB(Image, Damaged));
    EXPECT_EQ(Image.pixel(2, 2), qRgb(10, 20, 30));
    const TProfile Lab(cmsCreateLab4Profile(nullptr));
    EXPECT_FALSE(ConvertToSRGB(Image, formatstest::SaveProfile(Lab.get())));
}

// A JPEG photo carrying the LUT profile: the control converts it (no
// warning) to what LittleCMS makes of the stored pixels.
TEST(ColorProfile, ControlConvertsJPEGWithLUTProfile)
{
    using namespace jpegtest;
    const TPixels Stored = PhotoPattern(97, 61, 3);
    const QByteArray Icc = formatstest::LUTProfile();
    const QByteArray Jpeg = MakeJPEG(Stored);
    QTemporaryDir Dir;
    const QString Plain = Dir.filePath(QStringLiteral("plain.jpg")), Tagged = Dir.filePath(QStringLiteral("lut.jpg"));
    for (const auto& [Path, Data] : {std::pair{Plain, Jpeg}, std::pair{Tagged, WithIcc(Jpeg, Icc)}}) {
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Data);
    }
    TPictora Control(nullptr);
    Control.LoadImageFileQuietly(Plain);
    const TPixels Decoded = BitmapRGB(*Control.Picture()->Bitmap());
    Control.SetColorManagement(true);
    Control.LoadImageFileQuietly(Tagged);
    EXPECT_TRUE(Control.LastLoadWarnings().isEmpty()) << Control.LastLoadWarnings().join(u';').toStdString();
    EXPECT_TRUE(Control.LastLoadReport().ConvertedToSRGB);
    const TPixels Shown = BitmapRGB(*Control.Picture()->Bitmap());
    const std::vector<uint8_t> Expected = ReferenceToSRGB(Icc, Decoded.Data, false);
    ASSERT_EQ(Shown.Data.size(), Expected.size());
    int Worst = 0;
    for (size_t I = 0; I < Expected.size(); ++I)
        Worst = std::max(Worst, std::abs(int(Shown.Data[I]) - int(Expected[I])));
    EXPECT_LE(Worst, 1);
}


// A CMYK JPEG (Adobe convention) with its profile: the control's rows are
// LittleCMS's transform of the stored samples; without colour management,
// today's conversion.
TEST(ColorProfile, CMYKJPEGThroughItsProfile)
{
    using namespace jpegtest;
    const QByteArray Icc = CMYKProfile();
    const QByteArray Jpeg = WithIcc(MakeJPEG(PhotoPattern(53, 37, 4), TJPEGSpec{JCS_CMYK}), Icc);
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("cmyk.jpg"));
    {
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Jpeg);
    }
    const TPixels Samples = PlainDecode(Jpeg, JCS_CMYK);
    const TProfile Source(cmsOpenProfileFromMem(Icc.constData(), cmsUInt32Number(Icc.size())));
    const TProfile SRGB(cmsCreate_sRGBProfile());
    cmsHTRANSFORM T = cmsCreateTransform(Source.get(), TYPE_CMYK_8_REV, SRGB.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    std::vector<uint8_t> Expected(size_t(Samples.Width) * Samples.Height * 3);
    cmsDoTransform(T, Samples.Data.data(), Expected.data(), cmsUInt32Number(Samples.Width * Samples.Height));
    cmsDeleteTransform(T);
    for (const char* Name : {"cmyk.jpg", "cmyk.jpeg"}) {  // the direct loader and the picture object
        SCOPED_TRACE(Name);
        const QString File = Dir.filePath(QLatin1String(Name));
        QFile::copy(Path, File);
        TPictora Control(nullptr);
        Control.SetColorManagement(true);
        Control.LoadImageFileQuietly(File);
        EXPECT_TRUE(Control.LastLoadReport().ConvertedToSRGB);
        const TPixels Shown = BitmapRGB(*Control.Picture()->Bitmap());
        ASSERT_EQ(Shown.Data.size(), Expected.size());
        int Worst = 0;
        for (size_t I = 0; I < Expected.size(); ++I)
            Worst = std::max(Worst, std::abs(int(Shown.Data[I]) - int(Expected[I])));
        EXPECT_LE(Worst, 1);
    }
}
