// The metadata readers and writer: the Exif orientation in both byte orders
// and in broken blocks, ICC chunks in any order and broken sets, metadata
// carried into a written JPEG, the load report's warnings, plain error words,
// and the fitting scale of giant files.
#include "JPEGTestUtil.h"

#include "jpeg/ExifOrientation.h"
#include "jpeg/IccProfile.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGFit.h"
#include "jpeg/JPEGHeader.h"
#include "jpeg/JPEGLoadOptions.h"
#include "jpeg/JPEGMetadata.h"
#include "jpeg/JPEGWriter.h"

#include <QColorSpace>
#include <QFile>
#include <QTemporaryDir>

using namespace jpegtest;

namespace {

int Orientation(const QByteArray& Exif) { return ExifOrientation(Exif); }

TJPEGMetadata MetadataOf(const QByteArray& Jpeg)
{
    TMemoryStream S;
    Fill(S, Jpeg);
    return ReadJPEGMetadata(S);
}

}  // namespace

TEST(ExifOrientation, ReadsBothByteOrdersAndRefusesBrokenBlocks)
{
    for (bool Big : {false, true})
        for (int O = 1; O <= 8; ++O)
            EXPECT_EQ(Orientation(MakeExif(O, Big)), O) << Big << " " << O;

    const QByteArray Good = MakeExif(6, false);
    QByteArray HugeOffset = Good;
    HugeOffset[10] = char(0xFF), HugeOffset[11] = char(0xFF), HugeOffset[12] = char(0xFF), HugeOffset[13] = char(0x7F);
    QByteArray HugeCount = Good;  // 65535 entries announced, two present
    HugeCount[14] = char(0xFF), HugeCount[15] = char(0xFF);
    QByteArray SelfPointing = Good;  // the directory offset points at the header itself
    SelfPointing[10] = 0;
    QByteArray WrongType = Good;  // orientation as a LONG
    WrongType[14 + 2 + 12 + 2] = 4;
    QByteArray WrongOrder = Good;
    WrongOrder[6] = 'X';
    const struct {
        const char* Name;
        QByteArray Data;
    } Broken[] = {
        {"empty", QByteArray()},
        {"signature only", Good.left(6)},
        {"no Exif signature", QByteArray("Exxf\0\0", 6) + Good.mid(6)},
        {"truncated header", Good.left(10)},
        {"truncated directory", Good.left(14 + 2 + 12 + 6)},
        {"directory offset beyond the block", HugeOffset},
        {"directory at the header", SelfPointing},
        {"orientation of the wrong type", WrongType},
        {"unknown byte order", WrongOrder},
        {"orientation 0", MakeExif(0, true)},
        {"orientation 9", MakeExif(9, false)},
    };
    for (const auto& B : Broken)
        EXPECT_EQ(Orientation(B.Data), 0) << B.Name;
    // More entries announced than the block holds: those inside still count,
    // and reading stops at its end.
    EXPECT_EQ(Orientation(HugeCount), 6);
    EXPECT_EQ(Orientation(HugeCount.left(HugeCount.size() - 10)), 0);

    // Rewriting patches the value in a copy and touches nothing else.
    for (bool Big : {false, true}) {
        const QByteArray Six = MakeExif(6, Big);
        EXPECT_EQ(WithExifOrientation(Six, 1), MakeExif(1, Big));
        EXPECT_EQ(Six, MakeExif(6, Big));
    }
    EXPECT_EQ(WithExifOrientation(HugeOffset, 1), HugeOffset);
}

TEST(IccProfile, AssemblesChunksInAnyOrderAndRefusesBrokenSets)
{
    const QByteArray Profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    ASSERT_FALSE(Profile.isEmpty());
    const QByteArray Jpeg = MakeJPEG(PhotoPattern(9, 7, 3));
    EXPECT_EQ(MetadataOf(WithIcc(Jpeg, Profile)).IccProfile, Profile);
    EXPECT_EQ(MetadataOf(WithIcc(Jpeg, Profile, 100)).IccProfile, Profile);
    const int Chunks = int((Profile.size() + 99) / 100);
    std::vector<int> Reversed;
    for (int I = Chunks; I >= 1; --I)
        Reversed.push_back(I);
    EXPECT_EQ(MetadataOf(WithIcc(Jpeg, Profile, 100, Reversed)).IccProfile, Profile);

    auto Chunk = [](int Seq, int Count, const char* Data) {
        QByteArray P("ICC_PROFILE\0", 12);
        return P.append(char(Seq)).append(char(Count)).append(Data);
    };
    const struct {
        const char* Name;
        std::vector<QByteArray> Payloads;
        QByteArray Expected;
    } Sets[] = {
        {"two in order", {Chunk(1, 2, "ab"), Chunk(2, 2, "cd")}, "abcd"},
        {"two reversed", {Chunk(2, 2, "cd"), Chunk(1, 2, "ab")}, "abcd"},
        {"one missing", {Chunk(1, 3, "ab"), Chunk(3, 3, "cd")}, ""},
        {"repeated", {Chunk(1, 2, "ab"), Chunk(1, 2, "ab")}, ""},
        {"counts differ", {Chunk(1, 2, "ab"), Chunk(2, 3, "cd")}, ""},
        {"number 0", {Chunk(0, 1, "ab")}, ""},
        {"number above count", {Chunk(2, 1, "ab")}, ""},
        {"count 0", {Chunk(0, 0, "ab")}, ""},
        {"header cut", {QByteArray("ICC_PROFILE\0\1", 13)}, ""},
    };
    for (const auto& S : Sets) {
        TIccAssembler A;
        for (const QByteArray& P : S.Payloads)
            A.Add(reinterpret_cast<const uint8_t*>(P.constData()), size_t(P.size()));
        EXPECT_EQ(A.Profile(), S.Expected) << S.Name;
    }
}

// Quality 85 without metadata is the bitmap's own encoder, byte for byte;
// metadata is written after the JFIF marker and read back unchanged, with the
// orientation reset and the profile dropped where the load changed the pixels.
TEST(JPEGWriter, KeepsAndResetsMetadata)
{
    TJPEGBitmap Bitmap;
    TMemoryStream In;
    Fill(In, MakeJPEG(PhotoPattern(21, 13, 3)));
    Bitmap.LoadFromStream(In);
    TMemoryStream Plain, Ours;
    Bitmap.SaveToStream(Plain);
    WriteJPEG(Ours, Bitmap.Image());
    ASSERT_EQ(Ours.Size(), Plain.Size());
    EXPECT_EQ(std::memcmp(Ours.Memory(), Plain.Memory(), size_t(Plain.Size())), 0);

    TJPEGMetadata Meta;
    Meta.Exif = MakeExif(6, true);
    Meta.Xmp = XmpPayloadOf("<x:xmpmeta/>");
    Meta.Comments = {"first comment", "second"};
    Meta.IccProfile = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    Meta.IccProfile += QByteArray(70000, 'p');  // needs two chunks
    const struct {
        bool Oriented, Converted;
    } Loads[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& L : Loads) {
        SCOPED_TRACE(testing::Message() << L.Oriented << L.Converted);
        TJPEGLoadReport Report;
        Report.Oriented = L.Oriented;
        Report.ConvertedToSRGB = L.Converted;
        TMemoryStream Out;
        WriteJPEG(Out, Bitmap.Image(), 90, OutputMetadata(Meta, Report));
        Out.SetPosition(0);
        const TJPEGMetadata Back = ReadJPEGMetadata(Out);
        EXPECT_EQ(Back.Orientation(), L.Oriented ? 1 : 6);
        EXPECT_EQ(Back.Exif, L.Oriented ? WithExifOrientation(Meta.Exif, 1) : Meta.Exif);
        EXPECT_EQ(Back.Xmp, Meta.Xmp);
        EXPECT_EQ(Back.Comments, Meta.Comments);
        EXPECT_EQ(Back.IccProfile, L.Converted ? QByteArray() : Meta.IccProfile);
    }
    // The files written are colour files: a gray or CMYK profile kept from
    // the input would describe data they do not hold.
    for (const char* Space : {"GRAY", "CMYK"}) {
        TJPEGMetadata Other = Meta;
        Other.IccProfile.replace(16, 4, Space);
        EXPECT_TRUE(OutputMetadata(Other, {}).IccProfile.isEmpty()) << Space;
        EXPECT_EQ(OutputMetadata(Other, {}).Exif, Meta.Exif);
    }
}

// Warnings reach the load's report in plain words, each once.
TEST(JPEGWarnings, PlainWordsEachOnce)
{
    const QByteArray Good = MakeJPEG(PhotoPattern(64, 48, 3));
    QByteArray Extraneous = Good;
    Extraneous.insert(Extraneous.size() - 2, QByteArray("\x12\x34\x56", 3));
    const struct {
        const char* Name;
        QByteArray Data;
        QStringList Expected;
    } Cases[] = {
        {"clean", Good, {}},
        {"ends early", Good.left(Good.size() / 2), {"the file ends early; the missing part is gray"}},
        {"extraneous bytes", Extraneous, {"the data is damaged in places (extraneous bytes before a marker)"}},
    };
    for (const auto& C : Cases) {
        TJPEGLoadReport Report;
        TJPEGBitmap B;
        B.SetLoadOptions({}, &Report);
        TMemoryStream S;
        Fill(S, C.Data);
        B.LoadFromStream(S);
        EXPECT_EQ(Report.Warnings, C.Expected) << C.Name;
    }
}

TEST(JPEGErrors, PlainWords)
{
    QByteArray TwelveBit = MakeJPEG(PhotoPattern(16, 16, 3));
    TwelveBit[FindMarker(TwelveBit, 0xC0) + 4] = 12;
    QByteArray Bmp("BM", 2);
    Bmp += QByteArray(60, '\0');
    const struct {
        const char* Name;
        QByteArray Data;
        QString Message;
    } Cases[] = {
        {"12-bit", TwelveBit, "12-bit JPEG files are not supported"},
        {"BMP data", Bmp, "Not a JPEG file; it looks like a BMP picture"},
        {"text", QByteArray("hello"), "Not a JPEG file: starts with 0x68 0x65"},
    };
    for (const auto& C : Cases) {
        TJPEGBitmap B;
        TMemoryStream S;
        Fill(S, C.Data);
        try {
            B.LoadFromStream(S);
            ADD_FAILURE() << C.Name;
        } catch (const EJPEGError& E) {
            EXPECT_EQ(E.Message(), C.Message) << C.Name;
        }
    }
}

TEST(JPEGFit, LargestReducedScaleThatFits)
{
    const struct {
        uint64_t Width, Height;
        int Denominator;
    } Cases[] = {
        {16384, 16384, 1}, {16385, 16384, 2}, {32768, 32768, 2}, {32769, 32768, 4},
        {65500, 65500, 4}, {100000, 100000, 8}, {400000, 400000, 0}, {0, 10, 0},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(FittingScaleDenominator(C.Width, C.Height), C.Denominator) << C.Width << " x " << C.Height;
    // From a header: 65500 x 65500 declared.
    TMemoryStream S;
    Fill(S, WithHugeDeclaredSize(MakeJPEG(PhotoPattern(16, 16, 3))));
    EXPECT_EQ(FittingScaleDenominator(S), 4);
    EXPECT_EQ(ScaleDenominator(ScaleRatioForDenominator(4)), 4);
}

// A header of many segments: the metadata the loads need is found among
// them, the comments are kept up to their bound and counted beyond it, and
// repeated Exif, XMP and foreign APP2 blocks do not displace the first ones.
TEST(HeaderSegments, ManySegmentsKeepTheNeededMetadata)
{
    const QByteArray Plain = MakeJPEG(PhotoPattern(24, 16, 3));
    const QByteArray Profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    const QByteArray Xmp = XmpPayloadOf("<x:xmpmeta/>");
    // Inserted after SOI one by one, so the file reads them in reverse.
    QByteArray Jpeg = WithIcc(Plain, Profile, 200);
    const int Comments = 20000;
    QByteArray Many;
    for (int I = 0; I < Comments; ++I) {
        const QByteArray Text = QByteArray::number(I);
        Many.append("\xFF\xFE", 2).append(char(0)).append(char(Text.size() + 2)).append(Text);
        if (I % 1000 == 0) {
            // Later Exif and XMP blocks and foreign APP2 segments are not the metadata.
            const QByteArray LaterExif = MakeExif(3, false);
            Many.append("\xFF\xE1", 2).append(char(LaterExif.size() + 2 >> 8)).append(char(LaterExif.size() + 2));
            Many.append(LaterExif);
            Many.append("\xFF\xE2\x00\x06MPF\0", 8);
        }
    }
    Jpeg = Jpeg.left(2) + Many + Jpeg.mid(2);
    Jpeg = WithSegmentAfterSOI(Jpeg, 0xE1, Xmp);
    Jpeg = WithExif(Jpeg, MakeExif(6, true));

    QTemporaryDir Dir;
    const QString Path = Dir.filePath("many.jpg");
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Jpeg);
    F.close();

    const TJPEGHeader H = ReadJPEGHeader(Path);
    EXPECT_EQ(H.CommentCount, Comments);
    ASSERT_EQ(H.Metadata.Comments.size(), MaxKeptComments);
    EXPECT_EQ(H.Metadata.Comments.front(), "0");
    EXPECT_EQ(H.Metadata.Comments.back(), QByteArray::number(MaxKeptComments - 1));
    EXPECT_EQ(H.Metadata.Orientation(), 6);
    EXPECT_EQ(H.Metadata.Xmp, Xmp);
    EXPECT_EQ(H.Metadata.IccProfile, Profile);

    // A load turns the picture by the first Exif block and finds the profile.
    TJPEGLoadReport Report;
    TJPEGBitmap B;
    B.SetLoadOptions({true, false}, &Report);
    TMemoryStream S;
    Fill(S, Jpeg);
    B.LoadFromStream(S);
    EXPECT_EQ(B.Width(), 16);
    EXPECT_EQ(B.Height(), 24);
    EXPECT_EQ(Report.StoredOrientation, 6);
    EXPECT_TRUE(Report.Oriented);
    EXPECT_FALSE(Report.ProfileName.isEmpty());
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join("; ").toStdString();
}
