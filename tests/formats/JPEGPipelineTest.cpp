// The JPEG to JPEG pipeline against the whole-picture path: for every input
// (sizes that are no multiple of the blocks, one row, one column, gray, CMYK,
// colour profiles, Exif orientations, progressive data, damaged data) and
// every change, the file the pipeline writes is byte for byte the one the
// picture object writes after loading the whole picture, and a job the
// pipeline cannot do is left to that path with nothing written.
#include "FormatFiles.h"
#include "control/JPEGPipeline.h"
#include "control/PictureFile.h"
#include "jpeg/JPEGTestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace jpegtest;
using TKind = TPictureJob::TKind;

namespace {

struct TInput {
    const char* Name;
    QByteArray Data;
    const char* Extension = "jpg";
};

QByteArray Photo(int Width, int Height, const TJPEGSpec& Spec = {})
{
    return MakeJPEG(PhotoPattern(Width, Height, Spec.InSpace == JCS_GRAYSCALE ? 1 : Spec.InSpace == JCS_CMYK ? 4 : 3),
                    Spec);
}

std::vector<TInput> Inputs()
{
    const TJPEGSpec Gray{JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1};
    const TJPEGSpec Cmyk{JCS_CMYK, JCS_UNKNOWN, 1, 1};
    const TJPEGSpec Ycck{JCS_CMYK, JCS_YCCK, 2, 2};
    const TJPEGSpec Progressive{JCS_RGB, JCS_UNKNOWN, 2, 2, true};
    const QByteArray Odd = Photo(37, 23);
    QByteArray Commented = WithSegmentAfterSOI(Odd, 0xFE, "a comment");
    std::vector<TInput> Cases{
        {"odd size", Odd},
        // Several bands of rows, the last one partial.
        {"tall", Photo(150, 301, {JCS_RGB, JCS_UNKNOWN, 2, 1})},
        {"one pixel", Photo(1, 1)},
        {"one row", Photo(61, 1)},
        {"one column", Photo(1, 45)},
        {"gray", Photo(33, 70, Gray)},
        {"gray with profile", WithIcc(Photo(33, 17, Gray), formatstest::GrayProfile())},
        {"cmyk", Photo(29, 40, Cmyk)},
        {"ycck with profile", WithIcc(Photo(29, 40, Ycck), formatstest::CMYKProfile())},
        {"rgb profile", WithIcc(Photo(40, 35), formatstest::WideRGBProfile())},
        {"lut profile", WithIcc(Photo(40, 35), formatstest::LUTProfile())},
        {"unusable profile", WithIcc(Odd, QByteArray(300, 'x'))},
        {"progressive", Photo(70, 50, Progressive)},
        // Another name: read as TJPEGBitmap reads it (block smoothing, which
        // shows where scans are missing).
        {"progressive .jpeg", Photo(70, 50, Progressive), "jpeg"},
        {"truncated progressive .jpeg", Photo(70, 50, Progressive).chopped(700), "jpeg"},
        {"truncated progressive", Photo(70, 50, Progressive).chopped(700)},
        {"comment", Commented},
        // The data ends in the middle: gray rows and a warning.
        {"truncated", Photo(64, 64).chopped(Photo(64, 64).size() / 3)},
    };
    for (int Orientation = 1; Orientation <= 8; ++Orientation)
        Cases.push_back({nullptr, WithExif(Photo(35, 26), MakeExif(Orientation, Orientation % 2 == 0,
                                                                   Orientation == 2 ? Photo(8, 6) : QByteArray()))});
    return Cases;
}

struct TJobCase {
    const char* Name;
    TPictureJob Job;
};

TPictureJob Adjusting(int16_t Saturation, int16_t Contrast, int16_t Brightness)
{
    TPictureJob Job;
    Job.Kind = TKind::Adjust;
    Job.Saturation = Saturation;
    Job.Contrast = Contrast;
    Job.Brightness = Brightness;
    return Job;
}

TPictureJob Applying(TEffect Effect)
{
    TPictureJob Job;
    Job.Kind = TKind::Effect;
    Job.Effect = Effect;
    return Job;
}

std::vector<TJobCase> Jobs()
{
    std::vector<TJobCase> Cases{
        {"convert", TPictureJob()},
        {"adjust 30 20 10", Adjusting(30, 20, 10)},
        {"adjust -100 -50 100", Adjusting(-100, -50, 100)},
        {"adjust brightness -20", Adjusting(0, 0, -20)},
        {"adjust nothing", Adjusting(0, 0, 0)},
        {"invert", Applying(TEffect::Invert)},
        {"gray", Applying(TEffect::Gray)},
        {"flip horizontal", Applying(TEffect::FlipHorizontal)},
        {"flip vertical", Applying(TEffect::FlipVertical)},
        {"rotate right", Applying(TEffect::RotateRight)},
    };
    TPictureJob Plain = Adjusting(10, 0, 0);
    Plain.Load.AutoOrient = Plain.Load.ColorManagement = false;
    Plain.Quality = 50;
    Plain.KeepMetadata = false;
    Cases.push_back({"as stored, quality 50, no metadata", Plain});
    TPictureJob Reduced = Applying(TEffect::Invert);
    Reduced.Load.ScaleRatio = 50;
    Reduced.Load.BlockSmoothing = true;
    Cases.push_back({"half size", Reduced});
    for (TJobCase& C : Cases)
        if (C.Job.Load.ScaleRatio == 100 && C.Job.Quality == 85) {
            // The tool's loading: upright and in sRGB.
            C.Job.Load.AutoOrient = true;
            C.Job.Load.ColorManagement = true;
        }
    return Cases;
}

// What the tool does without the pipeline: the whole picture loaded, changed
// and written with the metadata of its input.
TJPEGLoadReport WholePicture(const TPictureJob& Job, const QString& Input, const QString& Output)
{
    TPictoraImage Image;
    Image.Load(Input, Job.Load);
    if (Job.Kind == TKind::Adjust)
        Image.AdjustColors(Job.Saturation, Job.Contrast, Job.Brightness);
    else if (Job.Kind == TKind::Effect)
        ApplyEffect(Image, Job.Effect);
    TSaveOptions Save;
    Save.Quality = Job.Quality;
    Save.KeepMetadata = Job.KeepMetadata;
    Image.Save(Output, Save);
    return Image.LastLoadReport();
}

QByteArray ReadAll(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

}  // namespace

TEST(JPEGPipeline, WritesTheBytesOfTheWholePicture)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    int Index = 0, Orientation = 0;
    for (const TInput& In : Inputs()) {
        // The unnamed inputs carry orientations 1..8 in turn (2 with a thumbnail).
        const int Stored = In.Name ? 1 : ++Orientation;
        const std::string InName = In.Name ? In.Name : "orientation " + std::to_string(Stored);
        const QString Path = Dir.filePath(QStringLiteral("in%1.%2").arg(++Index).arg(QLatin1String(In.Extension)));
        ASSERT_TRUE(formatstest::WriteFile(Path, In.Data));
        for (const TJobCase& Case : Jobs()) {
            SCOPED_TRACE(InName + ", " + Case.Name);
            const QString Whole = Dir.filePath(QStringLiteral("whole.jpg"));
            const QString Piped = Dir.filePath(QStringLiteral("piped.jpg"));
            QFile::remove(Piped);
            const TJPEGLoadReport Report = WholePicture(Case.Job, Path, Whole);

            const bool RowByRow = Case.Job.Kind != TKind::Effect || (Case.Job.Effect != TEffect::FlipVertical &&
                                                                     Case.Job.Effect != TEffect::RotateRight);
            ASSERT_EQ(CanStreamJPEG(Case.Job, Path, Piped), RowByRow);
            if (!RowByRow)
                continue;
            bool Written = false;
            TStreamedJPEG Result;
            const bool Ran = StreamJPEGFile(
                Case.Job, Path,
                [&](const QByteArray& Encoded) {
                    Written = true;
                    WriteFileAtomically(Piped, Encoded);
                },
                Result);
            // Orientations whose upright rows do not come top first need the
            // whole picture.
            const bool Turns = Case.Job.Load.AutoOrient && Stored > 2;
            // An Exif thumbnail (orientation 2's) is made again from the
            // whole output.
            const bool Thumbnail = Case.Job.KeepMetadata && !In.Name && Stored == 2;
            ASSERT_EQ(Ran, !Turns && !Thumbnail);
            ASSERT_EQ(Written, Ran);
            if (!Ran) {
                EXPECT_FALSE(QFile::exists(Piped));
                continue;
            }
            EXPECT_TRUE(ReadAll(Piped) == ReadAll(Whole)) << "the files differ";
            EXPECT_EQ(Result.Report.Warnings, Report.Warnings);
            EXPECT_EQ(Result.Report.ConvertedToSRGB, Report.ConvertedToSRGB);
            EXPECT_EQ(Result.Report.Oriented, Report.Oriented);
        }
    }
}

// A file the decoder refuses is given back untouched: nothing is written,
// and the whole-picture path raises the error.
TEST(JPEGPipeline, GivesDamagedFilesBack)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    TPictureJob Job = Adjusting(0, 0, 20);
    Job.Load.AutoOrient = Job.Load.ColorManagement = true;
    const QString Output = Dir.filePath(QStringLiteral("out.jpg"));
    ASSERT_TRUE(formatstest::WriteFile(Output, "old"));
    for (const TBadCase& Bad : BadJPEGCases()) {
        SCOPED_TRACE(Bad.Name);
        const QString Path = Dir.filePath(QStringLiteral("bad.jpg"));
        ASSERT_TRUE(formatstest::WriteFile(Path, Bad.Data));
        bool Written = false;
        TStreamedJPEG Result;
        EXPECT_FALSE(StreamJPEGFile(Job, Path, [&](const QByteArray&) { Written = true; }, Result));
        EXPECT_FALSE(Written);
        EXPECT_EQ(ReadAll(Output), QByteArray("old"));
        EXPECT_THROW(WholePicture(Job, Path, Output), Exception);
    }
    TStreamedJPEG Result;
    EXPECT_FALSE(StreamJPEGFile(Job, Dir.filePath(QStringLiteral("missing.jpg")), {}, Result));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 2);  // no temporary left
}
