// JPEG speed and memory: the control's direct file loading, TJPEGBitmap's
// stream decoding and encoding, each against the plainest libjpeg code that
// does the same work, on a 24-megapixel photo-like JPEG made here. Prints the
// ratios and the peak memory of a full-size load.

#include "control/Pictora.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGRegistration.h"
#include "platform/Classes.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int PhotoWidth = 6000;
constexpr int PhotoHeight = 4000;

struct TPhoto {
    std::vector<uint8_t> Rgb;  // the source pixels, top row first
    QByteArray Jpeg;
    QString Path;
};
TPhoto* Photo = nullptr;

// Smooth gradients with texture and noise, compressed at quality 90, 4:2:0,
// like a camera picture.
void MakePhoto(TPhoto& P, const QString& Dir)
{
    P.Rgb.resize(size_t(PhotoWidth) * PhotoHeight * 3);
    uint32_t State = 12345;
    for (int Y = 0; Y < PhotoHeight; ++Y) {
        uint8_t* Row = P.Rgb.data() + size_t(Y) * PhotoWidth * 3;
        for (int X = 0; X < PhotoWidth; ++X) {
            State = State * 1664525u + 1013904223u;
            const int Noise = int(State >> 27) - 16;
            const int Wave = ((X / 40 + Y / 30) % 2) * 30;
            Row[3 * X + 0] = uint8_t(std::clamp(X * 200 / PhotoWidth + Wave + Noise, 0, 255));
            Row[3 * X + 1] = uint8_t(std::clamp(Y * 180 / PhotoHeight + 40 + Noise / 2, 0, 255));
            Row[3 * X + 2] = uint8_t(std::clamp(255 - (X + Y) * 200 / (PhotoWidth + PhotoHeight) - Wave + Noise, 0, 255));
        }
    }
    jpeg_compress_struct C;
    jpeg_error_mgr Err;
    C.err = jpeg_std_error(&Err);
    jpeg_create_compress(&C);
    unsigned char* Out = nullptr;
    unsigned long Size = 0;
    jpeg_mem_dest(&C, &Out, &Size);
    C.image_width = PhotoWidth;
    C.image_height = PhotoHeight;
    C.input_components = 3;
    C.in_color_space = JCS_RGB;
    jpeg_set_defaults(&C);
    jpeg_set_quality(&C, 90, TRUE);
    jpeg_start_compress(&C, TRUE);
    while (C.next_scanline < C.image_height) {
        JSAMPROW Row = P.Rgb.data() + size_t(C.next_scanline) * PhotoWidth * 3;
        jpeg_write_scanlines(&C, &Row, 1);
    }
    jpeg_finish_compress(&C);
    jpeg_destroy_compress(&C);
    P.Jpeg = QByteArray(reinterpret_cast<const char*>(Out), qsizetype(Size));
    std::free(Out);
    P.Path = Dir + QStringLiteral("/photo.jpg");
    QFile F(P.Path);
    F.open(QIODevice::WriteOnly);
    F.write(P.Jpeg);
}

// The plain decode: a jpeg_read_scanlines loop into one buffer.
void PlainDecode(jpeg_decompress_struct& D, int Denominator)
{
    jpeg_read_header(&D, TRUE);
    D.scale_num = 1;
    D.scale_denom = unsigned(Denominator);
    jpeg_start_decompress(&D);
    const size_t Stride = size_t(D.output_width) * D.output_components;
    std::unique_ptr<uint8_t[]> Buffer(new uint8_t[Stride * D.output_height]);
    while (D.output_scanline < D.output_height) {
        JSAMPROW Rows[8];
        for (int J = 0; J < 8; ++J)
            Rows[J] = Buffer.get() + Stride * std::min<size_t>(D.output_scanline + J, D.output_height - 1);
        jpeg_read_scanlines(&D, Rows, 8);
    }
    jpeg_finish_decompress(&D);
    benchmark::DoNotOptimize(Buffer[0]);
}

void BM_PlainDecodeFile(benchmark::State& State)
{
    for (auto _ : State) {
        std::FILE* F = std::fopen(QFile::encodeName(Photo->Path).constData(), "rb");
        jpeg_decompress_struct D;
        jpeg_error_mgr Err;
        D.err = jpeg_std_error(&Err);
        jpeg_create_decompress(&D);
        jpeg_stdio_src(&D, F);
        PlainDecode(D, int(State.range(0)));
        jpeg_destroy_decompress(&D);
        std::fclose(F);
    }
}

void BM_PlainDecodeMemory(benchmark::State& State)
{
    for (auto _ : State) {
        jpeg_decompress_struct D;
        jpeg_error_mgr Err;
        D.err = jpeg_std_error(&Err);
        jpeg_create_decompress(&D);
        jpeg_mem_src(&D, reinterpret_cast<const unsigned char*>(Photo->Jpeg.constData()), Photo->Jpeg.size());
        PlainDecode(D, 1);
        jpeg_destroy_decompress(&D);
    }
}

// The plain compression with the parameters TJPEGBitmap uses.
void BM_PlainEncode(benchmark::State& State)
{
    for (auto _ : State) {
        jpeg_compress_struct C;
        jpeg_error_mgr Err;
        C.err = jpeg_std_error(&Err);
        jpeg_create_compress(&C);
        unsigned char* Out = nullptr;
        unsigned long Size = 0;
        jpeg_mem_dest(&C, &Out, &Size);
        C.image_width = PhotoWidth;
        C.image_height = PhotoHeight;
        C.input_components = 3;
        C.in_color_space = JCS_RGB;
        jpeg_set_defaults(&C);
        jpeg_set_quality(&C, 85, TRUE);
        C.dct_method = JDCT_ISLOW;
        C.optimize_coding = TRUE;
        jpeg_start_compress(&C, TRUE);
        while (C.next_scanline < C.image_height) {
            JSAMPROW Rows[8];
            for (int J = 0; J < 8; ++J)
                Rows[J] = Photo->Rgb.data() +
                          size_t(PhotoWidth) * 3 * std::min<size_t>(C.next_scanline + J, PhotoHeight - 1);
            jpeg_write_scanlines(&C, Rows, std::min<unsigned>(8, C.image_height - C.next_scanline));
        }
        jpeg_finish_compress(&C);
        jpeg_destroy_compress(&C);
        std::free(Out);
    }
}

void BM_LoadImageFile(benchmark::State& State)
{
    TPictora Control(nullptr);
    Control.SetScaleRatio(Interval100(State.range(0)));
    for (auto _ : State)
        Control.LoadImageFile(Photo->Path);
    State.counters["width"] = Control.Picture()->Width();
}

void BM_LoadFromStream(benchmark::State& State)
{
    TMemoryStream Stream;
    Stream.Write(Photo->Jpeg.constData(), int32_t(Photo->Jpeg.size()));
    TJPEGBitmap Bitmap;
    for (auto _ : State) {
        Stream.SetPosition(0);
        Bitmap.LoadFromStream(Stream);
    }
}

void BM_SaveToStream(benchmark::State& State)
{
    TMemoryStream Source;
    Source.Write(Photo->Jpeg.constData(), int32_t(Photo->Jpeg.size()));
    Source.SetPosition(0);
    TJPEGBitmap Bitmap;
    Bitmap.LoadFromStream(Source);
    // The same pixels as the plain encoder's.
    QImage& Image = Bitmap.ImageForWriting();
    for (int Y = 0; Y < PhotoHeight; ++Y) {
        QRgb* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        const uint8_t* Src = Photo->Rgb.data() + size_t(Y) * PhotoWidth * 3;
        for (int X = 0; X < PhotoWidth; ++X)
            Row[X] = qRgb(Src[3 * X], Src[3 * X + 1], Src[3 * X + 2]);
    }
    for (auto _ : State) {
        TMemoryStream Out;
        Bitmap.SaveToStream(Out);
        benchmark::DoNotOptimize(Out.Memory());
    }
}

// Each case runs several times and the fastest run counts: on a shared
// machine the other runs measure the neighbours as much as the code.
double Fastest(const std::vector<double>& V) { return *std::min_element(V.begin(), V.end()); }

void Configure(benchmark::internal::Benchmark* B, int Repetitions)
{
    B->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(Repetitions)
        ->ComputeStatistics("min", Fastest)
        ->DisplayAggregatesOnly(true)
        ->UseRealTime();
}

BENCHMARK(BM_PlainDecodeFile)->Arg(1)->Arg(8)->Apply([](auto* B) { Configure(B, 8); });
BENCHMARK(BM_LoadImageFile)->Arg(100)->Arg(12)->Apply([](auto* B) { Configure(B, 8); });
BENCHMARK(BM_PlainDecodeMemory)->Apply([](auto* B) { Configure(B, 8); });
BENCHMARK(BM_LoadFromStream)->Apply([](auto* B) { Configure(B, 8); });
BENCHMARK(BM_PlainEncode)->Apply([](auto* B) { Configure(B, 5); });
BENCHMARK(BM_SaveToStream)->Apply([](auto* B) { Configure(B, 5); });

// Keeps the fastest run of every case (real and CPU time, milliseconds),
// keyed by function name and argument ("BM_LoadImageFile/100").
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    struct TTimes {
        double Real = 0, Cpu = 0;
    };
    std::map<std::string, TTimes> Times;
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& R : Runs)
            if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "min") {
                std::string Key = R.run_name.function_name;
                if (!R.run_name.args.empty())
                    Key += "/" + R.run_name.args;
                Times[Key] = {R.GetAdjustedRealTime(), R.GetAdjustedCPUTime()};
            }
        ConsoleReporter::ReportRuns(Runs);
    }
};

long ProcStatusKiB(const char* Field)
{
    std::ifstream F("/proc/self/status");
    std::string Line;
    const std::string Key = std::string(Field) + ":";
    while (std::getline(F, Line))
        if (Line.rfind(Key, 0) == 0)
            return std::atol(Line.c_str() + Key.size());
    return -1;
}

// Peak resident memory that Work adds, in bytes: the kernel's peak counter is
// reset first (clear_refs 5), so earlier allocations do not count.
template <class F>
double PeakBytes(F Work)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const long Before = ProcStatusKiB("VmRSS");
    Work();
    return double(ProcStatusKiB("VmHWM") - Before) * 1024.0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    RegisterJPEGFileFormats();
    QTemporaryDir Dir;
    TPhoto P;
    MakePhoto(P, Dir.path());
    Photo = &P;
    const double BitmapBytes = double(PhotoWidth) * PhotoHeight * 4;
    std::printf("Photo: %d x %d, %lld bytes of JPEG; 32-bit bitmap %.1f MiB\n", PhotoWidth, PhotoHeight,
                (long long)P.Jpeg.size(), BitmapBytes / 1048576.0);

    const double Direct = PeakBytes([&] {
        TPictora Control(nullptr);
        Control.LoadImageFile(P.Path);
    });
    TMemoryStream Stream;
    Stream.Write(P.Jpeg.constData(), int32_t(P.Jpeg.size()));
    Stream.SetPosition(0);
    const double FromStream = PeakBytes([&] {
        TJPEGBitmap Bitmap;
        Bitmap.LoadFromStream(Stream);
    });
    // A viewer loads one photo after another: the control already holds a
    // full-size picture, which is kept until the new one has been decoded.
    double Replacing = 0;
    {
        const long Base = ProcStatusKiB("VmRSS");
        TPictora Control(nullptr);
        Control.LoadImageFile(P.Path);
        const long Held = ProcStatusKiB("VmRSS");
        Replacing = PeakBytes([&] { Control.LoadImageFile(P.Path); }) + double(Held - Base) * 1024.0;
    }
    std::printf("Peak memory, full-size LoadImageFile: %.1f MiB = %.2f x the bitmap (target <= 2.5)\n",
                Direct / 1048576.0, Direct / BitmapBytes);
    std::printf("Peak memory, the same into a control holding a full-size picture: %.1f MiB = %.2f x the bitmap\n",
                Replacing / 1048576.0, Replacing / BitmapBytes);
    std::printf("Peak memory, TJPEGBitmap::LoadFromStream: %.1f MiB = %.2f x the bitmap\n", FromStream / 1048576.0,
                FromStream / BitmapBytes);

    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();

    auto Ratio = [&](const char* Ours, const char* Plain, double Target) {
        const auto A = Reporter.Times.find(Ours), B = Reporter.Times.find(Plain);
        if (A == Reporter.Times.end() || B == Reporter.Times.end() || B->second.Real <= 0 || B->second.Cpu <= 0)
            return;
        const double Real = A->second.Real / B->second.Real, Cpu = A->second.Cpu / B->second.Cpu;
        std::printf("%-22s / %-22s real %.3f  cpu %.3f  (target <= %.2f) %s\n", Ours, Plain, Real, Cpu, Target,
                    std::max(Real, Cpu) <= Target ? "ok" : "OVER");
    };
    std::printf("\nRatios of the fastest runs (ours / plain libjpeg):\n");
    Ratio("BM_LoadImageFile/100", "BM_PlainDecodeFile/1", 1.25);
    Ratio("BM_LoadImageFile/12", "BM_PlainDecodeFile/8", 1.25);
    Ratio("BM_LoadFromStream", "BM_PlainDecodeMemory", 1.15);
    Ratio("BM_SaveToStream", "BM_PlainEncode", 1.10);
    return 0;
}
