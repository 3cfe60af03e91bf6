// Lossless turns and mirrors of JPEG files made here: the decoded output
// equals the decoded input turned, for every transform, block size and
// coding; the Exif orientation is applied and reset while the other segments
// stay; sizes that are not whole blocks are refused or trimmed.
#include "jpeg/ExifOrientation.h"
#include "jpeg/JPEGMetadata.h"
#include "jpeg/JPEGTestUtil.h"
#include "jpeg/LosslessTransform.h"
#include "platform/Orientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace jpegtest;

namespace {

// The decoded component samples (Y, Cb, Cr, or gray in all three) held as
// the channels of a 32-bit picture, so that OrientImage can move them. Chroma
// is repeated, not interpolated: interpolation rounds towards one side, so a
// mirrored picture would interpolate one level apart.
QImage Decoded(const QByteArray& Jpeg, int Channels = 3)
{
    const TPixels P = PlainDecode(Jpeg, Channels == 1 ? JCS_GRAYSCALE : JCS_YCbCr, 1, true, false);
    QImage Image(P.Width, P.Height, QImage::Format_RGB32);
    for (int Y = 0; Y < P.Height; ++Y)
        for (int X = 0; X < P.Width; ++X) {
            const uint8_t* S = P.At(X, Y);
            Image.setPixel(X, Y, Channels == 1 ? qRgb(S[0], S[0], S[0]) : qRgb(S[0], S[1], S[2]));
        }
    return Image;
}

// The largest difference of one channel between two pictures of one size.
int LargestDifference(const QImage& A, const QImage& B)
{
    int Largest = 0;
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X) {
            const QRgb P = A.pixel(X, Y), Q = B.pixel(X, Y);
            Largest = std::max({Largest, std::abs(qRed(P) - qRed(Q)), std::abs(qGreen(P) - qGreen(Q)),
                                std::abs(qBlue(P) - qBlue(Q))});
        }
    return Largest;
}

struct TCoding {
    const char* Name;
    TJPEGSpec Spec;
    int Channels;
    QSize Block;
};

const TCoding Codings[] = {
    {"gray", {JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1}, 1, {8, 8}},
    {"4:4:4", {JCS_RGB, JCS_UNKNOWN, 1, 1}, 3, {8, 8}},
    {"4:2:2", {JCS_RGB, JCS_UNKNOWN, 2, 1}, 3, {16, 8}},
    {"4:2:0", {JCS_RGB, JCS_UNKNOWN, 2, 2}, 3, {16, 16}},
    {"4:2:0 progressive", {JCS_RGB, JCS_UNKNOWN, 2, 2, true}, 3, {16, 16}},
};

}  // namespace

// Moving blocks loses nothing: the output's component samples are the
// input's turned. (The decoder's inverse DCT works on columns, then rows,
// rounding in between, so a transposed or mirrored block may decode one
// level apart; encoding again at the input's quality moves samples by far
// more.)
TEST(LosslessTransform, OutputDecodesToTheInputTurned)
{
    for (const TCoding& C : Codings) {
        const QByteArray Input = MakeJPEG(PhotoPattern(64, 48, C.Channels), C.Spec);
        EXPECT_EQ(ReadJPEGBlockGeometry(Input).Block, C.Block) << C.Name;
        const QImage Source = Decoded(Input, C.Channels);
        for (int T = 1; T <= 8; ++T) {
            SCOPED_TRACE(testing::Message() << C.Name << ", transform " << T);
            const QByteArray Output = TransformJPEGUpright(Input, T, TEdgeBlocks::Refuse);
            QImage Expected = Source.copy();
            OrientImage(Expected, T);
            const QImage Result = Decoded(Output, C.Channels);
            ASSERT_EQ(Result.size(), Expected.size());
            EXPECT_LE(LargestDifference(Result, Expected), 1);
            if (T == 1)
                EXPECT_EQ(Result, Expected);
            EXPECT_EQ(TransformJPEGUpright(Input, T, TEdgeBlocks::Refuse), Output) << "the same bytes every time";
        }
    }
}

// The stored orientation is applied first and set to 1; every other segment
// is copied. A portrait (6) turned left is the stored blocks as they were.
TEST(LosslessTransform, AppliesAndResetsTheOrientationAndKeepsTheMetadata)
{
    const QByteArray Plain = MakeJPEG(PhotoPattern(48, 32, 3));
    for (bool Big : {false, true}) {
        QByteArray Input = WithExif(Plain, MakeExif(6, Big));
        Input = WithSegmentAfterSOI(Input, 0xFE, QByteArrayLiteral("a comment"));
        EXPECT_EQ(UprightTransformOf(Input, 8), 1);
        const QByteArray Output = TransformJPEGUpright(Input, 8, TEdgeBlocks::Refuse);
        EXPECT_EQ(Decoded(Output), Decoded(Plain));
        TMemoryStream Stream;
        Fill(Stream, Output);
        const TJPEGMetadata Meta = ReadJPEGMetadata(Stream);
        EXPECT_EQ(Meta.Orientation(), 1);
        EXPECT_EQ(Meta.Exif, WithExifOrientation(MakeExif(6, Big), 1));
        EXPECT_EQ(Meta.Comments, QList<QByteArray>{QByteArrayLiteral("a comment")});
        // Upright and turned right: the portrait turned once more.
        QImage Expected = Decoded(Plain);
        OrientImage(Expected, 3);
        EXPECT_LE(LargestDifference(Decoded(TransformJPEGUpright(Input, 6, TEdgeBlocks::Refuse)), Expected), 1);
    }
}

// A transform that would have to move a partial block is refused with the
// size and the block size, or done with that edge's partial blocks dropped.
TEST(LosslessTransform, PartialBlocksAreRefusedOrTrimmed)
{
    const struct {
        int Width, Height, HSamp, VSamp, Transform;
        bool Perfect;
        const char* Message;
        QSize Trimmed;  // the output's size with --trim
    } Cases[] = {
        {70, 48, 2, 2, 8, false, "the size 70 x 48 is not a multiple of 16", {48, 64}},
        {70, 48, 2, 2, 6, true, "", {48, 70}},
        {70, 48, 2, 2, 5, true, "", {48, 70}},
        {70, 50, 2, 2, 3, false, "the size 70 x 50 is not a multiple of 16", {64, 48}},
        {64, 50, 2, 2, 2, true, "", {64, 50}},
        {64, 50, 2, 2, 4, false, "the size 64 x 50 is not a multiple of 16", {64, 48}},
        {64, 50, 2, 1, 4, false, "the size 64 x 50 is not a multiple of 16 x 8", {64, 48}},
        {64, 52, 1, 1, 7, false, "the size 64 x 52 is not a multiple of 8", {48, 64}},
        {1, 1, 1, 1, 6, false, "the size 1 x 1 is not a multiple of 8", {1, 1}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Width << " x " << C.Height << ", transform " << C.Transform);
        TJPEGSpec Spec;
        Spec.HSamp = C.HSamp;
        Spec.VSamp = C.VSamp;
        const QByteArray Input = MakeJPEG(PhotoPattern(C.Width, C.Height, 3), Spec);
        EXPECT_EQ(IsPerfectTransform(ReadJPEGBlockGeometry(Input), C.Transform), C.Perfect);
        if (C.Perfect) {
            EXPECT_NO_THROW(TransformJPEGUpright(Input, C.Transform, TEdgeBlocks::Refuse));
        } else {
            try {
                TransformJPEGUpright(Input, C.Transform, TEdgeBlocks::Refuse);
                ADD_FAILURE() << "not refused";
            } catch (const EJPEGImperfectTransform& E) {
                EXPECT_EQ(E.Message().toStdString(), C.Message);
            }
        }
        const QByteArray Trimmed = TransformJPEGUpright(Input, C.Transform, TEdgeBlocks::Trim);
        EXPECT_EQ(ReadJPEGBlockGeometry(Trimmed).Size, C.Trimmed);
    }
}

TEST(LosslessTransform, DataThatIsNoJPEGIsRefused)
{
    for (const QByteArray& Bad : {QByteArray(), QByteArrayLiteral("BM not a picture"),
                                  MakeJPEG(PhotoPattern(32, 32, 3)).left(100)}) {
        EXPECT_THROW(TransformJPEGUpright(Bad, 6, TEdgeBlocks::Refuse), EJPEGError);
    }
}
