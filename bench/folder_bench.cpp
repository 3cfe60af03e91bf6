// A folder of photos: thumbnails made for the strip with an empty cache and
// with a filled one, the peak memory while making them, the longest time the
// GUI thread went without handling events meanwhile, and going forward to a
// 24-megapixel picture that was decoded ahead (the median of three steps).
// Each figure is a ratio to a baseline measured in the same run (one full
// decode of the same file), or,
// for the GUI thread, milliseconds; the target is printed beside it.
//
//   QT_QPA_PLATFORM=offscreen build/bench/folder_bench [COUNT]
//
// COUNT (default 200) is the number of 12-megapixel JPEGs in the folder.
#include "app/FolderCommands.h"
#include "app/ThumbnailStrip.h"
#include "app/Unit1.h"
#include "jpeg/DirectLoader.h"
#include "jpeg/JPEGRegistration.h"
#include "control/ThumbnailCache.h"
#include "control/ThumbnailMaker.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGMetadata.h"
#include "jpeg/JPEGWriter.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

using namespace pictora;

namespace {

// Sky, ground and noise: content that compresses like a photo.
QImage MakePhoto(int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_RGB32);
    uint32_t State = 7;
    for (int Y = 0; Y < Height; ++Y) {
        QRgb* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        for (int X = 0; X < Width; ++X) {
            State = State * 1664525u + 1013904223u;
            const int N = int(State >> 28) - 8;
            const bool Sky = Y < Height / 2 + (X % 997) / 8;
            const int R = Sky ? 90 + 100 * Y / Height : 60 + (X * 7 + Y * 3) % 60;
            const int G = Sky ? 140 + 60 * Y / Height : 110 + (X ^ Y) % 50;
            const int B = Sky ? 230 - 40 * Y / Height : 50 + (X + Y) % 30;
            Row[X] = qRgb(std::clamp(R + N, 0, 255), std::clamp(G + N, 0, 255), std::clamp(B + N, 0, 255));
        }
    }
    return Image;
}

// An Exif block as a camera writes it: the first directory (empty here),
// then a second one pointing to a JPEG thumbnail.
QByteArray CameraExif(const QByteArray& Thumbnail)
{
    QByteArray B("Exif\0\0II", 8);
    const auto U16 = [&](unsigned V) { B.append(char(V & 0xFF)).append(char(V >> 8)); };
    const auto U32 = [&](uint32_t V) { U16(V & 0xFFFF), U16(V >> 16); };
    U16(42), U32(8);           // header, IFD0 at 8
    U16(0), U32(14);           // IFD0: no entries, IFD1 at 14
    U16(2);                    // IFD1: the thumbnail's offset and length
    U16(0x0201), U16(4), U32(1), U32(14 + 2 + 24 + 4);
    U16(0x0202), U16(4), U32(1), U32(uint32_t(Thumbnail.size()));
    U32(0);
    return B + Thumbnail;
}

void WriteJPEGFile(const QImage& Image, const QString& Path, bool WithExifThumbnail)
{
    TJPEGMetadata Meta;
    if (WithExifThumbnail) {
        TMemoryStream Small;
        WriteJPEG(Small, Image.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation), 85);
        Meta.Exif = CameraExif(QByteArray(reinterpret_cast<const char*>(Small.Memory()), qsizetype(Small.Size())));
    }
    TFileStream Out(Path, fmCreate);
    WriteJPEG(Out, Image, 90, Meta);
}

double MillisecondsOf(const std::function<void()>& Work)
{
    QElapsedTimer Clock;
    Clock.start();
    Work();
    return Clock.nsecsElapsed() / 1e6;
}

double ClockMilliseconds(clockid_t Clock)
{
    timespec T{};
    clock_gettime(Clock, &T);
    return double(T.tv_sec) * 1e3 + double(T.tv_nsec) / 1e6;
}

// Processor time of the calling thread, and of the whole process (every
// thread), in milliseconds: on a busy machine they tell the work done from
// the time spent waiting for a core.
double ThreadProcessorMilliseconds() { return ClockMilliseconds(CLOCK_THREAD_CPUTIME_ID); }
double ProcessorMilliseconds() { return ClockMilliseconds(CLOCK_PROCESS_CPUTIME_ID); }

// A piece of work timed both ways; the best of three by wall time.
struct TTimed {
    double Wall = 1e300, Processor = 0;
};

TTimed BestOf3(const std::function<void()>& Work)
{
    TTimed Best;
    for (int I = 0; I < 3; ++I) {
        const double Processor = ThreadProcessorMilliseconds();
        const double Wall = MillisecondsOf(Work);
        if (Wall < Best.Wall)
            Best = {Wall, ThreadProcessorMilliseconds() - Processor};
    }
    return Best;
}

// Full-size decodes of Path on the calling thread, as the viewer makes
// them (the bitmap is the decoder's).
TTimed FullDecode(const QString& Path)
{
    return BestOf3([&] {
        TBitmap Bitmap;
        DecodeJPEGFile(Path, {}, [&]() -> TBitmap& { return Bitmap; });
    });
}

long StatusKiB(const char* Field)
{
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind(Field, 0) == 0)
            return std::stol(Line.substr(std::strlen(Field)));
    return -1;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Watches the GUI thread: a precise 2 ms timer fires whenever the event loop
// is free (a zero-time one would keep a core busy and slow the workers), and
// the longest gap between two firings is kept.
// It also keeps how long the GUI thread itself ran during that gap (little
// means it was waiting for a core, not working), and the most it ran between
// any two firings: the longest step of its own.
struct TGapWatch {
    QTimer Timer;
    QElapsedTimer Clock;
    double Last = 0, Longest = 0, LastRun = 0, LongestRun = 0, LongestStep = 0;
    TGapWatch()
    {
        Timer.setTimerType(Qt::PreciseTimer);
        Timer.setInterval(2);
        LastRun = ThreadProcessorMilliseconds();
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            const double Now = Clock.nsecsElapsed() / 1e6;
            const double Run = ThreadProcessorMilliseconds();
            if (Now - Last > Longest) {
                Longest = Now - Last;
                LongestRun = Run - LastRun;
            }
            LongestStep = std::max(LongestStep, Run - LastRun);
            Last = Now;
            LastRun = Run;
        });
        Clock.start();
        Timer.start();
    }
};

// Handles events until Done, sleeping while there are none (the gap
// watch's timer wakes it every 2 ms): a loop that polls would keep a core
// busy and leave the thumbnail workers one core fewer.
bool RunUntil(const std::function<bool()>& Done, int Seconds)
{
    QElapsedTimer Clock;
    Clock.start();
    QTimer Wake;
    Wake.start(5);
    while (!Done() && Clock.elapsed() < Seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return Done();
}

void Row(const char* Name, double Value, double Target, const char* Unit = "")
{
    std::printf("%-78s %8.3f%s  (target <= %g%s) %s\n", Name, Value, Unit, Target, Unit,
                Value <= Target ? "ok" : "MISSED");
}

int CountArrived(TThumbnailStrip& Strip, int Upto)
{
    int N = 0;
    for (int I = 0; I < Upto; ++I)
        N += Strip.HasThumbnail(I);
    return N;
}

struct TStripRun {
    double FirstScreen = 0, All = 0, Gap = 0, GapRun = 0, GapStep = 0, PeakBytes = 0, Listing = 0;
    double FirstScreenProcessor = 0, Processor = 0;  // of every thread
};

constexpr int Screenful = 15;

// The strip shown for First's folder, 15 thumbnails wide: until the first
// screenful has arrived, then until all have.
TStripRun ShowStrip(const QString& First, int Count, bool WholeFolder)
{
    TStripRun Run;
    const long Before = StatusKiB("VmRSS:");
    ResetPeak();
    TThumbnailStrip Strip;
    Strip.resize(Screenful * (TThumbnailStrip::ThumbnailSide + 4 + 2 * Strip.spacing()), Strip.height());
    Strip.show();
    TGapWatch Watch;
    QElapsedTimer Clock;
    Clock.start();
    const double Processor = ProcessorMilliseconds();
    Strip.ShowFolderOf(First);
    Run.Listing = Clock.nsecsElapsed() / 1e6;
    RunUntil([&] { return CountArrived(Strip, Screenful) == Screenful; }, 600);
    Run.FirstScreen = Clock.nsecsElapsed() / 1e6;
    Run.FirstScreenProcessor = ProcessorMilliseconds() - Processor;
    if (WholeFolder) {
        RunUntil([&] { return CountArrived(Strip, Count) == Count; }, 1800);
        Run.All = Clock.nsecsElapsed() / 1e6;
    }
    Run.Gap = Watch.Longest;
    Run.GapRun = Watch.LongestRun;
    Run.GapStep = Watch.LongestStep;
    Run.Processor = ProcessorMilliseconds() - Processor;
    Run.PeakBytes = (StatusKiB("VmHWM:") - Before) * 1024.0;
    return Run;
}

// A folder of Count copies of one 12-megapixel photo (each copy a file of
// its own to the cache and the makers).
QString MakeFolder(const QString& Folder, const QImage& Photo, int Count, bool WithExifThumbnail)
{
    QDir().mkpath(Folder);
    const QString First = Folder + QStringLiteral("/photo 1.jpg");
    WriteJPEGFile(Photo, First, WithExifThumbnail);
    for (int I = 2; I <= Count; ++I)
        QFile::copy(First, Folder + QStringLiteral("/photo %1.jpg").arg(I));
    return First;
}

void StripRows(const char* Kind, const TStripRun& Run, int Count, TTimed Decode12)
{
    std::printf("\n%d photos of 12 MP, %s\n", Count, Kind);
    Row("empty cache: first screenful (15) shown / one full 12 MP decode", Run.FirstScreen / Decode12.Wall, 1.5);
    Row("empty cache: all thumbnails made / as many full decodes", Run.All / (Count * Decode12.Wall), 0.15);
    std::printf("  the same in processor time (all threads / one decode's): first screenful %.3f, all %.3f\n",
                Run.FirstScreenProcessor / Decode12.Processor, Run.Processor / (Count * Decode12.Processor));
    Row("peak memory while making the thumbnails / one 12 MP picture (32-bit)",
        Run.PeakBytes / (4000.0 * 3000 * 4), 3);
    Row("longest time the GUI thread went without events while they were made", Run.Gap, 16, " ms");
    std::printf("  (the GUI thread itself ran %.1f ms of that gap; its longest step of its own: %.1f ms)\n",
                Run.GapRun, Run.GapStep);
    std::printf("(folder listed and the strip filled in %.0f ms; first screenful %.0f ms, all %.0f ms; processor "
                "time of all threads %.0f ms)\n",
                Run.Listing, Run.FirstScreen, Run.All, Run.Processor);
}

// The machine's load: on a shared machine the gaps mostly measure it.
void PrintLoad(const char* When)
{
    double Load[3] = {};
    if (getloadavg(Load, 3) == 3)
        std::printf("machine load %s (1, 5, 15 minutes): %.2f %.2f %.2f on %d cores\n", When, Load[0], Load[1],
                    Load[2], QThread::idealThreadCount());
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    RegisterJPEGFileFormats();
    SetMessageDlgHook([](const QString& Msg, TMsgDlgType, TMsgDlgButtons, int) {
        std::fprintf(stderr, "box: %s\n", qPrintable(Msg));
        return mrOk;
    });
    const int Count = argc > 1 ? std::max(16, std::atoi(argv[1])) : 200;
    QTemporaryDir Work;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(Work.filePath(QStringLiteral("cache"))));

    PrintLoad("at the start");
    std::fprintf(stderr, "making %d photos of 4000 x 3000, twice...\n", Count);
    const QImage Photo = MakePhoto(4000, 3000);
    const QString Camera = MakeFolder(Work.filePath(QStringLiteral("camera")), Photo, Count, true);
    const QString Plain = MakeFolder(Work.filePath(QStringLiteral("plain")), Photo, Count, false);
    const TTimed Decode12 = FullDecode(Plain);
    TMadeThumbnail Made;
    const TTimed Eighth = BestOf3([&] { Made = MakeThumbnail(Plain, 128); });
    const TTimed Scaled = BestOf3([&] {
        TBitmap Bitmap;
        TDirectJPEGOptions Options;
        Options.ScaleRatio = 12;
        DecodeJPEGFile(Plain, Options, [&]() -> TBitmap& { return Bitmap; });
    });
    const auto Key = ThumbnailKeyOfFile(Plain);
    const TTimed Png = BestOf3([&] { EncodeThumbnailPng(Made.Image, *Key); });
    std::printf("one full decode, 12 MP (%.1f MB file), on one thread: %.1f ms (processor %.1f ms)\n",
                QFileInfo(Plain).size() / 1e6, Decode12.Wall, Decode12.Processor);
    std::printf("one thumbnail by a 1/8 decode on one thread: %.1f ms (processor %.1f ms, %.3f of the full "
                "decode's); of which the 1/8 decode alone %.1f ms (processor %.1f ms), the cache's PNG %.2f ms\n",
                Eighth.Wall, Eighth.Processor, Eighth.Processor / Decode12.Processor, Scaled.Wall, Scaled.Processor,
                Png.Processor);

    // The program as it stands when its strip starts: the window has been
    // painted once, so the first paint's one-time work (loading the font
    // database, the style) is not taken for the strip's.
    {
        TForm1 Window;
        Window.show();
        RunUntil([] { return false; }, 1);
    }
    // The same watch with nothing to do: what the machine's other work costs
    // the GUI thread by itself.
    double IdleGap = 0;
    {
        TGapWatch Idle;
        RunUntil([] { return false; }, 5);
        IdleGap = Idle.Longest;
    }
    const TStripRun CameraRun = ShowStrip(Camera, Count, true);
    const TStripRun PlainRun = ShowStrip(Plain, Count, true);
    const TStripRun Cached = ShowStrip(Plain, Count, false);

    // Going forward to a 24-megapixel picture decoded ahead.
    const QString Big = Work.filePath(QStringLiteral("big"));
    QDir().mkpath(Big);
    WriteJPEGFile(MakePhoto(6000, 4000), Big + QStringLiteral("/a.jpg"), false);
    QFile::copy(Big + QStringLiteral("/a.jpg"), Big + QStringLiteral("/b.jpg"));
    const double Decode24 = FullDecode(Big + QStringLiteral("/b.jpg")).Wall;
    // The median of three steps, with the GUI thread's own processor time
    // of that step: the rest is waiting for a core.
    TTimed Forward;
    double HeldBytes = 0;
    {
        const long Before = StatusKiB("VmRSS:");
        TForm1 Form;
        Form.show();
        std::vector<TTimed> Steps;
        for (int I = 0; I < 3; ++I) {
            Form.LoadPicture(Big + QStringLiteral("/a.jpg"));
            RunUntil([&] { return Form.Folder->DecodedAhead().Finished(); }, 60);
            HeldBytes = std::max(HeldBytes, (StatusKiB("VmRSS:") - Before) * 1024.0);
            const double Run = ThreadProcessorMilliseconds();
            const double Wall = MillisecondsOf([&] {
                Form.NextpictureClick(&Form);
                QCoreApplication::processEvents();
            });
            Steps.push_back({Wall, ThreadProcessorMilliseconds() - Run});
        }
        std::sort(Steps.begin(), Steps.end(), [](TTimed A, TTimed B) { return A.Wall < B.Wall; });
        Forward = Steps[1];
    }

    StripRows("with Exif thumbnails of 160 x 120 as cameras write them", CameraRun, Count, Decode12);
    StripRows("without Exif thumbnails (1/8 decodes)", PlainRun, Count, Decode12);
    std::printf("\n");
    Row("filled cache: first screenful shown / one full decode", Cached.FirstScreen / Decode12.Wall, 0.2);
    Row("next picture shown after Right, 24 MP, decoded ahead / one full decode", Forward.Wall / Decode24, 0.1);
    std::printf("memory held by the window with a 24 MP picture shown and the next decoded ahead, each with its "
                "pyramid and views: %.2f x one 24 MP picture (32-bit)\n",
                HeldBytes / (6000.0 * 4000 * 4));
    std::printf("longest time the GUI thread went without events with nothing to do (5 s): %.1f ms\n", IdleGap);
    std::printf("(cached screenful %.0f ms; forward %.1f ms, of which the GUI thread ran %.1f ms; 24 MP decode %.0f ms)\n",
                Cached.FirstScreen, Forward.Wall, Forward.Processor, Decode24);
    PrintLoad("at the end");
    return 0;
}
