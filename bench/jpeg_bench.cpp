// JPEG speed and memory: the control's direct file loading, TJPEGBitmap's
// stream decoding and encoding, each against the plainest libjpeg code that
// does the same work, on a 24-megapixel photo-like JPEG made here. Prints the
// ratios and the peak memory of a full-size load.

#include "control/Pictora.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGRegistration.h"
#include "jpeg/LosslessTransform.h"
#include "platform/Classes.h"
#include "platform/ColorProfile.h"

#include <QApplication>
#include <QColorSpace>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

using namespace pictora;

namespace {

constexpr int PhotoWidth = 6000;
constexpr int PhotoHeight = 4000;

struct TPhoto {
    std::vector<uint8_t> Rgb;  // the source pixels, top row first
    QByteArray Jpeg;
    QString Path;
    QString OrientedPath;  // the same with an Exif block saying orientation 6
};
TPhoto* Photo = nullptr;

// The photo with an APP1 Exif block (little-endian, orientation 6) after SOI.
QByteArray WithOrientation6(const QByteArray& Jpeg)
{
    static const unsigned char Exif[] = {
        'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,  // header, first directory at 8
        1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0,          // one entry: orientation 6
        0, 0, 0, 0};
    QByteArray Segment("\xFF\xE1", 2);
    Segment.append(char((sizeof Exif + 2) >> 8)).append(char((sizeof Exif + 2) & 0xFF));
    Segment.append(reinterpret_cast<const char*>(Exif), sizeof Exif);
    return Jpeg.left(2) + Segment + Jpeg.mid(2);
}

// JPEG data in a block the library allocated.
struct TMemJPEG {
    unsigned char* Data = nullptr;
    unsigned long Size = 0;
    TMemJPEG() = default;
    TMemJPEG(const TMemJPEG&) = delete;
    TMemJPEG& operator=(const TMemJPEG&) = delete;
    ~TMemJPEG() { std::free(Data); }
};

// Plain libjpeg compression of photo-sized RGB rows (top row first), 8 rows
// per call; Optimize adds optimised Huffman tables.
void PlainCompress(const std::vector<uint8_t>& Rgb, int Quality, bool Optimize, TMemJPEG& Out)
{
    jpeg_compress_struct C;
    jpeg_error_mgr Err;
    C.err = jpeg_std_error(&Err);
    jpeg_create_compress(&C);
    jpeg_mem_dest(&C, &Out.Data, &Out.Size);
    C.image_width = PhotoWidth;
    C.image_height = PhotoHeight;
    C.input_components = 3;
    C.in_color_space = JCS_RGB;
    jpeg_set_defaults(&C);
    jpeg_set_quality(&C, Quality, TRUE);
    C.dct_method = JDCT_ISLOW;
    C.optimize_coding = Optimize ? TRUE : FALSE;
    jpeg_start_compress(&C, TRUE);
    while (C.next_scanline < C.image_height) {
        JSAMPROW Rows[8];
        for (int J = 0; J < 8; ++J)
            Rows[J] = const_cast<uint8_t*>(Rgb.data()) +
                      size_t(PhotoWidth) * 3 * std::min<size_t>(C.next_scanline + J, PhotoHeight - 1);
        jpeg_write_scanlines(&C, Rows, std::min<unsigned>(8, C.image_height - C.next_scanline));
    }
    jpeg_finish_compress(&C);
    jpeg_destroy_compress(&C);
}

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
    TMemJPEG Jpeg;
    PlainCompress(P.Rgb, 90, false, Jpeg);
    P.Jpeg = QByteArray(reinterpret_cast<const char*>(Jpeg.Data), qsizetype(Jpeg.Size));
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

void PlainDecodeFile(int Denominator)
{
    std::FILE* F = std::fopen(QFile::encodeName(Photo->Path).constData(), "rb");
    jpeg_decompress_struct D;
    jpeg_error_mgr Err;
    D.err = jpeg_std_error(&Err);
    jpeg_create_decompress(&D);
    jpeg_stdio_src(&D, F);
    PlainDecode(D, Denominator);
    jpeg_destroy_decompress(&D);
    std::fclose(F);
}

void PlainDecodeMemory()
{
    jpeg_decompress_struct D;
    jpeg_error_mgr Err;
    D.err = jpeg_std_error(&Err);
    jpeg_create_decompress(&D);
    jpeg_mem_src(&D, reinterpret_cast<const unsigned char*>(Photo->Jpeg.constData()), Photo->Jpeg.size());
    PlainDecode(D, 1);
    jpeg_destroy_decompress(&D);
}

// The plain compression with the parameters TJPEGBitmap uses.
void PlainEncode()
{
    TMemJPEG Jpeg;
    PlainCompress(Photo->Rgb, 85, true, Jpeg);
}

// A bitmap holding the photo's source pixels, for the encoder.
std::unique_ptr<TJPEGBitmap> SourceBitmap()
{
    TMemoryStream Source;
    Source.Write(Photo->Jpeg.constData(), int32_t(Photo->Jpeg.size()));
    Source.SetPosition(0);
    auto Bitmap = std::make_unique<TJPEGBitmap>();
    Bitmap->LoadFromStream(Source);
    QImage& Image = Bitmap->ImageForWriting();
    for (int Y = 0; Y < PhotoHeight; ++Y) {
        QRgb* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        const uint8_t* Src = Photo->Rgb.data() + size_t(Y) * PhotoWidth * 3;
        for (int X = 0; X < PhotoWidth; ++X)
            Row[X] = qRgb(Src[3 * X], Src[3 * X + 1], Src[3 * X + 2]);
    }
    return Bitmap;
}

struct TTimes {
    double Real = 1e300, Cpu = 1e300;  // seconds, the fastest run
};

double ThreadCpuSeconds()
{
    timespec T;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

void TimeOnce(const std::function<void()>& Work, TTimes& Best)
{
    const auto Start = std::chrono::steady_clock::now();
    const double CpuStart = ThreadCpuSeconds();
    Work();
    Best.Cpu = std::min(Best.Cpu, ThreadCpuSeconds() - CpuStart);
    Best.Real = std::min(Best.Real, std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
}

struct TComparison {
    std::string Name;
    double Target;
    TTimes Ours, Plain;
    bool Added = false;  // the ratio is (ours - plain) / plain: what ours adds to the same work

    double Ratio(double O, double P) const { return Added ? (O - P) / P : O / P; }
};
std::vector<TComparison> Results;

// Ours and the plain code run alternately, Rounds times each, and the fastest
// run of each side counts: on a shared machine the neighbours' load then
// falls on both sides alike, and the slower runs measure the neighbours.
void Compare(benchmark::State& State, const char* Name, double Target, int Rounds, std::function<void()> Ours,
             std::function<void()> Plain, bool Added = false)
{
    TComparison C{Name, Target, {}, {}, Added};
    for (auto _ : State)
        for (int R = 0; R < Rounds; ++R) {
            if (R % 2 == 0) {
                TimeOnce(Ours, C.Ours);
                TimeOnce(Plain, C.Plain);
            } else {
                TimeOnce(Plain, C.Plain);
                TimeOnce(Ours, C.Ours);
            }
        }
    State.counters["ours_ms"] = C.Ours.Real * 1e3;
    State.counters["plain_ms"] = C.Plain.Real * 1e3;
    State.counters["ratio"] = C.Ratio(C.Ours.Real, C.Plain.Real);
    State.counters["cpu_ratio"] = C.Ratio(C.Ours.Cpu, C.Plain.Cpu);
    Results.push_back(C);
}

void RegisterComparisons()
{
    for (int Ratio : {100, 12}) {
        const std::string Name = "LoadImageFile/ScaleRatio:" + std::to_string(Ratio);
        benchmark::RegisterBenchmark(Name.c_str(), [Ratio, Name](benchmark::State& State) {
            TPictora Control(nullptr);
            Control.SetScaleRatio(Interval100(Ratio));
            Compare(State, Name.c_str(), 1.25, 8, [&] { Control.LoadImageFile(Photo->Path); },
                    [Ratio] { PlainDecodeFile(Ratio == 100 ? 1 : 8); });
        })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("TJPEGBitmap::LoadFromStream", [](benchmark::State& State) {
        TMemoryStream Stream;
        Stream.Write(Photo->Jpeg.constData(), int32_t(Photo->Jpeg.size()));
        TJPEGBitmap Bitmap;
        Compare(State, "TJPEGBitmap::LoadFromStream", 1.15, 8,
                [&] {
                    Stream.SetPosition(0);
                    Bitmap.LoadFromStream(Stream);
                },
                PlainDecodeMemory);
    })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    // What the photo options add to a full-size decode. Turning upright
    // (orientation 6, a phone portrait) happens while the rows are decoded,
    // so it is measured as a whole load of the oriented file with AutoOrient
    // against the same load without it: the ratio is the time added over
    // the plain load's.
    benchmark::RegisterBenchmark("AutoOrient 6 (added)", [](benchmark::State& State) {
        TPictora Turning(nullptr), AsStored(nullptr);
        Turning.SetAutoOrient(true);
        Compare(State, "AutoOrient 6 (added)", 0.30, 8, [&] { Turning.LoadImageFile(Photo->OrientedPath); },
                [&] { AsStored.LoadImageFile(Photo->OrientedPath); }, true);
    })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    // Converting from a wide-gamut profile, against the plain decode.
    benchmark::RegisterBenchmark("ColorManagement P3 (added)", [](benchmark::State& State) {
        QImage Image = SourceBitmap()->Image();
        const QByteArray P3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
        Compare(State, "ColorManagement P3 (added)", 1.0, 6, [&] { ConvertToSRGB(Image, P3); }, PlainDecodeMemory);
    })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    // A lossless turn moves the compressed blocks; the plain side is what a
    // turn by the pixels costs besides the turn itself: a decode and an
    // encode of the same photo.
    benchmark::RegisterBenchmark("Lossless rotate right", [](benchmark::State& State) {
        Compare(State, "Lossless rotate right", 0.2, 6,
                [] { benchmark::DoNotOptimize(TransformJPEGUpright(Photo->Jpeg, 6, TEdgeBlocks::Refuse)); },
                [] {
                    PlainDecodeMemory();
                    PlainEncode();
                });
    })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    // The floor of any lossless transform: the blocks read and written
    // again unmoved (entropy decoding and coding of every coefficient, the
    // markers copied), against the same decode and encode.
    benchmark::RegisterBenchmark("Lossless copy, no turn (floor)", [](benchmark::State& State) {
        Compare(State, "Lossless copy, no turn (floor)", 0.2, 6,
                [] { benchmark::DoNotOptimize(TransformJPEGUpright(Photo->Jpeg, 1, TEdgeBlocks::Refuse)); },
                [] {
                    PlainDecodeMemory();
                    PlainEncode();
                });
    })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("TJPEGBitmap::SaveToStream", [](benchmark::State& State) {
        auto Bitmap = SourceBitmap();
        Compare(State, "TJPEGBitmap::SaveToStream", 1.10, 6,
                [&] {
                    TMemoryStream Out;
                    Bitmap->SaveToStream(Out);
                    benchmark::DoNotOptimize(Out.Memory());
                },
                PlainEncode);
    })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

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
    // A phone portrait (orientation 6) turned upright by the control.
    P.OrientedPath = Dir.path() + QStringLiteral("/photo-6.jpg");
    {
        QFile F(P.OrientedPath);
        F.open(QIODevice::WriteOnly);
        F.write(WithOrientation6(P.Jpeg));
    }
    const double Oriented = PeakBytes([&] {
        TPictora Control(nullptr);
        Control.SetAutoOrient(true);
        Control.LoadImageFile(P.OrientedPath);
        if (Control.Picture()->Width() != PhotoHeight)
            std::printf("the oriented load was not turned upright\n");
    });
    std::printf("Peak memory, full-size LoadImageFile with AutoOrient, orientation 6: %.1f MiB = %.2f x the bitmap "
                "(target <= 2.5)\n",
                Oriented / 1048576.0, Oriented / BitmapBytes);

    RegisterComparisons();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nRatios, fastest run of each side (ours / plain libjpeg doing the same work; for \"added\" rows\n"
                "with the plain side our own load: (ours - plain) / plain):\n");
    for (const TComparison& C : Results) {
        const double Real = C.Ratio(C.Ours.Real, C.Plain.Real), Cpu = C.Ratio(C.Ours.Cpu, C.Plain.Cpu);
        std::printf("%-30s ours %7.1f ms  plain %7.1f ms  ratio %.3f (cpu %.3f)  target <= %.2f  %s\n", C.Name.c_str(),
                    C.Ours.Real * 1e3, C.Plain.Real * 1e3, Real, Cpu, C.Target, Real <= C.Target ? "ok" : "OVER");
    }
    return 0;
}
