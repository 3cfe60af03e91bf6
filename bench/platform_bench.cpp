// Pixel transfers between a 6000 x 4000 bitmap and its 72 MB 24-bit DIB
// buffer, each printed as a multiple of one memcpy of that buffer.
#include "platform/DIB.h"
#include "platform/Graphics.h"
#include "platform/Parallel.h"
#include "platform/PixelConvert.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace pictora;

namespace {

constexpr int W = 6000, H = 4000;
// Each 24-bit row is padded up to a multiple of 4 bytes: 3 * 6000 = 18000 is already a multiple,
// so RowBytes is 18000 and DIBBytes is 18000 * 4000 = 72,000,000.
constexpr int64_t RowBytes = (3 * W + 3) & ~3;
constexpr int64_t DIBBytes = RowBytes * H;

// One bitmap, the 24-bit buffer it is transferred to and from, and a second buffer of the same
// size as the memcpy target. Fixture() builds it once and every benchmark shares it.
struct TFixture {
    int Width, Height;
    int64_t Bytes;  // of the 24-bit DIB
    TBitmap Bitmap;
    // Filling both vectors writes every byte, so their pages are touched before the first timed
    // copy.
    std::vector<uint8_t> Buffer, Copy;
    BITMAPINFO Info{};

    TFixture(int AWidth, int AHeight)
        : Width(AWidth), Height(AHeight), Bytes(((3 * int64_t(AWidth) + 3) & ~3) * AHeight),
          Buffer(size_t(Bytes), 1), Copy(size_t(Bytes), 2)
    {
        Bitmap.SetWidth(Width);
        Bitmap.SetHeight(Height);
        // The bitmap holds 4 bytes per pixel. The pattern varies from byte to byte, so the
        // conversion never sees a constant picture.
        uint8_t* P = Bitmap.Handle()->PixelsForWriting();
        for (int64_t i = 0; i < int64_t(Width) * Height * 4; ++i)
            P[i] = uint8_t(i * 7 + (i >> 12));
        // The header describes an uncompressed 24-bit picture of Width x Height with image size
        // Bytes. Each GetDIBits/SetDIBits call below therefore converts between the bitmap's
        // 4-byte pixels and padded 3-byte rows.
        Info.bmiHeader = {40, Width, Height, 1, 24, BI_RGB, uint32_t(Bytes), 0, 0, 0, 0};
    }
};

TFixture& Fixture()
{
    // A function-local static is built on first use, inside a benchmark but before its timed loop,
    // and after main has created the application.
    static TFixture F(W, H);
    return F;
}

void BM_Memcpy(benchmark::State& State)
{
    TFixture& F = Fixture();
    for (auto _ : State) {
        // ClobberMemory keeps the compiler from dropping the copy, whose result is never read.
        std::memcpy(F.Copy.data(), F.Buffer.data(), F.Buffer.size());
        benchmark::ClobberMemory();
    }
}

void BM_GetDIBits(benchmark::State& State)
{
    TFixture& F = Fixture();
    for (auto _ : State) {
        // The whole picture moves in one call, rows 0 to H.
        GetDIBits(F.Bitmap.Handle(), 0, H, F.Buffer.data(), &F.Info, DIB_RGB_COLORS);
        benchmark::ClobberMemory();
    }
}

void BM_SetDIBits(benchmark::State& State)
{
    TFixture& F = Fixture();
    for (auto _ : State) {
        SetDIBits(F.Bitmap.Handle(), 0, H, F.Buffer.data(), &F.Info, DIB_RGB_COLORS);
        benchmark::ClobberMemory();
    }
}

// The working pixel buffer's pattern: one call per piece of at most 65500
// bytes of whole rows, the pieces spread over the worker pool.
template <bool Get>
void BM_Pieces(benchmark::State& State)
{
    TFixture& F = Fixture();
    // Rows = 65500 / 18000 = 3 rows per piece (54,000 bytes), and Pieces = (4000 + 2) / 3 = 1334.
    const int64_t Rows = 65500 / RowBytes;
    const int64_t Pieces = (H + Rows - 1) / Rows;
    for (auto _ : State) {
        HBITMAP Handle = F.Bitmap.Handle();
        // Each task gets a range [B, E) of piece indices.
        pictora::ParallelFor(Pieces, 8, [&](int64_t B, int64_t E) {
            for (int64_t p = B; p < E; ++p) {
                uint8_t* Piece = F.Buffer.data() + p * Rows * RowBytes;
                // Only the last piece is short: 4000 - 1333 * 3 = 1 row.
                const uint32_t N = uint32_t(std::min<int64_t>(Rows, H - p * Rows));
                if (Get)
                    GetDIBits(Handle, uint32_t(p * Rows), N, Piece, &F.Info, DIB_RGB_COLORS);
                else
                    SetDIBits(Handle, uint32_t(p * Rows), N, Piece, &F.Info, DIB_RGB_COLORS);
            }
        });
        benchmark::ClobberMemory();
    }
}

void BM_GetDIBitsOneThread(benchmark::State& State)
{
    // The thread count is global, so it is set back to 64 afterwards rather than carrying over
    // into the benchmarks that run later.
    pictora::SetParallelThreadCount(1);
    BM_GetDIBits(State);
    pictora::SetParallelThreadCount(64);
}

void BM_SetDIBitsOneThread(benchmark::State& State)
{
    pictora::SetParallelThreadCount(1);
    BM_SetDIBits(State);
    pictora::SetParallelThreadCount(64);
}

// The same transfers with the scalar row conversion, against which the
// vector levels are measured.
template <bool Get>
void BM_Scalar(benchmark::State& State)
{
    // The SIMD level is global too, so it is saved and restored around the run.
    const pictora::TSimdLevel Saved = pictora::SimdLevel();
    pictora::SetSimdLevel(pictora::TSimdLevel::Scalar);
    if (Get)
        BM_GetDIBits(State);
    else
        BM_SetDIBits(State);
    pictora::SetSimdLevel(Saved);
}

// Load, invert every byte, store: the shape of a whole pixel operation.
void BM_InvertRoundTrip(benchmark::State& State)
{
    TFixture& F = Fixture();
    for (auto _ : State) {
        GetDIBits(F.Bitmap.Handle(), 0, F.Height, F.Buffer.data(), &F.Info, DIB_RGB_COLORS);
        // The buffer splits into 72,000,000 / 64 = 1,125,000 blocks of eight 64-bit words with no
        // remainder. A block range [B, E) therefore covers words B * 8 to E * 8.
        pictora::ParallelFor(int64_t(F.Buffer.size()) / 64, 4096, [&](int64_t B, int64_t E) {
            uint64_t* P = reinterpret_cast<uint64_t*>(F.Buffer.data());
            for (int64_t i = B * 8; i < E * 8; ++i)
                P[i] = ~P[i];
        });
        SetDIBits(F.Bitmap.Handle(), 0, F.Height, F.Buffer.data(), &F.Info, DIB_RGB_COLORS);
        benchmark::ClobberMemory();
    }
}

// UseRealTime adds "/real_time" to each run name, which is the suffix main looks up.
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetDIBits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetDIBits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pieces<true>)->Name("BM_GetDIBitsPieces")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pieces<false>)->Name("BM_SetDIBitsPieces")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetDIBitsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetDIBitsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InvertRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scalar<true>)->Name("BM_GetDIBitsScalar")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scalar<false>)->Name("BM_SetDIBitsScalar")->Unit(benchmark::kMillisecond)->UseRealTime();

// Collects each benchmark's time per iteration for the summary.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Times;
    // These are the names whose median aggregate has already been stored.
    std::set<std::string> Medians;
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        // With --benchmark_repetitions the median stands for the runs.
        for (const Run& R : Runs) {
            // Without repetitions, a benchmark's last iteration run stays in Times. With
            // repetitions, each run overwrites the previous one until the median replaces it, and
            // after that no further run can overwrite it.
            if (R.run_type == Run::RT_Iteration && R.iterations > 0 && !Medians.count(R.run_name.str()))
                Times[R.run_name.str()] = R.GetAdjustedRealTime();
            if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median") {
                Medians.insert(R.run_name.str());
                Times[R.run_name.str()] = R.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(Runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // The platform is set only when the caller has not chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // When BM_Memcpy was filtered out or measured zero, there is nothing to divide by, so no
    // summary is printed.
    const auto Base = Reporter.Times.find("BM_Memcpy/real_time");
    if (Base == Reporter.Times.end() || Base->second <= 0)
        return 0;
    std::printf("\n6000 x 4000 pixels, %.1f MB 24-bit buffer, %d threads, SIMD level %d\n", DIBBytes / 1e6,
                pictora::ParallelThreadCount(), int(pictora::SimdLevel()));
    std::printf("%-34s %10s %14s\n", "transfer", "ms", "x memcpy");
    // The std::map lists the rows in name order, not in run order.
    for (const auto& [Name, Time] : Reporter.Times)
        std::printf("%-34s %10.2f %14.2f\n", Name.c_str(), Time, Time / Base->second);
    // The vector row conversion against the scalar one on the same transfer:
    // below 1.00 it pays off.
    std::printf("\n%-34s %10s\n", "vector / scalar", "ratio");
    // The ratio is printed only when both the current-level run and its scalar run are present.
    for (const char* Op : {"BM_GetDIBits", "BM_SetDIBits"}) {
        const auto Vector = Reporter.Times.find(std::string(Op) + "/real_time");
        const auto Scalar = Reporter.Times.find(std::string(Op) + "Scalar/real_time");
        if (Vector != Reporter.Times.end() && Scalar != Reporter.Times.end() && Scalar->second > 0)
            std::printf("%-34s %10.2f\n", Op, Vector->second / Scalar->second);
    }
    benchmark::Shutdown();
    return 0;
}
