// The public pixel operations of TPictora on a 6000 x 4000 picture, each the
// whole method (load into the working pixel buffer, change, write back, free,
// repaint), against one memcpy of the picture's 72 MB 24-bit buffer. The
// summary at the end prints each operation as a multiple of that copy, with
// its target.
//
// Every iteration starts from the same photo-like picture: the pixels are
// restored outside the timed part, so amounts that would drift the picture
// to white or gray over many iterations measure the same work each time.
//
// Run: pixels_bench [--benchmark_repetitions=5] [--benchmark_filter=...]
// [--simd-level=N];
// "/threads:1" rows run the kernels and transfers on the calling thread only.
// The summary takes each benchmark's fastest repetition.
#include "control/Pictora.h"
#include "platform/Parallel.h"
#include "platform/PixelConvert.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace pictora;

namespace {

constexpr int W = 6000, H = 4000;
constexpr int64_t RowBytes = (3 * W + 3) & ~3;
constexpr int64_t DIBBytes = RowBytes * H;  // 72,000,000
constexpr int64_t PictureBytes = int64_t(W) * H * 4;  // 96,000,000, the 32-bit picture

struct TFixture {
    QWidget Parent;
    TPictora* Control;
    std::vector<uint8_t> Pixels;  // the picture's 32-bit pixels, to restore
    TBitmap GraphBox;             // the demonstration's 177 x 61 paint box

    TFixture()
    {
        Parent.resize(340, 260);
        Control = new TPictora(&Parent);
        Control->SetBounds(10, 10, 320, 240);
        Parent.show();

        // Smooth gradients with texture and noise, like a camera picture: a
        // realistic mix of saturations, hues and near-gray pixels.
        TBitmap Photo;
        Photo.SetSize(W, H);
        uint8_t* P = Photo.PixelsForWriting();
        uint32_t State = 12345;
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X, P += 4) {
                State = State * 1664525u + 1013904223u;
                const int Noise = int(State >> 27) - 16;
                const int Wave = ((X / 40 + Y / 30) % 2) * 30;
                P[0] = uint8_t(std::clamp(X * 200 / W + Wave + Noise, 0, 255));
                P[1] = uint8_t(std::clamp(Y * 180 / H + 40 + Noise / 2, 0, 255));
                P[2] = uint8_t(std::clamp(255 - (X + Y) * 200 / (W + H) - Wave + Noise, 0, 255));
                P[3] = 255;
            }
        Control->Picture()->SetBitmap(&Photo);
        const uint8_t* Own = Bitmap()->PixelsForWriting();
        Pixels.assign(Own, Own + int64_t(W) * H * 4);
        GraphBox.SetSize(177, 61);
        QApplication::processEvents();
    }

    TBitmap* Bitmap() { return dynamic_cast<TBitmap*>(Control->Picture()->Graphic()); }

    void Restore() { std::memcpy(Bitmap()->PixelsForWriting(), Pixels.data(), Pixels.size()); }
};

TFixture* Fixture = nullptr;


// One copy of Bytes: the baseline of the operations (the 24-bit buffer) and
// of the turns (the 32-bit picture).
void BM_Memcpy(benchmark::State& State, int64_t Bytes)
{
    std::vector<uint8_t> From(size_t(Bytes), 1), To(size_t(Bytes), 2);
    for (auto _ : State) {
        std::memcpy(To.data(), From.data(), From.size());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * Bytes);
}

// The least any whole-picture change in place costs: one read and one write
// of every 32-bit pixel (its fourth byte set, as every such change does), on
// the calling thread. A 32-bit picture is 4/3 of the 24-bit buffer that the
// copy above moves, so this pass is the floor of Invert's one-thread figure.
void BM_TouchPicture(benchmark::State& State)
{
    std::vector<uint32_t> Picture(size_t(PictureBytes / 4), 0x00808080u);
    for (auto _ : State) {
        // A cache line (16 pixels) at a time, asking for the line 1 KiB
        // ahead, as the invert kernel does.
        for (size_t I = 0; I < Picture.size(); I += 16) {
            __builtin_prefetch(Picture.data() + I + 256, 1);
            for (size_t J = I; J < std::min(I + 16, Picture.size()); ++J)
                Picture[J] |= 0xFF000000u;
        }
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * PictureBytes);
}

// One public operation; Arg(0) uses the worker pool as the control does,
// Arg(1) limits everything to the calling thread.
void BM_Operation(benchmark::State& State, const std::function<void(TPictora&)>& Operation)
{
    TFixture& F = *Fixture;
    pictora::SetParallelThreadCount(State.range(0) == 1 ? 1 : 64);
    // One untimed call first: the pixel memory the control keeps between
    // calls is taken and touched here, as after any earlier operation.
    F.Restore();
    Operation(*F.Control);
    for (auto _ : State) {
        State.PauseTiming();
        F.Restore();
        State.ResumeTiming();
        Operation(*F.Control);
        benchmark::ClobberMemory();
    }
    pictora::SetParallelThreadCount(64);
    F.Restore();
}

struct TOperation {
    const char* Name;
    double Target;  // multiple of the copy, with the worker pool
    std::function<void(TPictora&)> Run;
    double OneTarget = 0;  // multiple of the copy on one thread; 0: none
};

const std::vector<TOperation>& Operations()
{
    static const std::vector<TOperation> List = {
        {"Invert", 3, [](TPictora& C) { C.Invert(); }, 0.6},
        {"FlipHorizontal", 3, [](TPictora& C) { C.FlipHorizontal(); }},
        {"FlipVertical", 3, [](TPictora& C) { C.FlipVertical(); }, 2.0},
        {"RotateRight", 3, [](TPictora& C) { C.RotateRight(); }},
        {"Rotate180", 3, [](TPictora& C) { C.Rotate180(); }},
        {"Contrast AdjustColors(0,50,0)", 3, [](TPictora& C) { C.AdjustColors(0, 50, 0); }},
        {"ToGray", 6, [](TPictora& C) { C.ToGray(); }},
        {"DrawGraph brightness", 6,
         [](TPictora& C) { C.DrawGraph(1, true, Fixture->GraphBox.Canvas(), 0, 0, 177, 61); }},
        {"DrawGraph saturation", 6,
         [](TPictora& C) { C.DrawGraph(2, true, Fixture->GraphBox.Canvas(), 0, 0, 177, 61); }},
        {"AdjustBrightness(30)", 12, [](TPictora& C) { C.AdjustBrightness(30); }, 10},
        {"AdjustSaturation(40)", 12, [](TPictora& C) { C.AdjustSaturation(40); }, 8},
        {"AdjustColors(40,50,30)", 20, [](TPictora& C) { C.AdjustColors(40, 50, 30); }},
    };
    return List;
}

// Collects each benchmark's real time per iteration for the summary: the
// fastest of its repetitions (--benchmark_repetitions=N), the figure least
// disturbed by other work on the machine.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Times;
    // The same for the calling thread's processor time: on a loaded machine
    // the one-thread rows are compared by it as well, since waiting for a
    // core counts in real time.
    std::map<std::string, double> CpuTimes;
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        const auto Keep = [](std::map<std::string, double>& Map, const std::string& Name, double Time) {
            const auto [It, New] = Map.emplace(Name, Time);
            if (!New)
                It->second = std::min(It->second, Time);
        };
        for (const Run& R : Runs)
            if (R.run_type == Run::RT_Iteration && R.iterations > 0) {
                Keep(Times, R.benchmark_name(), R.GetAdjustedRealTime());
                Keep(CpuTimes, R.benchmark_name(), R.GetAdjustedCPUTime());
            }
        ConsoleReporter::ReportRuns(Runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    // --simd-level=N (0 scalar .. 3 AVX-512) measures a lower level than the
    // processor's.
    for (int I = 1; I < argc; ++I)
        if (std::strncmp(argv[I], "--simd-level=", 13) == 0)
            pictora::SetSimdLevel(pictora::TSimdLevel(std::atoi(argv[I] + 13)));
    benchmark::Initialize(&argc, argv);
    Fixture = new TFixture;

    benchmark::RegisterBenchmark("BM_Memcpy", BM_Memcpy, DIBBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_Memcpy32", BM_Memcpy, PictureBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_TouchPicture", BM_TouchPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const TOperation& Op : Operations())
        benchmark::RegisterBenchmark(Op.Name, BM_Operation, Op.Run)
            ->ArgName("threads")
            ->Arg(0)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();

    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);

    const auto Base = Reporter.Times.find("BM_Memcpy/real_time");
    if (Base != Reporter.Times.end() && Base->second > 0) {
        std::printf("\n6000 x 4000 pixels, %.1f MB 24-bit buffer; memcpy %.2f ms; worker pool of %d threads; "
                    "SIMD level %d\n",
                    DIBBytes / 1e6, Base->second, pictora::ParallelThreadCount(), int(pictora::SimdLevel()));
        const auto BaseCpu = Reporter.CpuTimes.find("BM_Memcpy/real_time");
        std::printf("%-32s %8s %10s %10s %8s %10s %10s %10s %8s\n", "operation", "ms", "x memcpy", "target", "",
                    "1 thread", "1 thr cpu", "target", "");
        for (const TOperation& Op : Operations()) {
            const auto Pool = Reporter.Times.find(std::string(Op.Name) + "/threads:0/real_time");
            const auto One = Reporter.Times.find(std::string(Op.Name) + "/threads:1/real_time");
            if (Pool == Reporter.Times.end() && One == Reporter.Times.end())
                continue;
            const double Ratio = Pool != Reporter.Times.end() ? Pool->second / Base->second : -1;
            const double OneRatio = One != Reporter.Times.end() ? One->second / Base->second : -1;
            const auto OneCpu = Reporter.CpuTimes.find(std::string(Op.Name) + "/threads:1/real_time");
            const double OneCpuRatio =
                OneCpu != Reporter.CpuTimes.end() && BaseCpu->second > 0 ? OneCpu->second / BaseCpu->second : -1;
            const char* OneVerdict = OneRatio < 0 || Op.OneTarget == 0 ? "" : OneRatio <= Op.OneTarget ? "ok" : "MISSED";
            std::printf("%-32s %8.1f %10.2f %10.0f %8s %10.2f %10.2f %10.1f %8s\n", Op.Name,
                        Pool != Reporter.Times.end() ? Pool->second : -1.0, Ratio, Op.Target,
                        Ratio < 0 ? "" : Ratio <= Op.Target ? "ok" : "MISSED", OneRatio, OneCpuRatio, Op.OneTarget,
                        OneVerdict);
        }
        std::printf("(x memcpy: the whole method with the worker pool; 1 thread: the same on the calling "
                    "thread only, in real and in processor time, a target of 0.0 meaning none; fastest repetition "
                    "of each)\n");
        const auto Touch = Reporter.Times.find("BM_TouchPicture/real_time");
        const auto TouchCpu = Reporter.CpuTimes.find("BM_TouchPicture/real_time");
        if (Touch != Reporter.Times.end())
            std::printf("One read and write of the %.0f MB 32-bit picture in place / memcpy: %.2f, in processor time "
                        "%.2f (the floor of any in-place change, Invert's included)\n",
                        PictureBytes / 1e6, Touch->second / Base->second, TouchCpu->second / BaseCpu->second);
        // A turn works on the 32-bit picture itself, not on the 24-bit buffer.
        const auto Copy32 = Reporter.Times.find("BM_Memcpy32/real_time");
        const auto Turn = Reporter.Times.find("RotateRight/threads:1/real_time");
        const auto Copy32Cpu = Reporter.CpuTimes.find("BM_Memcpy32/real_time");
        const auto TurnCpu = Reporter.CpuTimes.find("RotateRight/threads:1/real_time");
        if (Copy32 != Reporter.Times.end() && Turn != Reporter.Times.end())
            std::printf("RotateRight on 1 thread / memcpy of the %.0f MB 32-bit picture (%.2f ms): %.2f, in "
                        "processor time %.2f (target <= 3.0) %s\n",
                        PictureBytes / 1e6, Copy32->second, Turn->second / Copy32->second,
                        TurnCpu->second / Copy32Cpu->second, Turn->second / Copy32->second <= 3.0 ? "ok" : "MISSED");
    }
    delete Fixture;
    benchmark::Shutdown();
    return 0;
}
