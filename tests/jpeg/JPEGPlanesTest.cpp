// The encoder's planes made ahead of it give the bytes of rows given to it:
// the colour conversion, the halved chroma and the padding at the right and
// bottom edges are the library's own, whatever the size and the layout.
#include "jpeg/JPEGError.h"
#include "jpeg/JPEGPlanes.h"
#include "jpeg/JPEGWriter.h"
#include "support/PicturePatterns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace pictora;

namespace {

// Encodes Image through the planes, in bands of BandRows rows of Layout.
QByteArray EncodeByPlanes(const QImage& Image, TJPEGRowLayout Layout, int BandRows, int Quality)
{
    const int W = Image.width(), H = Image.height();
    const int PixelBytes = Layout == TJPEGRowLayout::BGRX ? 4 : 3;
    const QImage Rows = Image.convertToFormat(Layout == TJPEGRowLayout::BGRX ? QImage::Format_RGB32
                                                                              : QImage::Format_BGR888);
    TJPEGPlaneMaker Maker(W, Layout);
    const std::ptrdiff_t Stride = std::ptrdiff_t(Maker.Layout().PaddedWidth) * PixelBytes;
    std::vector<uint8_t> Band(size_t(Stride) * BandRows);
    std::vector<uint8_t> Planes(Maker.Layout().Bytes(BandRows));
    TMemoryStream Out;
    TJPEGRowWriter Writer(Out, W, H, Layout, Quality, {}, true);
    for (int Top = 0; Top < H; Top += BandRows) {
        const int Count = std::min(BandRows, H - Top);
        for (int J = 0; J < Count; ++J)
            std::memcpy(Band.data() + J * Stride, Rows.constScanLine(Top + J), size_t(W) * PixelBytes);
        Maker.Make(Band.data(), Stride, Count, BandRows, Planes.data());
        Writer.WritePlanes(Planes.data(), Count, BandRows);
    }
    Writer.Finish();
    return QByteArray(reinterpret_cast<const char*>(Out.Memory()), qsizetype(Out.Size()));
}

QByteArray EncodeByRows(const QImage& Image, int Quality)
{
    TMemoryStream Out;
    WriteJPEG(Out, Image, Quality);
    return QByteArray(reinterpret_cast<const char*>(Out.Memory()), qsizetype(Out.Size()));
}

}  // namespace

TEST(JPEGPlanes, GiveTheBytesOfRowsGivenToTheEncoder)
{
    // Widths on both sides of 8 and 16 (the chroma's padding), heights odd
    // and even, within one band and over several with a short last one.
    const struct {
        int Width, Height, BandRows;
    } Sizes[] = {{1, 1, 16},   {2, 3, 16},   {15, 17, 16}, {16, 16, 16}, {17, 33, 32},
                 {31, 2, 32},  {33, 31, 16}, {47, 49, 32}, {100, 64, 32}, {129, 95, 48}};
    for (const auto& S : Sizes)
        for (const TJPEGRowLayout Layout : {TJPEGRowLayout::BGR, TJPEGRowLayout::BGRX})
            for (const int Quality : {85, 100}) {
                SCOPED_TRACE(testing::Message() << S.Width << " x " << S.Height << ", layout "
                                                << int(Layout) << ", quality " << Quality);
                // Noise, so that every padded pixel and every rounding shows.
                const QImage Image = testsupport::NoisyPicture(
                    S.Width, S.Height, [](int, int, uint32_t R) { return qRgb(R >> 24, R >> 16, R >> 8); });
                EXPECT_TRUE(EncodeByPlanes(Image, Layout, S.BandRows, Quality) == EncodeByRows(Image, Quality));
            }
}

TEST(JPEGPlanes, BandsOffTheEncodersRowsAreRefused)
{
    TJPEGPlaneMaker Maker(20, TJPEGRowLayout::BGRX);
    std::vector<uint8_t> Band(size_t(Maker.Layout().PaddedWidth) * 4 * 32);
    std::vector<uint8_t> Planes(Maker.Layout().Bytes(32));
    Maker.Make(Band.data(), Maker.Layout().PaddedWidth * 4, 32, 32, Planes.data());
    TMemoryStream Out;
    TJPEGRowWriter Writer(Out, 20, 40, TJPEGRowLayout::BGRX, 85, {}, true);
    // 8 rows are not a whole number of the encoder's 16, and the picture
    // goes on after them.
    EXPECT_THROW(Writer.WritePlanes(Planes.data(), 8, 32), EJPEGError);
    EXPECT_THROW(Writer.WritePlanes(Planes.data(), 33, 32), EJPEGError);
    EXPECT_THROW(Maker.Make(Band.data(), Maker.Layout().PaddedWidth * 4, 33, 32, Planes.data()), EJPEGError);
    // The same 8 rows as the picture's last ones are taken.
    Writer.WritePlanes(Planes.data(), 32, 32);
    Writer.WritePlanes(Planes.data(), 8, 32);
    Writer.Finish();
}

TEST(JPEGPlanes, CoefficientsOverTheMemoryLimitAreRefusedAtTheStart)
{
    // 30000 x 30000 at 4:2:0 would keep 2.7 GB of coefficients: refused
    // before any of it is mapped, in the library's words, with both inputs.
    for (const bool Planes : {false, true}) {
        TMemoryStream Out;
        try {
            TJPEGRowWriter Writer(Out, 30000, 30000, TJPEGRowLayout::BGRX, 85, {}, Planes);
            ADD_FAILURE() << "accepted";
        } catch (const EJPEGError& E) {
            EXPECT_TRUE(E.Message().contains(QStringLiteral("Backing store"))) << E.Message().toStdString();
        }
    }
}
