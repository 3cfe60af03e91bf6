// Photos through the real program: pictures turned upright and converted to
// sRGB as they load, the input's metadata in JPEG, PNG and WebP outputs, the load's
// warnings with the file's name, files named as another format, and the
// end-of-batch summary.
#include "CliTestUtil.h"
#include "jpeg/JPEGTestUtil.h"

#include "jpeg/ExifOrientation.h"
#include "jpeg/JPEGMetadata.h"
#include "platform/Orientation.h"

#include <QColorSpace>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace pictora;
using namespace clitest;

namespace {

class CliPhoto : public TCliTest {
protected:
    // The pixels as stored in File: the control's load without orientation
    // or colour management.
    QImage StoredPixels(const QString& File)
    {
        TPictora Control(nullptr);
        Control.LoadImageFile(File);
        return Control.Picture()->Bitmap()->Image();
    }
    TRun Run(const QStringList& Args) { return RunPictora(Args, Dir.path()); }
};

// A packet without size or orientation fields goes out as it came in.
const QByteArray Xmp = XmpPayloadOf("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"kept\"/>");

// A portrait as phones write it: stored sideways with Exif orientation 6,
// an XMP packet and a comment.
QByteArray Portrait(const QImage& Stored)
{
    const QByteArray Plain = MakeJPEG(Stored, {false, false, {"a comment"}});
    return jpegtest::WithExif(jpegtest::WithSegmentAfterSOI(Plain, 0xE1, Xmp), jpegtest::MakeExif(6, true));
}

TEST_F(CliPhoto, PortraitComesOutUprightWithItsMetadata)
{
    WriteFile(Path("portrait.jpg"), Portrait(PatternImage(37, 23)));
    const QImage Stored = StoredPixels(Path("portrait.jpg"));
    QImage Upright = Stored;
    OrientImage(Upright, 6);
    ASSERT_EQ(Upright.size(), QSize(23, 37));

    // The pixels: upright by default, as stored with --no-auto-orient.
    ASSERT_EQ(Run({"convert", "portrait.jpg", "-o", "up.bmp"}).Status, 0);
    EXPECT_EQ(ReadFile(Path("up.bmp")), EncodeBMP(*BitmapOf(Upright)));
    ASSERT_EQ(Run({"convert", "--no-auto-orient", "portrait.jpg", "-o", "side.bmp"}).Status, 0);
    EXPECT_EQ(ReadFile(Path("side.bmp")), EncodeBMP(*BitmapOf(Stored)));

    // The metadata of JPEG outputs: orientation 1 for turned pixels and the
    // other Exif bytes, the XMP packet and the comment as they were;
    // --strip writes none, and the bytes are then those of a plain input.
    const struct {
        QStringList Extra;
        QString Output;
        int Orientation;  // 0: no metadata at all
        QSize Size;       // as stored in the output
    } Cases[] = {
        {{}, "up.jpg", 1, {23, 37}},
        {{"--no-auto-orient"}, "side.jpg", 6, {37, 23}},
        {{"--strip"}, "stripped.jpg", 0, {23, 37}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Output.toStdString());
        const TRun R = Run(QStringList{"convert", "portrait.jpg", "-o", C.Output} + C.Extra);
        ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
        const TJPEGMetadata Meta = ReadJPEGMetadataFile(Path(C.Output));
        EXPECT_EQ(StoredPixels(Path(C.Output)).size(), C.Size);
        if (C.Orientation == 0) {
            EXPECT_TRUE(Meta.Empty());
            EXPECT_EQ(ReadFile(Path(C.Output)), EncodeJPEG(*BitmapOf(Upright)));
            continue;
        }
        // The input's block with the output's pixel size added.
        EXPECT_EQ(ExifOrientation(Meta.Exif), C.Orientation);
        EXPECT_TRUE(Meta.Exif.startsWith(QByteArray("Exif\0\0MM", 8)));
        EXPECT_EQ(Meta.Xmp, Xmp);
        EXPECT_EQ(Meta.Comments, QList<QByteArray>{"a comment"});
        EXPECT_TRUE(Meta.IccProfile.isEmpty());
    }
    // The metadata does not change the picture data.
    EXPECT_EQ(StoredPixels(Path("up.jpg")), StoredPixels(Path("stripped.jpg")));

    // Other formats carry it as well (Exiv2 writes PNG's Exif as a "Raw
    // profile type exif" text chunk, WebP's as an EXIF chunk; the blocks
    // themselves are checked by the formats tests), and --strip drops it.
    for (const auto& [Format, Mark] : {std::pair{"png", "Raw profile type exif"}, std::pair{"webp", "EXIF"}}) {
        SCOPED_TRACE(Format);
        const QString Kept = QStringLiteral("up.") + QLatin1String(Format);
        const QString Stripped = QStringLiteral("stripped.") + QLatin1String(Format);
        ASSERT_EQ(Run({"convert", "portrait.jpg", "-o", Kept}).Status, 0);
        ASSERT_EQ(Run({"convert", "--strip", "portrait.jpg", "-o", Stripped}).Status, 0);
        EXPECT_TRUE(ReadFile(Path(Kept)).contains(Mark));
        EXPECT_TRUE(ReadFile(Path(Kept)).contains("xmptk=\"kept\""));
        EXPECT_FALSE(ReadFile(Path(Stripped)).contains(Mark));
        EXPECT_EQ(StoredPixels(Path(Kept)), StoredPixels(Path(Stripped)));
    }

    // The same on threads, at another quality, through the picture
    // object (".jpeg") and after an effect.
    QFile::copy(Path("portrait.jpg"), Path("copy.jpeg"));
    const TRun R = Run({"effect", "invert", "-j", "2", "--quality", "70", "portrait.jpg", "copy.jpeg", "-d", "out"});
    ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
    for (const char* Name : {"out/portrait.jpg", "out/copy.jpeg"}) {
        SCOPED_TRACE(Name);
        const TJPEGMetadata Meta = ReadJPEGMetadataFile(Path(Name));
        EXPECT_EQ(ExifOrientation(Meta.Exif), 1);
        EXPECT_EQ(Meta.Xmp, Xmp);
        EXPECT_EQ(Meta.Comments, QList<QByteArray>{"a comment"});
        EXPECT_EQ(StoredPixels(Path(Name)).size(), QSize(23, 37));
    }
}

// An embedded profile: converted to sRGB and then dropped from the output, or
// kept with the stored colours under --no-color-management. A profile that
// is not an RGB one never goes into the colour files written.
TEST_F(CliPhoto, ColourProfileConvertedAndDroppedOrKept)
{
    QImage Solid(24, 16, QImage::Format_RGB32);
    Solid.fill(qRgb(200, 60, 30));
    const QByteArray Plain = MakeJPEG(Solid, {});
    const QColorSpace Swapped = jpegtest::RedGreenSwappedSpace();
    ASSERT_TRUE(Swapped.isValid());
    QByteArray Gray = QColorSpace(QColorSpace::SRgb).iccProfile();
    Gray.replace(16, 4, "GRAY");
    WriteFile(Path("swapped.jpg"), jpegtest::WithIcc(Plain, Swapped.iccProfile()));
    WriteFile(Path("gray.jpg"), jpegtest::WithIcc(Plain, Gray));
    const QRgb In = StoredPixels(Path("swapped.jpg")).pixel(5, 5);
    const struct {
        const char* Input;
        QStringList Extra;
        bool Converted;
        bool ProfileKept;
    } Cases[] = {
        {"swapped.jpg", {}, true, false},
        {"swapped.jpg", {"--no-color-management"}, false, true},
        {"gray.jpg", {}, false, false},
        {"gray.jpg", {"--no-color-management"}, false, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Input + (" " + C.Extra.join(' ')).toStdString());
        const TRun R = Run(QStringList{"convert", C.Input, "-o", "out.jpg", "-q"} + C.Extra);
        ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
        const QByteArray Profile = ReadJPEGMetadataFile(Path("out.jpg")).IccProfile;
        EXPECT_EQ(Profile, C.ProfileKept ? Swapped.iccProfile() : QByteArray());
        const QRgb Out = StoredPixels(Path("out.jpg")).pixel(5, 5);
        // Red and green swapped back by the conversion; as stored without it.
        EXPECT_NEAR(qRed(Out), C.Converted ? qGreen(In) : qRed(In), 3);
        EXPECT_NEAR(qGreen(Out), C.Converted ? qRed(In) : qGreen(In), 3);
    }
}

// Warnings of damaged files that still load: once per file, with its name,
// in input order with workers too, and in the report.
TEST_F(CliPhoto, WarningsNameTheirFileInInputOrder)
{
    const QByteArray Good = MakeJPEG(PatternImage(64, 48), {});
    // Bytes between two segments, which the decoder skips.
    QByteArray Extraneous = Good;
    Extraneous.insert(Extraneous.indexOf("\xFF\xDA"), QByteArray("\x12\x34\x56", 3));
    WriteFile(Path("cut.jpg"), Good.left(Good.size() * 2 / 3));
    MakeInput("good.bmp");
    WriteFile(Path("extra.jpeg"), Extraneous);
    WriteFile(Path("bad.jpg"), "not a picture");
    WriteFile(Path("cut2.jpg"), Good.left(Good.size() / 2));
    const QStringList Inputs{"cut.jpg", "good.bmp", "extra.jpeg", "bad.jpg", "cut2.jpg"};
    const QString Expected =
        "pictora: cut.jpg: warning: the file ends early; the missing part is gray\n"
        "pictora: extra.jpeg: warning: the data is damaged in places (extraneous bytes before a marker)\n"
        "pictora: bad.jpg: Not a JPEG file: starts with 0x6e 0x6f\n"
        "pictora: cut2.jpg: warning: the file ends early; the missing part is gray\n";
    for (const char* Jobs : {"1", "2"}) {
        SCOPED_TRACE(Jobs);
        const QString Report = QStringLiteral("r%1.jsonl").arg(Jobs);
        const TRun R = Run(QStringList{"convert", "-q", "-j", Jobs, "-d", QStringLiteral("out%1").arg(Jobs),
                                       "--format", "bmp", "--report", Report} +
                           Inputs);
        EXPECT_EQ(R.Status, 1);
        EXPECT_EQ(R.Err.toStdString(), Expected.toStdString());
        const QList<QByteArray> Lines = ReadFile(Path(Report)).split('\n');
        ASSERT_GE(Lines.size(), 5);
        const QJsonArray Cut = QJsonDocument::fromJson(Lines[0]).object()["warnings"].toArray();
        EXPECT_EQ(Cut, QJsonArray{"the file ends early; the missing part is gray"});
        EXPECT_EQ(QJsonDocument::fromJson(Lines[1]).object()["warnings"].toArray(), QJsonArray());
    }
    // The histogram warns the same way (and ends without a summary).
    const TRun H = Run({"histogram", "brightness", "cut.jpg"});
    EXPECT_EQ(H.Status, 0);
    EXPECT_EQ(H.Err, "pictora: cut.jpg: warning: the file ends early; the missing part is gray\n");
}

TEST_F(CliPhoto, InfoShowsOrientationAndProfile)
{
    const QByteArray Plain = MakeJPEG(PatternImage(30, 20), {});
    const QByteArray P3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const QString P3Name = QColorSpace(QColorSpace::DisplayP3).description();
    WriteFile(Path("o6.jpg"), jpegtest::WithIcc(jpegtest::WithExif(Plain, jpegtest::MakeExif(6, false)), P3));
    WriteFile(Path("o5.jpg"), jpegtest::WithExif(Plain, jpegtest::MakeExif(5, true)));
    WriteFile(Path("plain.jpg"), Plain);

    const TRun T = Run({"info", "o6.jpg", "o5.jpg", "plain.jpg"});
    ASSERT_EQ(T.Status, 0) << T.Err.toStdString();
    auto Block = [](const QString& Name, const QString& Orientation, const QString& Profile) {
        return Name +
               "\n  size: 30 x 20 pixels\n  format: JPEG\n  components: 3\n  colour space: YCbCr\n"
               "  progressive: no\n  orientation: " +
               Orientation + "\n  profile: " + Profile + "\n  comments: 0\n";
    };
    EXPECT_EQ(T.Out, Block("o6.jpg", QString::fromUtf8("6 (rotate 90\u00B0 clockwise)"), P3Name) +
                         Block("o5.jpg",
                               QString::fromUtf8("5 (mirror left to right, then rotate 90\u00B0 anticlockwise)"),
                               "none") +
                         Block("plain.jpg", "none", "none"));

    const TRun J = Run({"info", "--json", "o6.jpg", "plain.jpg"});
    ASSERT_EQ(J.Status, 0) << J.Err.toStdString();
    const QStringList Objects = J.Out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(Objects.size(), 2);
    const QJsonObject A = QJsonDocument::fromJson(Objects[0].toUtf8()).object();
    const QJsonObject B = QJsonDocument::fromJson(Objects[1].toUtf8()).object();
    EXPECT_EQ(A["orientation"], QJsonValue(6));
    EXPECT_EQ(A["profile"], QJsonValue(P3Name));
    EXPECT_TRUE(B.contains("orientation") && B["orientation"].isNull());
    EXPECT_TRUE(B.contains("profile") && B["profile"].isNull());
}

// A JPEG named ".bmp" and a BMP named ".jpg": info names what they hold, and
// convert loads them by it, as the control does.
TEST_F(CliPhoto, InfoAndConvertAgreeOnMislabelledFiles)
{
    const auto B = BitmapOf(PatternImage(26, 18));
    WriteFile(Path("photo.bmp"), EncodeJPEG(*B));
    WriteFile(Path("scan.jpg"), EncodeBMP(*B));
    const TRun I = Run({"info", "--json", "photo.bmp", "scan.jpg"});
    ASSERT_EQ(I.Status, 0) << I.Err.toStdString();
    const QStringList Objects = I.Out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(Objects.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(Objects[0].toUtf8()).object()["format"], "JPEG");
    EXPECT_EQ(QJsonDocument::fromJson(Objects[1].toUtf8()).object()["format"], "BMP");

    for (const char* Name : {"photo.bmp", "scan.jpg"}) {
        SCOPED_TRACE(Name);
        const TRun R = Run({"convert", "-q", Name, "-o", "out.png", "--max-megapixels", "1"});
        ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
        EXPECT_TRUE(R.Err.isEmpty()) << R.Err.toStdString();
        EXPECT_EQ(ReadFile(Path("out.png")), ControlResult(Path(Name), [](TPictora&) {}, "png"));
    }
}

// Every batch ends with its summary on standard error; --quiet leaves it out
// (and the progress bar), but not the failures.
TEST_F(CliPhoto, SummaryEndsEveryBatchUnlessQuiet)
{
    MakeInput("a.bmp");
    WriteFile(Path("bad.bmp"), "BM broken");
    const QRegularExpression Summary("^pictora: 1 done, 1 failed, 0 skipped in \\d+:\\d\\d$");
    const TRun R = Run({"convert", "a.bmp", "bad.bmp", "-d", "out"});
    EXPECT_EQ(R.Status, 1);
    QStringList Lines = R.Err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), 2) << R.Err.toStdString();
    EXPECT_TRUE(Lines[0].startsWith("pictora: bad.bmp: "));
    EXPECT_TRUE(Summary.match(Lines[1]).hasMatch()) << Lines[1].toStdString();

    const TRun Q = Run({"convert", "--quiet", "a.bmp", "bad.bmp", "-d", "quiet"});
    EXPECT_EQ(Q.Status, 1);
    EXPECT_EQ(Q.Err, Lines[0] + "\n");
    // --summary asks for it even then.
    const TRun S = Run({"convert", "-q", "--summary", "a.bmp", "bad.bmp", "-d", "both"});
    EXPECT_TRUE(Summary.match(S.Err.split('\n', Qt::SkipEmptyParts).last()).hasMatch()) << S.Err.toStdString();
    // Commands that print results have no summary.
    EXPECT_TRUE(Run({"info", "a.bmp"}).Err.isEmpty());
    EXPECT_TRUE(Run({"histogram", "brightness", "a.bmp"}).Err.isEmpty());
}

}  // namespace
