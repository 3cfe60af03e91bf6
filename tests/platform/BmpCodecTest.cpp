// The BMP reader and writer, on files built byte by byte: every pixel format
// and header kind read to the right colours, and damaged or oversized files
// refused before anything is allocated or changed.
#include "BmpFiles.h"
#include "platform/BmpCodec.h"
#include "platform/Graphics.h"

#include <gtest/gtest.h>

using namespace pictora;

using namespace bmpfiles;

namespace {

QByteArray Bytes(std::initializer_list<int> Values)
{
    QByteArray B;
    for (int V : Values)
        B.append(char(uint8_t(V)));
    return B;
}

std::unique_ptr<TMemoryStream> StreamOf(const QByteArray& Data)
{
    auto S = std::make_unique<TMemoryStream>();
    S->WriteBuffer(Data.constData(), int32_t(Data.size()));
    S->SetPosition(0);
    return S;
}

// Reads Data into a new bitmap and returns its pixels, top row first.
std::vector<std::vector<QRgb>> Load(const QByteArray& Data, TBitmap* Into = nullptr)
{
    TBitmap Local;
    TBitmap& B = Into ? *Into : Local;
    B.LoadFromStream(*StreamOf(Data));
    std::vector<std::vector<QRgb>> Rows(size_t(B.Height()));
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x)
            Rows[size_t(y)].push_back(B.Image().pixel(x, y));
    return Rows;
}

const QRgb R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), Bl = qRgb(0, 0, 255), W = qRgb(255, 255, 255),
           K = qRgb(0, 0, 0), Gray = qRgb(10, 20, 30);

}  // namespace

// One case per header kind and pixel format; each picture is 3 x 2 (or as
// given), written bottom-up unless the height is negative.
TEST(BmpCodec, ReadsEveryFormatToTheRightColours)
{
    using Rows2 = std::vector<std::vector<QRgb>>;
    struct Case {
        const char* Name;
        TSpec Spec;
        QByteArray Pixels;
        Rows2 Want;
        bool HasPalette;
    };
    const QList<QRgb> Pal4 = {K, R, G, Bl};
    TSpec Bits1{3, 2, 1};
    Bits1.Palette = {K, W};
    TSpec Bits4{3, 2, 4};
    Bits4.Palette = Pal4;
    TSpec Bits8{3, 2, 8};
    Bits8.Palette = Pal4;
    TSpec Bits8Used{3, 2, 8};
    Bits8Used.Palette = {K, R, G};
    Bits8Used.ClrUsed = 3;
    TSpec Core8{3, 2, 8, 0, 12};
    Core8.Palette = Pal4;
    TSpec Bits16{2, 1, 16};
    TSpec Bits565{2, 1, 16, 3};
    Bits565.Masks[0] = 0xF800, Bits565.Masks[1] = 0x07E0, Bits565.Masks[2] = 0x001F;
    TSpec Bits24{3, 2, 24};
    TSpec TopDown24{3, -2, 24};
    TSpec Bits32{2, 1, 32};
    TSpec V4Masks32{2, 1, 32, 3, 108};
    V4Masks32.Masks[0] = 0x000000FF, V4Masks32.Masks[1] = 0x0000FF00, V4Masks32.Masks[2] = 0x00FF0000;
    TSpec V5Bits24{3, 2, 24, 0, 124};
    TSpec OS2v2{3, 2, 8, 0, 64};
    OS2v2.Palette = Pal4;
    TSpec Rle8{4, 2, 8, 1};
    Rle8.Palette = Pal4;
    TSpec Rle4{4, 2, 4, 2};
    Rle4.Palette = Pal4;

    const Case Cases[] = {
        {"1 bit", Bits1, Rows({Bytes({0b10100000}), Bytes({0b01000000})}, false), {{W, K, W}, {K, W, K}}, true},
        {"4 bits", Bits4, Rows({Bytes({0x12, 0x30}), Bytes({0x03, 0x20})}, false), {{R, G, Bl}, {K, Bl, G}}, true},
        {"8 bits", Bits8, Rows({Bytes({1, 2, 3}), Bytes({3, 0, 1})}, false), {{R, G, Bl}, {Bl, K, R}}, true},
        // An index past a short table is black.
        {"8 bits, 3 colours used", Bits8Used, Rows({Bytes({1, 2, 3}), Bytes({0, 0, 0})}, false),
         {{R, G, K}, {K, K, K}}, true},
        {"OS/2 2.x header", OS2v2, Rows({Bytes({0, 1, 2}), Bytes({3, 3, 0})}, false), {{K, R, G}, {Bl, Bl, K}}, true},
        {"OS/2 core header", Core8, Rows({Bytes({3, 2, 1}), Bytes({0, 1, 2})}, false), {{Bl, G, R}, {K, R, G}}, true},
        // 5-bit 31 widens to 255, 5-bit 16 to 132 (bits repeated, not shifted).
        {"16 bits 5-5-5", Bits16, Rows({Bytes({0xFF, 0x7F, 0x10, 0x42})}, false),
         {{W, qRgb(132, 132, 132)}}, false},
        {"16 bits 5-6-5 bit fields", Bits565, Rows({Bytes({0xE0, 0x07, 0x1F, 0xF8})}, false),
         {{G, qRgb(255, 0, 255)}}, false},
        {"24 bits", Bits24, Rows({Bytes({0, 0, 255, 0, 255, 0, 255, 0, 0}), Bytes({30, 20, 10, 0, 0, 0, 255, 255, 255})}, false),
         {{R, G, Bl}, {Gray, K, W}}, false},
        {"24 bits top-down", TopDown24,
         Rows({Bytes({0, 0, 255, 0, 255, 0, 255, 0, 0}), Bytes({30, 20, 10, 0, 0, 0, 255, 255, 255})}, true),
         {{R, G, Bl}, {Gray, K, W}}, false},
        {"32 bits", Bits32, Rows({Bytes({30, 20, 10, 0, 0, 0, 255, 77})}, false), {{Gray, R}}, false},
        {"V4 header, 32-bit RGBX masks", V4Masks32, Rows({Bytes({10, 20, 30, 0, 0, 0, 255, 0})}, false),
         {{Gray, Bl}}, false},
        {"V5 header, 24 bits", V5Bits24,
         Rows({Bytes({0, 0, 255, 0, 255, 0, 255, 0, 0}), Bytes({30, 20, 10, 0, 0, 0, 255, 255, 255})}, false),
         {{R, G, Bl}, {Gray, K, W}}, false},
        // Bottom row: run of 1 x 1, absolute 1, 2, 3 (padded to a word); end of
        // line. Top row: delta (1, 0) leaves pixel 0 at index 0, run of 3 x 2;
        // end of bitmap.
        {"RLE8", Rle8, Bytes({1, 1, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 0, 3, 2, 0, 1}),
         {{K, G, G, G}, {R, R, G, Bl}}, true},
        // Bottom row: 4 nibbles alternating 1, 2. Top row: absolute 3 nibbles
        // 3, 1, 2; the pixel left over keeps index 0.
        {"RLE4", Rle4, Bytes({4, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 0, 0, 1}), {{Bl, R, G, K}, {R, G, R, G}}, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TBitmap B;
        const auto Got = Load(Make(C.Spec, C.Pixels), &B);
        EXPECT_EQ(Got, C.Want);
        EXPECT_EQ(B.Image().format(), QImage::Format_RGB32);
        EXPECT_EQ(B.Palette() != nullptr, C.HasPalette);
        if (C.HasPalette)
            EXPECT_EQ(B.Palette()->Entries.mid(0, C.Spec.Palette.size()), C.Spec.Palette);
    }
}

TEST(BmpCodec, WritesA24BitBottomUpFileThatReadsBack)
{
    TBitmap B;
    B.SetWidth(5);
    B.SetHeight(3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            B.ImageForWriting().setPixel(x, y, qRgb(x * 50, y * 100, 7));
    TMemoryStream S;
    B.SaveToStream(S);
    ASSERT_EQ(S.Size(), 54 + 16 * 3);  // rows of 15 bytes padded to 16
    const uint8_t* F = S.Memory();
    EXPECT_EQ(F[0], 'B');
    EXPECT_EQ(F[28], 24);                      // biBitCount
    EXPECT_EQ(F[22], 3);                       // positive height: bottom-up
    EXPECT_EQ(F[54 + 0], 7);                   // first stored pixel: bottom-left, blue first
    EXPECT_EQ(F[54 + 1], 200);
    EXPECT_EQ(F[54 + 15], 0);                  // padding
    S.SetPosition(0);
    TBitmap Back;
    Back.LoadFromStream(S);
    EXPECT_EQ(Back.Image(), B.Image());
}

// Damaged files: a clear error, and the bitmap as it was, without a change
// notification.
TEST(BmpCodec, RefusesDamagedFilesAndKeepsTheBitmap)
{
    const QByteArray Good = Make({3, 2, 24}, QByteArray(24, '\x40'));
    TSpec Rle{4, 2, 8, 1};
    Rle.Palette = {K, R};
    TSpec BadMask{2, 1, 16, 3};
    BadMask.Masks[0] = 0xF0F0, BadMask.Masks[1] = 0x0F00, BadMask.Masks[2] = 0x000F;
    TSpec Deep{2, 2, 8};
    Deep.Palette = {K, R};
    Deep.OffBitsOverride = 20;  // pixel data inside the header
    struct Case {
        const char* Name;
        QByteArray Data;
    };
    TSpec Paletted{2, 2, 8};
    Paletted.Palette = QList<QRgb>(256, R);
    const QByteArray PalettedFile = Make(Paletted, QByteArray(8, '\0'));
    TSpec OS2Huffman{2, 2, 8, 3, 64};
    OS2Huffman.Palette = {K, R};
    QByteArray RleShort = Make(Rle, Bytes({4, 1, 0, 1}));
    RleShort[34] = char(100);  // biSizeImage: 100 bytes of RLE data declared, 4 present
    const Case Cases[] = {
        {"empty", QByteArray()},
        {"colour table cut", PalettedFile.left(54 + 500)},
        {"RLE data shorter than declared", RleShort},
        {"OS/2 2.x Huffman compression", Make(OS2Huffman, QByteArray(8, '\0'))},
        {"not a BMP", QByteArray("GIF89a......................................................")},
        {"header cut", Good.left(30)},
        {"pixel data cut (declared 3 x 2, one row given)", Good.left(Good.size() - 8)},
        {"declared size larger than the data", Make({300, 200, 24}, QByteArray(600, '\0'))},
        {"RLE without end and rows missing", Make(Rle, Bytes({4, 1, 0, 0}))},
        {"RLE absolute run cut", Make(Rle, Bytes({0, 4, 1}))},
        {"unsupported bit count", Make({2, 2, 7}, QByteArray(16, '\0'))},
        {"compression of the wrong depth", Make({2, 2, 24, 1}, QByteArray(16, '\0'))},
        {"embedded PNG", Make({2, 2, 24, 5}, QByteArray(16, '\0'))},
        {"broken colour masks", Make(BadMask, QByteArray(4, '\0'))},
        {"pixel data overlapping the header", Make(Deep, QByteArray(8, '\0'))},
        {"negative width", Make({-3, 2, 24}, QByteArray(24, '\0'))},
        // Top-down with 2^31 rows: no pixels are needed for a width of 0, and
        // the height must not come out negative.
        {"height of -2^31 rows", Make({0, INT32_MIN, 24}, QByteArray())},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TBitmap B;
        B.SetWidth(2);
        B.SetHeight(2);
        B.ImageForWriting().fill(qRgb(1, 2, 3));
        int Changes = 0;
        B.SetOnChange([&](TObject*) { ++Changes; });
        EXPECT_THROW(B.LoadFromStream(*StreamOf(C.Data)), EInvalidGraphic);
        EXPECT_EQ(Changes, 0);
        EXPECT_EQ(B.Width(), 2);
        EXPECT_EQ(B.Image().pixel(1, 1), qRgb(1, 2, 3));
    }
    // The last row's padding may be missing; its pixels may not.
    EXPECT_EQ(Load(Good.left(Good.size() - 3))[0][2], qRgb(0x40, 0x40, 0x40));
}

// A declared size whose 32-bit bitmap exceeds 1 GiB is refused from the
// header alone, before the pixel data is even looked for.
TEST(BmpCodec, RefusesPicturesOverTheSizeLimitBeforeAllocating)
{
    for (auto [Width, Height] : {std::pair(16385, 16384), std::pair(100000, 100000), std::pair(2000000000, 2)}) {
        SCOPED_TRACE(testing::Message() << Width << " x " << Height);
        TBitmap B;
        EXPECT_THROW(B.LoadFromStream(*StreamOf(Make({Width, Height, 24}, QByteArray(64, '\0')))), EOutOfMemory);
        EXPECT_TRUE(B.Empty());
    }
    // Just at the limit the header is accepted and the short data refused.
    TBitmap B;
    EXPECT_THROW(B.LoadFromStream(*StreamOf(Make({16384, 16384, 24}, QByteArray(64, '\0')))), EInvalidGraphic);
}

// Other formats' data under a ".bmp" name is loaded by its content: the
// picture object looks at the content before the name.
TEST(BmpCodec, PngDataNamedBmpLoadsByContent)
{
    QImage Image(4, 4, QImage::Format_RGB32);
    Image.fill(qRgb(9, 99, 199));
    const QString Name = QString::fromLocal8Bit(testing::TempDir().c_str()) + QStringLiteral("/disguised_png.bmp");
    ASSERT_TRUE(Image.save(Name, "png"));
    TPicture P;
    P.LoadFromFile(Name);
    ASSERT_NE(dynamic_cast<TQtImageBitmap*>(P.Graphic()), nullptr);
    EXPECT_EQ(static_cast<TBitmap*>(P.Graphic())->Image().pixel(3, 3), qRgb(9, 99, 199));
    QFile::remove(Name);
}

// A picture of no width, no height or other than one plane is refused; a
// colour table is read by its declared size, and where the pixel offset
// points into the table the pixels are read after it, with a warning.
TEST(BmpCodec, HeaderSizesPlanesAndOverlappingColourTable)
{
    const QByteArray Pixels = Rows({Bytes({1, 2, 3, 4, 5, 6})}, false);
    QByteArray NoPlanes = Make({2, 1, 24}, Pixels), TwoPlanes = NoPlanes;
    NoPlanes[26] = 0;
    TwoPlanes[26] = 2;
    const struct {
        const char* Name;
        QByteArray Data;
        const char* Message;
    } Refused[] = {
        {"width 0", Make({0, 1, 24}, Pixels), "Bitmap image is not valid: its width is 0"},
        {"height 0", Make({2, 0, 24}, Pixels), "Bitmap image is not valid: its height is 0"},
        {"no planes", NoPlanes, "Bitmap image is not valid: it declares 0 planes instead of 1"},
        {"two planes", TwoPlanes, "Bitmap image is not valid: it declares 2 planes instead of 1"},
    };
    for (const auto& C : Refused) {
        TBitmap B;
        try {
            B.LoadFromStream(*StreamOf(C.Data));
            ADD_FAILURE() << C.Name;
        } catch (const EInvalidGraphic& E) {
            EXPECT_EQ(E.Message(), QLatin1String(C.Message)) << C.Name;
        }
    }

    // Four entries declared; the pixel offset is the table's first entry,
    // whose bytes 02 01 would be read as the two pixels' indexes.
    TSpec Spec{2, 1, 8};
    Spec.ClrUsed = 4;
    Spec.Palette = {qRgb(0, 1, 2), G, Bl, W};
    Spec.OffBitsOverride = 14 + 40;
    TBitmap B;
    const auto Got = Load(Make(Spec, Rows({Bytes({3, 1})}, false)), &B);
    ASSERT_EQ(Got.size(), 1u);
    EXPECT_EQ(Got[0], (std::vector<QRgb>{W, G}));
    ASSERT_NE(B.Palette(), nullptr);
    EXPECT_EQ(B.Palette()->Entries, Spec.Palette);
    EXPECT_EQ(TakeBmpWarnings(), QStringList{"the pixel data offset 54 points into the colour table; the pixels are "
                                             "read after the table, from byte 70"});
    EXPECT_TRUE(TakeBmpWarnings().isEmpty());
}
