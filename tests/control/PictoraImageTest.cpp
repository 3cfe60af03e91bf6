// The picture object without a widget: several objects on threads of their
// own give the bytes the control gives; its load options; the control's
// signals.
#include "ControlTestUtil.h"
#include "jpeg/JPEGTestUtil.h"

#include "control/PictoraImage.h"
#include "control/PictureFile.h"
#include "platform/Deadline.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <chrono>
#include <thread>
#include <vector>

using namespace jpegtest;

namespace {

// Writes Data to Name inside Dir, replacing any earlier file of that name, and returns the full
// path. If the open fails, the test records a non-fatal failure but still gets the path back, so
// the later load is what reports the problem.
QString WriteFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Data)
{
    const QString Path = Dir.filePath(Name);
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Data);
    return Path;
}

// An unreadable or missing file gives an empty array. That makes a missing output fail the isEmpty
// check or differ from the expected bytes.
QByteArray ReadFile(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// One job: load with the orientation and profile options, adjust, change,
// save with the metadata.
struct TJob {
    QString Input;
    // Third argument to AdjustColors. The jobs use -30 + 20 * I, which gives -30, -10, 10 and 30.
    int16_t Brightness;
    bool Invert;
};

// Mirrors RunOnControl step for step: the same options, the same adjustment arguments (10, -5) and
// the same order. The test compares the saved files byte for byte, so any change here must also be
// made there.
void RunOnImage(TPictoraImage& Image, const TJob& Job, const QString& Output)
{
    TLoadOptions Options;
    Options.AutoOrient = true;
    Options.ColorManagement = true;
    Image.Load(Job.Input, Options);
    Image.AdjustColors(10, -5, Job.Brightness);
    if (Job.Invert)
        Image.Invert();
    Image.FlipHorizontal();
    Image.Save(Output, {});
}

// The control's side saves at quality 85, with metadata built from the load report and the result.
// The picture object's Save with default options is expected to produce exactly these bytes.
void RunOnControl(TPictora& Control, const TJob& Job, const QString& Output)
{
    Control.SetAutoOrient(true);
    Control.SetColorManagement(true);
    Control.LoadImageFileQuietly(Job.Input);
    Control.AdjustColors(10, -5, Job.Brightness);
    if (Job.Invert)
        Control.Invert();
    Control.FlipHorizontal();
    TBitmap& Result = *PictureBitmap(Control);
    WritePictureAtomically(Result, Output, 85,
                           OutputMetadataFor(Control.Image().Metadata(), Control.LastLoadReport(), Result));
}

}  // namespace

TEST(PictoraImage, ObjectsOnThreadsGiveTheControlsBytes)
{
    QTemporaryDir Dir;
    std::vector<TJob> Jobs;
    const char* Names[] = {"a.jpg", "b.jpeg", "c.jpg", "d.png"};
    for (int I = 0; I < 4; ++I) {
        // Four photos of different sizes (97 x 61 up to 136 x 82) and seeds. They carry Exif
        // orientations 2, 4, 6 and 8, and odd jobs use the big-endian Exif layout.
        QByteArray Data = WithExif(MakeJPEG(PhotoPattern(97 + 13 * I, 61 + 7 * I, 3, uint32_t(I + 1))),
                                   MakeExif(2 + 2 * I, I % 2 == 1));
        // The fourth job's pixels are decoded by Qt and rewritten under a ".png" name, so one job
        // loads something other than a JPEG.
        if (I == 3) {
            TBitmap B;
            B.FromQImage(QImage::fromData(Data).convertToFormat(QImage::Format_RGB32));
            WritePictureAtomically(B, Dir.filePath("d.png"), 85, {});
            Data = ReadFile(Dir.filePath("d.png"));
        }
        // Jobs 0 and 2 are inverted.
        Jobs.push_back({WriteFile(Dir, Names[I], Data), int16_t(-30 + 20 * I), I % 2 == 0});
    }
    std::vector<QByteArray> Expected;
    // The reference bytes come from a fresh control per job, made serially before any thread
    // starts.
    for (size_t I = 0; I < Jobs.size(); ++I) {
        TPictora Control(nullptr);
        const QString Out = Dir.filePath(QStringLiteral("control%1.jpg").arg(I));
        RunOnControl(Control, Jobs[I], Out);
        Expected.push_back(ReadFile(Out));
        ASSERT_FALSE(Expected.back().isEmpty());
    }
    // Every thread runs every job, in its own order, on its own object.
    constexpr int Threads = 4;
    // Each thread writes only its own slot, so the threads need no locking. The slots are read
    // only after every thread has joined.
    std::vector<std::string> Failures(Threads);
    std::vector<std::thread> Pool;
    for (int T = 0; T < Threads; ++T)
        Pool.emplace_back([&, T] {
            try {
                // One object serves all of a thread's jobs. State left over from an earlier load
                // would show up as differing bytes.
                TPictoraImage Image;
                for (size_t K = 0; K < Jobs.size(); ++K) {
                    // Thread T starts at job T and wraps around; for example, thread 1 runs jobs
                    // 1, 2, 3, 0.
                    const size_t I = (K + size_t(T)) % Jobs.size();
                    // The file names differ for every pair of thread and job, so no two threads
                    // write the same file.
                    const QString Out = Dir.filePath(QStringLiteral("thread%1-%2.jpg").arg(T).arg(I));
                    RunOnImage(Image, Jobs[I], Out);
                    if (ReadFile(Out) != Expected[I])
                        Failures[T] += "job " + std::to_string(I) + " differs; ";
                }
            } catch (const std::exception& E) {
                Failures[T] += E.what();
            }
        });
    for (std::thread& T : Pool)
        T.join();
    for (int T = 0; T < Threads; ++T)
        EXPECT_EQ(Failures[T], "") << "thread " << T;
}

// The reduction FitMemoryLimit picks by the size a file declares: full size
// for everything that fits or is no JPEG, the largest reduction that fits,
// and none when even the coefficients of a progressive file are too large
// (the load then refuses it).
TEST(PictoraImage, FitMemoryReductionIsTheLargestScaleThatFits)
{
    // The cases agree with a limit of 1 GiB at four bytes a pixel. 16384 x 16384 is exactly 2^28
    // pixels. 40000 x 40000 halved is still 1.6e9 bytes, but quartered it is 4e8. 65500 / 4 =
    // 16375, which stays within 16384.
    QTemporaryDir Dir;
    const QByteArray Small = MakeJPEG(PhotoPattern(16, 16, 3));
    const QByteArray Progressive = MakeJPEG(PhotoPattern(16, 16, 3), {JCS_RGB, JCS_UNKNOWN, 2, 2, true});
    const struct {
        const char* Name;
        QByteArray Data;
        int Reduction;
    } Cases[] = {
        {"small.jpg", Small, 1},
        {"just fits.jpg", WithDeclaredSize(Small, 16384, 16384), 1},  // exactly 1 GiB
        {"just over.jpg", WithDeclaredSize(Small, 16385, 16384), 2},
        {"named wrongly.bmp", WithDeclaredSize(Small, 20000, 15000), 2},
        {"huge.jpeg", WithDeclaredSize(Small, 40000, 40000), 4},
        // 1/4 of the largest size a JPEG can declare fits: 1/8 is never needed.
        {"largest.jpg", WithDeclaredSize(Small, 65500, 65500), 4},
        {"progressive.jpg", WithDeclaredSize(Progressive, 65500, 65500, 0xC2), 1},
        {"not a jpeg.jpg", QByteArray("BM but nothing else"), 1},
        {"header only.jpg", Small.left(4), 1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(FitMemoryReduction(WriteFile(Dir, C.Name, C.Data)), C.Reduction);
    }
}

// A deadline that has passed stops a JPEG decode (by either path) with
// EStopped and leaves the picture as it was.
TEST(PictoraImage, APassedDeadlineStopsAJPEGDecode)
{
    QTemporaryDir Dir;
    const QByteArray Jpeg = MakeJPEG(PhotoPattern(64, 48, 3));
    const QString Small = WriteFile(Dir, "small.jpg", MakeJPEG(PhotoPattern(8, 6, 3)));
    TLoadOptions Options;
    // The sleep lets the deadline pass before either load begins.
    Options.Deadline = TDeadline::In(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (const char* Name : {"direct.jpg", "by content.bmp"}) {
        SCOPED_TRACE(Name);
        TPictoraImage Image;
        // A small picture is loaded first, so a width of 8 afterwards shows the stopped load
        // changed nothing.
        Image.Load(Small, {});
        EXPECT_THROW(Image.Load(WriteFile(Dir, Name, Jpeg), Options), EStopped);
        EXPECT_EQ(Image.Picture()->Width(), 8);
    }
}

TEST(PictoraImage, LoadOptions)
{
    QTemporaryDir Dir;
    const QByteArray Small = MakeJPEG(PhotoPattern(40, 30, 3));
    const QString Oriented = WriteFile(Dir, "o.jpg", WithExif(Small, MakeExif(6, false)));
    const QString Large = WriteFile(Dir, "large.jpg", WithDeclaredSize(Small, 2000, 1000));

    TPictoraImage Image;
    TLoadOptions Options;
    // At 50 %, the 40 x 30 photo decodes as 20 x 15. The orientation is recorded but not applied,
    // so the width stays 20. At 100 % with AutoOrient, orientation 6 turns it to 30 wide.
    Options.ScaleRatio = 50;
    Image.Load(Oriented, Options);
    EXPECT_EQ(Image.Picture()->Width(), 20);
    EXPECT_EQ(Image.ReducedBy(), 2);
    EXPECT_EQ(Image.LastLoadReport().StoredOrientation, 6);
    EXPECT_EQ(Image.Metadata().Orientation(), 6);
    Options.ScaleRatio = 100;
    Options.AutoOrient = true;
    Image.Load(Oriented, Options);
    EXPECT_EQ(Image.Picture()->Width(), 30);
    EXPECT_TRUE(Image.LastLoadReport().Oriented);

    // Refused by its declared size before decoding; the picture stays.
    Options.MaxMegapixels = 1;
    EXPECT_THROW(Image.Load(Large, Options), EInvalidGraphic);
    EXPECT_EQ(Image.Picture()->Width(), 30);
    EXPECT_THROW(Image.Load(Dir.filePath("missing.jpg"), Options), EFOpenError);
    EXPECT_EQ(Image.Picture()->Width(), 30);
}

// The checks before a load read the file's content, whatever its name: the
// declared size of PNG, BMP and JPEG headers against the megapixel limit,
// and JPEG's scan count. Each refusal keeps its words; the picture stays.
TEST(PictoraImage, ChecksBeforeALoadGoByContent)
{
    QTemporaryDir Dir;
    const auto Encoded = [](const QImage& Image, const char* Format) {
        QByteArray Bytes;
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(Image.save(&Buffer, Format));
        return Bytes;
    };
    QImage Large(2000, 1000, QImage::Format_RGB32);
    Large.fill(Qt::darkCyan);
    QByteArray Bmp = Encoded(QImage(16, 16, QImage::Format_RGB32), "BMP");
    // Patches the BMP header's little-endian width at offset 18 and height at offset 22. The
    // header then declares 2000 x 1000 while the pixel data stays 16 x 16.
    const auto SetLE32 = [&](int At, uint32_t V) {
        for (int I = 0; I < 4; ++I)
            Bmp[At + I] = char(V >> (8 * I) & 0xFF);
    };
    SetLE32(18, 2000), SetLE32(22, 1000);
    const QByteArray Small = MakeJPEG(PhotoPattern(40, 30, 3));
    const QByteArray Progressive = MakeJPEG(PhotoPattern(64, 64, 3), {JCS_RGB, JCS_UNKNOWN, 2, 2, true});
    const QString TooLarge =
        QStringLiteral("the picture declares 2000 x 1000 pixels (2.0 megapixels), more than the limit of 1 megapixels");
    const QString TooManyScans = QStringLiteral("JPEG image has too many scans (more than 500)");
    const struct {
        const char* Name;
        QByteArray Data;
        QString Error;  // empty: loads
    } Cases[] = {
        {"large.png", Encoded(Large, "PNG"), TooLarge},
        {"large.bmp", Bmp, TooLarge},
        {"large jpeg.bmp", WithDeclaredSize(Small, 2000, 1000), TooLarge},
        {"many scans.png", WithScans(Progressive, 501), TooManyScans},
        {"many scans.jpg", WithScans(Progressive, 501), TooManyScans},
        {"500 scans.jpg", WithScans(Progressive, 500), {}},
        {"small.png", Encoded(QImage(40, 30, QImage::Format_RGB32), "PNG"), {}},
    };
    TPictoraImage Image;
    TLoadOptions Options;
    Options.MaxMegapixels = 1;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Path = WriteFile(Dir, C.Name, C.Data);
        // Each case first reloads a 40-pixel-wide picture, so a refused load must leave the width
        // at 40.
        Image.Load(WriteFile(Dir, "before.jpg", Small), Options);
        QString Error;
        try {
            Image.Load(Path, Options);
        } catch (const Exception& E) {
            Error = E.Message();
        }
        EXPECT_EQ(Error, C.Error);
        // On success, the width must match the size Qt's reader finds in the file.
        EXPECT_EQ(Image.Picture()->Width(), C.Error.isEmpty() ? QImageReader(Path).size().width() : 40);
    }
}

TEST(PictoraImage, ControlSignals)
{
    QTemporaryDir Dir;
    const QString Path = WriteFile(Dir, "a.jpg", MakeJPEG(PhotoPattern(20, 10, 3)));
    TPictora Control(nullptr);
    int Changed = 0, Quality = 0;
    QStringList Loaded;
    // qOverload<> selects the PictureChanged signal that takes no arguments.
    QObject::connect(&Control, qOverload<>(&TPictora::PictureChanged), [&] { ++Changed; });
    QObject::connect(&Control, &TPictora::QualityChanged, [&] { ++Quality; });
    QObject::connect(&Control, &TPictora::Loaded, [&](const QString& Name) { Loaded << Name; });
    Control.LoadImageFile(Path);
    EXPECT_EQ(Loaded, QStringList{Path});
    EXPECT_GE(Changed, 1);
    const int AfterLoad = Changed;
    Control.Invert();
    EXPECT_GT(Changed, AfterLoad);
    // Setting the same quality twice emits QualityChanged only once; the alignment check below
    // works the same way.
    Control.SetQuality(50);
    Control.SetQuality(50);
    EXPECT_EQ(Quality, 1);
    int Align = 0;
    QObject::connect(&Control, &TPictora::AlignChanged, [&] { ++Align; });
    Control.SetAlign(TGraphicControl::alClient);
    Control.SetAlign(TGraphicControl::alClient);
    EXPECT_EQ(Align, 1);
    // The failed quiet load throws and emits no Loaded signal, so only the first path stays
    // recorded.
    EXPECT_THROW(Control.LoadImageFileQuietly(Dir.filePath("missing.jpg")), EFOpenError);
    EXPECT_EQ(Loaded.size(), 1);
}
