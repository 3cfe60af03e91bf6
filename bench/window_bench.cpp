// The demonstration window with a 24-megapixel photo loaded, driven offscreen:
// one slider move end to end (the adjustment, the effects applied again, the
// picture repainted and both graphs drawn) at the window's first size and at
// 1920 x 1080, and a full-size save as JPEG against "pictora adjust" of the
// same file. Baselines measured in the same run: a copy of the preview's
// bytes, and the command-line tool. The summary at the end gives each figure
// against its target (the first paint of a load against a plain decode;
// 5 ms and 16 ms per move; a save at most 1.3 times the
// tool's adjust). Viewing rows at 1920 x 1080: a slider move at 100 %, one
// zoom step, one pan frame, the peak memory with the photo, an effect and
// the pyramid against the 32-bit picture, and how flat a fine black-and-white
// grid looks fitted (the standard deviation of its gray levels).
//
//   QT_QPA_PLATFORM=offscreen build/bench/window_bench
#include "app/Unit1.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGRegistration.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QSettings>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace pictora;

namespace {

constexpr int PhotoWidth = 6000;
constexpr int PhotoHeight = 4000;

struct TBench {
    QTemporaryDir Dir;
    QString Photo;
    std::unique_ptr<TForm1> Form;
    // Time and iterations by benchmark, summed over repetitions.
    std::map<std::string, std::pair<double, int64_t>> Runs;
};
TBench* Bench = nullptr;

// A photo-like scene: sky gradient, a sun, hills, textured ground and noise,
// so the encoder and the adjustments see ordinary photographic content.
QImage MakeScene(int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_RGB32);
    uint32_t State = 12345;
    for (int Y = 0; Y < Height; ++Y) {
        QRgb* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        const double V = double(Y) / Height;
        for (int X = 0; X < Width; ++X) {
            const double U = double(X) / Width;
            State = State * 1664525u + 1013904223u;
            const int Noise = int(State >> 29) - 4;
            const double Hill = 0.55 + 0.08 * std::sin(U * 9.0) + 0.04 * std::sin(U * 23.0 + 1.0);
            int R, G, B;
            if (V < Hill) {
                const double Dx = U - 0.7, Dy = V - 0.2;
                const bool Sun = Dx * Dx + Dy * Dy < 0.004;
                R = Sun ? 255 : int(90 + 100 * V);
                G = Sun ? 230 : int(140 + 80 * V);
                B = Sun ? 120 : int(230 - 40 * V);
            } else {
                const int Texture = int(40 * std::sin(U * 400.0) * std::sin(V * 300.0));
                R = 70 + Texture + int(60 * U);
                G = 120 + Texture / 2 + int(50 * (1 - V));
                B = 40 + int(30 * V);
            }
            Row[X] = qRgb(std::clamp(R + Noise, 0, 255), std::clamp(G + Noise, 0, 255), std::clamp(B + Noise, 0, 255));
        }
    }
    return Image;
}

void Settle()
{
    for (int I = 0; I < 5; ++I)
        QApplication::processEvents();
}

void Record(benchmark::State& State, const std::string& Name, double Total)
{
    auto& [Seconds, Iterations] = Bench->Runs[Name];
    Seconds += Total;
    Iterations += int64_t(State.iterations());
}

// One move of the saturation slider (the move that recomputes every stage)
// with one effect in force, then the picture repainted; the graphs are drawn
// by the move itself.
void MoveSlider(benchmark::State& State, QSize WindowSize, const std::string& Name)
{
    TForm1& Form = *Bench->Form;
    Form.resize(WindowSize);
    Settle();
    Form.ResetClick(nullptr);
    Form.Togray2->trigger();
    int Value = 10;
    double Total = 0;
    for (auto _ : State) {
        const auto Start = std::chrono::steady_clock::now();
        Value = Value == 10 ? 11 : 10;
        Form.saturation->setValue(Value);
        Form.img->repaint();
        Total += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    }
    Record(State, Name, Total);
    State.counters["preview_pixels"] = double(Form.img->Picture()->Width()) * Form.img->Picture()->Height();
}

// Baseline: copying the preview's bytes once.
void CopyPreview(benchmark::State& State, QSize WindowSize, const std::string& Name)
{
    TForm1& Form = *Bench->Form;
    Form.resize(WindowSize);
    Settle();
    const QImage Preview = Form.img->Picture()->Bitmap()->Image();
    std::vector<uint8_t> Target(size_t(Preview.sizeInBytes()));
    double Total = 0;
    for (auto _ : State) {
        const auto Start = std::chrono::steady_clock::now();
        std::memcpy(Target.data(), Preview.constBits(), Target.size());
        benchmark::DoNotOptimize(Target.data());
        benchmark::ClobberMemory();
        Total += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    }
    Record(State, Name, Total);
}

// The slider move at 100 %: only the visible part is adjusted.
void BM_SliderMove_100Percent(benchmark::State& State)
{
    Bench->Form->resize(1920, 1080);
    Settle();
    Bench->Form->ZoomTo(1.0);
    MoveSlider(State, QSize(1920, 1080), "move_100");
    Bench->Form->FitToWindow();
}

// One zoom step (alternately in and out around 100 %), the visible part
// rendered from the pyramid, adjusted, the effects applied, repainted.
void BM_ZoomStep(benchmark::State& State)
{
    TForm1& Form = *Bench->Form;
    Form.resize(1920, 1080);
    Settle();
    Form.ZoomTo(1.0);
    int Direction = 1;
    double Total = 0;
    for (auto _ : State) {
        const auto Start = std::chrono::steady_clock::now();
        Form.StepZoom(Direction);
        Form.img->repaint();
        Total += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        Direction = -Direction;
    }
    Record(State, "zoom", Total);
    Form.FitToWindow();
}

// One frame of a drag at 100 %: 8 pixels one way, then back.
void BM_PanFrame(benchmark::State& State)
{
    TForm1& Form = *Bench->Form;
    Form.resize(1920, 1080);
    Settle();
    Form.ZoomTo(1.0);
    double Step = 8;
    double Total = 0;
    for (auto _ : State) {
        const auto Start = std::chrono::steady_clock::now();
        Form.PanBy(QPointF(Step, Step));
        Form.img->repaint();
        Total += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        Step = -Step;
    }
    Record(State, "pan", Total);
    Form.FitToWindow();
}

void BM_CopyPreview_FirstSize(benchmark::State& State) { CopyPreview(State, Bench->Form->minimumSize(), "copy_first"); }
void BM_SliderMove_FirstSize(benchmark::State& State) { MoveSlider(State, Bench->Form->minimumSize(), "move_first"); }
void BM_CopyPreview_1920x1080(benchmark::State& State) { CopyPreview(State, QSize(1920, 1080), "copy_large"); }
void BM_SliderMove_1920x1080(benchmark::State& State) { MoveSlider(State, QSize(1920, 1080), "move_large"); }

// The full-size picture with the sliders' amounts, written as JPEG.
void BM_SaveFullSizeJPEG(benchmark::State& State)
{
    TForm1& Form = *Bench->Form;
    Form.ResetClick(nullptr);
    Form.saturation->setValue(20);
    Form.contrast->setValue(-10);
    Form.lightness->setValue(15);
    const QString Target = Bench->Dir.filePath("saved.jpg");
    double Total = 0;
    for (auto _ : State) {
        QFile::remove(Target);
        const auto Start = std::chrono::steady_clock::now();
        if (!Form.SavePicture(Target))
            State.SkipWithError("the save failed");
        Total += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    }
    Record(State, "save", Total);
}

// Baseline: the command-line tool adjusting the same file with the same
// amounts (start, decode, adjust, encode, write).
void BM_PictoraAdjust(benchmark::State& State)
{
    const QString Program = QStringLiteral(PICTORA_CLI_PROGRAM);
    if (Program.isEmpty()) {
        State.SkipWithError("the command-line tool is not built");
        return;
    }
    const QString Target = Bench->Dir.filePath("adjusted.jpg");
    double Total = 0;
    for (auto _ : State) {
        QFile::remove(Target);
        const auto Start = std::chrono::steady_clock::now();
        QProcess Tool;
        Tool.start(Program, {"adjust", "--saturation", "20", "--contrast", "-10", "--brightness", "15", Bench->Photo,
                             "-o", Target});
        if (!Tool.waitForFinished(120000) || Tool.exitCode() != 0)
            State.SkipWithError("pictora adjust failed");
        Total += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    }
    Record(State, "tool", Total);
}

BENCHMARK(BM_CopyPreview_FirstSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SliderMove_FirstSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyPreview_1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SliderMove_1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliderMove_100Percent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFullSizeJPEG)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PictoraAdjust)->Unit(benchmark::kMillisecond)->Iterations(3);

// Seconds from the load call to img's first paint, and of a plain full-size
// decode of the same file with the direct JPEG decoder; the best of Runs.
struct TFirstPaint {
    double Paint = 0;
    double Decode = 0;
};

class TPaintWatch : public QObject {
public:
    std::chrono::steady_clock::time_point Painted;
    bool Seen = false;
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint && !Seen) {
            Seen = true;
            Painted = std::chrono::steady_clock::now();
        }
        return false;
    }
};

TFirstPaint MeasureFirstPaint(int Runs)
{
    TForm1& Form = *Bench->Form;
    Form.resize(1920, 1080);
    Settle();
    TFirstPaint Best{1e9, 1e9};
    TPaintWatch Watch;
    Form.img->installEventFilter(&Watch);
    for (int I = 0; I < Runs; ++I) {
        Form.ResetClick(nullptr);
        Watch.Seen = false;
        const auto Start = std::chrono::steady_clock::now();
        Form.LoadPicture(Bench->Photo);
        if (Watch.Seen)
            Best.Paint = std::min(Best.Paint, std::chrono::duration<double>(Watch.Painted - Start).count());
        TPictora Plain(nullptr);
        const auto DecodeStart = std::chrono::steady_clock::now();
        Plain.LoadJPEGFile(Bench->Photo);
        Best.Decode = std::min(Best.Decode,
                               std::chrono::duration<double>(std::chrono::steady_clock::now() - DecodeStart).count());
    }
    Form.img->removeEventFilter(&Watch);
    return Best;
}

// Kibibytes of a "VmRSS" or "VmHWM" line of /proc/self/status (0 if absent).
double StatusKiB(const char* Field)
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& Line : Status.readAll().split('\n'))
        if (Line.startsWith(Field))
            return Line.mid(int(std::strlen(Field)) + 1).trimmed().split(' ').first().toDouble();
    return 0;
}

// The standard deviation of the green levels of Image.
double GrayDeviation(const QImage& Image)
{
    double Sum = 0, Squares = 0;
    const double N = double(Image.width()) * Image.height();
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X) {
            const double V = qGreen(Image.pixel(X, Y));
            Sum += V;
            Squares += V * V;
        }
    return std::sqrt(std::max(0.0, Squares / N - (Sum / N) * (Sum / N)));
}

// The largest deviation of 1-pixel black-and-white grids (columns, rows,
// a checkerboard) of 6000 x 4000 fitted into the window at the first size
// and at 1920 x 1080 (reductions of about 27 and 3.6).
double SmoothFitDeviation()
{
    TForm1& Form = *Bench->Form;
    Form.ResetClick(nullptr);
    double Worst = 0;
    const std::function<bool(int, int)> Grids[] = {[](int X, int) { return X % 2 == 1; },
                                                   [](int, int Y) { return Y % 2 == 1; },
                                                   [](int X, int Y) { return (X + Y) % 2 == 1; }};
    for (const auto& White : Grids) {
        QImage Grid(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
        for (int Y = 0; Y < PhotoHeight; ++Y) {
            auto* Row = reinterpret_cast<QRgb*>(Grid.scanLine(Y));
            for (int X = 0; X < PhotoWidth; ++X)
                Row[X] = White(X, Y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
        const QString Path = Bench->Dir.filePath("grid.bmp");
        TBitmap Writer;
        Writer.FromQImage(Grid);
        Writer.SaveToFile(Path);
        for (const QSize Size : {Form.minimumSize(), QSize(1920, 1080)}) {
            Form.resize(Size);
            Settle();
            Form.LoadPicture(Path);
            Worst = std::max(Worst, GrayDeviation(Form.img->Picture()->Bitmap()->Image()));
        }
    }
    return Worst;
}

void PrintSummary(double BaseKiB, double PeakKiB, double Deviation, const TFirstPaint& First)
{
    // Seconds per iteration over every repetition.
    auto Get = [](const char* Name) {
        const auto It = Bench->Runs.find(Name);
        return It == Bench->Runs.end() || It->second.second == 0 ? 0.0
                                                                 : It->second.first / double(It->second.second);
    };
    std::printf("\nSummary (24-megapixel photo, one effect in force):\n");
    std::printf("  %-32s %8.1f ms = %.2f x a plain full-size decode (%.1f ms; target at most 0.5 x)\n",
                "first picture painted", First.Paint * 1e3, First.Paint / First.Decode, First.Decode * 1e3);
    const struct {
        const char* What;
        const char* Move;
        const char* Copy;
        double TargetMs;
    } Moves[] = {{"slider move at the first size", "move_first", "copy_first", 5.0},
                 {"slider move at 1920 x 1080", "move_large", "copy_large", 16.0},
                 {"slider move at 1920 x 1080, 100 %", "move_100", "copy_large", 16.0},
                 {"zoom step at 1920 x 1080", "zoom", "copy_large", 16.0},
                 {"pan frame at 1920 x 1080", "pan", "copy_large", 8.0}};
    for (const auto& M : Moves) {
        const double Ms = Get(M.Move) * 1e3;
        const double Copy = Get(M.Copy);
        std::printf("  %-32s %8.3f ms = %.2f x the %.0f ms target; %.0f x a copy of the preview\n", M.What, Ms,
                    Ms / M.TargetMs, M.TargetMs, Copy > 0 ? Get(M.Move) / Copy : 0.0);
    }
    const double Save = Get("save"), Tool = Get("tool");
    if (Save > 0 && Tool > 0)
        std::printf("  %-32s %8.1f ms = %.2f x pictora adjust (%.1f ms; target at most 1.30 x)\n",
                    "full-size JPEG save", Save * 1e3, Save / Tool, Tool * 1e3);
    const double PictureKiB = double(PhotoWidth) * PhotoHeight * 4 / 1024;
    std::printf("  %-32s %8.0f MiB above the start = %.2f x the 32-bit picture (target at most 2.0 x)\n",
                "peak memory, photo + effect", (PeakKiB - BaseKiB) / 1024, (PeakKiB - BaseKiB) / PictureKiB);
    std::printf("  %-32s %8.2f levels (target at most 4; nearest neighbour gives about 127)\n",
                "smooth fit of a 1-pixel grid", Deviation);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication Application(argc, argv);
    RegisterJPEGFileFormats();
    // An existing file is replaced without asking.
    SetMessageDlgHook([](const QString& Msg, TMsgDlgType, TMsgDlgButtons, int) {
        std::fprintf(stderr, "%s\n", Msg.toLocal8Bit().constData());
        return 6;
    });
    benchmark::Initialize(&argc, argv);

    TBench State;
    Bench = &State;
    State.Photo = State.Dir.filePath("photo.jpg");
    {
        TJPEGBitmap Writer;
        Writer.FromQImage(MakeScene(PhotoWidth, PhotoHeight));
        Writer.SaveToFile(State.Photo);
    }
    // The window's remembered settings go to the temporary folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, State.Dir.filePath("settings"));
    State.Form = std::make_unique<TForm1>();
    State.Form->show();
    Settle();
    const double BaseKiB = StatusKiB("VmRSS:");
    State.Form->resize(1920, 1080);
    Settle();
    State.Form->LoadPicture(State.Photo);
    State.Form->Togray2->trigger();
    Settle();
    const double PeakKiB = StatusKiB("VmHWM:");

    benchmark::RunSpecifiedBenchmarks();
    const TFirstPaint First = MeasureFirstPaint(3);
    const double Deviation = SmoothFitDeviation();
    PrintSummary(BaseKiB, PeakKiB, Deviation, First);
    State.Form.reset();
    Bench = nullptr;
    benchmark::Shutdown();
    return 0;
}
