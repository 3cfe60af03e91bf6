// Long use of the demonstration window: hundreds of pictures loaded through
// the menu, good and damaged, JPEG and BMP in turn, each followed by every
// slider swept through its whole range. The process's memory and open files
// must stay flat once the first rounds have filled Qt's caches and the pixel
// block pool.
#include "jpeg/JPEGTestUtil.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

using namespace pictora;

#if defined(__SANITIZE_ADDRESS__)
#define PICTORA_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PICTORA_UNDER_ASAN 1
#endif
#endif

namespace {

#ifdef PICTORA_UNDER_ASAN
// The sanitizer's allocator keeps freed blocks in quarantine and has no
// malloc statistics: the rounds only feed its leak check at exit.
constexpr int Loads = 40;
constexpr bool MeasureMemory = false;
#else
constexpr int Loads = 500;
constexpr bool MeasureMemory = true;
#endif
// Loads before the baseline is taken: caches fill, the pool reaches its size.
constexpr int WarmUp = Loads >= 100 ? 50 : 10;
constexpr int PrintEvery = 50;
// Allowed growth after the warm-up, measured at the same point of the cycle
// of files. The heap in use varies by a few KiB between cycles; a leak of
// 300 bytes per load would exceed its bound over the rounds, a leak of a
// 1-row bitmap of the preview's width far sooner.
constexpr int64_t HeapBound = int64_t(128) << 10;
constexpr int64_t ResidentBound = int64_t(2) << 20;

// Bytes the C heap holds for the program: small blocks plus mapped ones.
int64_t HeapInUse()
{
    const struct mallinfo2 M = mallinfo2();
    return int64_t(M.uordblks) + int64_t(M.hblkhd);
}

int64_t Resident()
{
    long Pages = 0, Rss = 0;
    if (FILE* F = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(F, "%ld %ld", &Pages, &Rss) != 2)
            Rss = 0;
        std::fclose(F);
    }
    return int64_t(Rss) * sysconf(_SC_PAGESIZE);
}

int OpenFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

QImage Pattern(int Width, int Height, int Seed)
{
    QImage Image(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Image.setPixel(X, Y, qRgb((X * 255) / Width, (Y * 255) / Height, (X * Y + Seed * 40) % 256));
    return Image;
}

struct TFile {
    QString Path;
    bool Refused;  // "Error reading " expected
};

class LongUse : public testsupport::TWindowTest {
protected:
    QString Save(TBitmap&& Writer, const QImage& Image, const QString& Name)
    {
        return apptest::SavePicture(Dir, Name, std::move(Writer), Image);
    }
    // Good and damaged files in turn, JPEG and BMP mixed, of several sizes
    // and shapes so that every load reallocates.
    std::vector<TFile> Files()
    {
        const QString Jpeg = Save(TJPEGBitmap(), Pattern(320, 240, 1), "photo.jpg");
        const QString Bmp = Save(TBitmap(), Pattern(200, 150, 2), "drawing.bmp");
        const QByteArray JpegBytes = apptest::ReadBytes(Jpeg), BmpBytes = apptest::ReadBytes(Bmp);
        const QByteArray Progressive =
            jpegtest::MakeJPEG(jpegtest::PhotoPattern(64, 48, 3), {JCS_RGB, JCS_UNKNOWN, 2, 2, true});
        return {
            {Jpeg, false},
            {Write("cut.bmp", BmpBytes.left(BmpBytes.size() / 2)), true},
            {Bmp, false},
            {Write("letter.jpg", "Dear reader, this is not a picture."), true},
            {Save(TJPEGBitmap(), Pattern(150, 500, 3), "tall.JPG"), false},
            // Too large at every scale (the window shows larger ones reduced).
            {Write("huge.jpg", jpegtest::WithHugeDeclaredSize(Progressive, 0xC2)), true},
            {Save(TBitmap(), Pattern(500, 40, 4), "wide.bmp"), false},
            // Cut in the middle of its data: the rows that arrived are shown.
            {Write("cut.jpg", JpegBytes.left(JpegBytes.size() * 2 / 3)), false},
            {Save(TJPEGBitmap(), Pattern(64, 48, 5), "small.jpeg"), false},
            {Write("header.bmp", BmpBytes.left(30)), true},
        };
    }

};

// Every slider from one end to the other in page steps and back to 0, with
// the window repainting after each move, as under a user's hand.
void Sweep(QScrollBar* Slider)
{
    for (int V = Slider->minimum(); V <= Slider->maximum(); V += Slider->pageStep()) {
        Slider->setValue(V);
        QCoreApplication::processEvents();
    }
    Slider->setValue(0);
    QCoreApplication::processEvents();
}

TEST_F(LongUse, FiveHundredLoadsWithSliderSweepsKeepMemoryFlat)
{
    const std::vector<TFile> Cycle = Files();
    static_assert(Loads % 10 == 0 && WarmUp % 10 == 0 && PrintEvery % 10 == 0);
    ASSERT_EQ(Cycle.size(), 10u);
    StartWindow();
    QCoreApplication::processEvents();

    // Sampled after each whole cycle of files, when the window holds the
    // same picture again.
    int64_t HeapBase = 0, ResidentBase = 0, HeapPeak = 0, ResidentPeak = 0;
    int FilesBase = 0;
    for (int N = 0; N < Loads; ++N) {
        const TFile& File = Cycle[size_t(N) % Cycle.size()];
        Messages.clear();
        Form->OpenDlg->SetExecuteHook([&File](const TOpenDialog&) { return File.Path; });
        Form->Loadpicture2->trigger();
        // A refused file: one box naming it, the reason on the next line.
        ASSERT_EQ(Messages.size(), File.Refused ? 1 : 0) << "load " << N << ": " << File.Path.toStdString();
        if (File.Refused)
            ASSERT_TRUE(Messages[0].startsWith("Error reading " + File.Path + "\n"))
                << "load " << N << ": " << Messages[0].toStdString();
        Sweep(Form->saturation);
        Sweep(Form->lightness);
        Sweep(Form->contrast);

        const int Done = N + 1;
        if (Done % int(Cycle.size()) != 0)
            continue;
        if (Done == WarmUp) {
            HeapBase = HeapPeak = HeapInUse();
            ResidentBase = ResidentPeak = Resident();
            FilesBase = OpenFiles();
        } else if (Done > WarmUp) {
            HeapPeak = std::max(HeapPeak, HeapInUse());
            ResidentPeak = std::max(ResidentPeak, Resident());
        }
        if (Done % PrintEvery == 0 && MeasureMemory)
            std::printf("after %3d loads: heap in use %8.3f MiB, resident %8.3f MiB, open files %d\n", Done,
                        double(HeapInUse()) / (1 << 20), double(Resident()) / (1 << 20), OpenFiles());
    }
    EXPECT_EQ(OpenFiles(), FilesBase);
    if (MeasureMemory) {
        std::printf("growth after load %d: heap %+lld bytes (bound %lld), resident %+lld bytes (bound %lld)\n", WarmUp,
                    (long long)(HeapPeak - HeapBase), (long long)HeapBound, (long long)(ResidentPeak - ResidentBase),
                    (long long)ResidentBound);
        EXPECT_LE(HeapPeak - HeapBase, HeapBound);
        EXPECT_LE(ResidentPeak - ResidentBase, ResidentBound);
    }
}

}  // namespace
