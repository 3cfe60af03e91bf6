// Speed of the new formats and of colour management, each against the
// plainest code that does the same work, measured in the same run (best of
// three): a 12-megapixel HEIC decode by the control against libheif's own
// decode to RGB (what heif-convert does before its PNG encode), a
// 12-megapixel WebP load against the dwebp program's decode, and the
// conversion of 24 megapixels through a LUT profile against the plain
// decode of the same picture as a JPEG. Prints one line per row with its
// ratio.
//
//   build/bench/formats_bench [heic] [webp] [lut]     (default: every row)

#include "FormatFiles.h"

#include "control/Pictora.h"
#include "platform/ColorProfile.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <libheif/heif.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace pictora;

namespace {

// Processor time of the whole process (all threads), in seconds.
double ProcessorSeconds()
{
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

// The best of three runs: wall time, and the processor time of that run
// (on a shared machine the wall time also counts waiting for a core).
struct TTiming {
    double Wall = 1e30, Processor = 0;
};

TTiming BestOf3(const std::function<void()>& Run, const std::function<void()>& Prepare = {})
{
    TTiming Best;
    for (int I = 0; I < 3; ++I) {
        if (Prepare)
            Prepare();
        const double Processor = ProcessorSeconds();
        const auto Start = std::chrono::steady_clock::now();
        Run();
        const double Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        if (Wall < Best.Wall)
            Best = {Wall, ProcessorSeconds() - Processor};
    }
    return Best;
}

// The processor times are printed when both runs are in this process (a
// program started for the baseline is not).
void Row(const char* Name, TTiming Ours, TTiming Plain, bool InProcess = true)
{
    std::printf("%-52s ours %8.1f ms  baseline %8.1f ms  ratio %.2f", Name, Ours.Wall * 1e3, Plain.Wall * 1e3,
                Ours.Wall / Plain.Wall);
    if (InProcess)
        std::printf("  (processor time: ours %.1f ms, baseline %.1f ms, ratio %.2f)", Ours.Processor * 1e3,
                    Plain.Processor * 1e3, Ours.Processor / Plain.Processor);
    std::printf("\n");
    std::fflush(stdout);
}

// A photo-like picture: smooth gradients and some texture, so the codecs
// work as on a photo.
QImage PhotoLike(int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y) {
        auto* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        for (int X = 0; X < Width; ++X)
            Line[X] = qRgb((X * 255 / Width + ((X * Y) & 15)) & 255, Y * 255 / Height, ((X + Y) / 7) & 255);
    }
    return Image;
}

QString Save(const QTemporaryDir& Dir, const char* Name, const QByteArray& Data)
{
    const QString Path = Dir.filePath(QLatin1String(Name));
    formatstest::WriteFile(Path, Data);
    return Path;
}

void PlainHEIFDecode(const QByteArray& Data)
{
    heif_context* Ctx = heif_context_alloc();
    heif_context_read_from_memory_without_copy(Ctx, Data.constData(), size_t(Data.size()), nullptr);
    heif_image_handle* Handle = nullptr;
    heif_context_get_primary_image_handle(Ctx, &Handle);
    heif_image* Image = nullptr;
    heif_decode_image(Handle, &Image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
    heif_image_release(Image);
    heif_image_handle_release(Handle);
    heif_context_free(Ctx);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const QStringList Rows = App.arguments().mid(1);
    const auto Wanted = [&](const char* Name) { return Rows.isEmpty() || Rows.contains(QLatin1String(Name)); };
    QTemporaryDir Dir;
    TPictora Control(nullptr);
    Control.SetColorManagement(true);
    Control.SetAutoOrient(true);

    const QImage Twelve = PhotoLike(4032, 3024);
    if (Wanted("heic")) {
        const QByteArray Heic = formatstest::EncodeHEIF(Twelve, "heic", 8, 1, 60);
        const QString Path = Save(Dir, "photo.heic", Heic);
        const TTiming Ours = BestOf3([&] { Control.LoadImageFileQuietly(Path); });
        const TTiming Plain = BestOf3([&] { PlainHEIFDecode(Heic); });
        Row("12 MP HEIC load / libheif decode to RGB", Ours, Plain);
    }
    if (Wanted("webp")) {
        QByteArray Webp;
        QBuffer Buffer(&Webp);
        Buffer.open(QIODevice::WriteOnly);
        QImageWriter Writer(&Buffer, "webp");
        Writer.setQuality(80);
        Writer.write(Twelve);
        const QString Path = Save(Dir, "photo.webp", Webp);
        const TTiming Ours = BestOf3([&] { Control.LoadImageFileQuietly(Path); });
        // dwebp without an output file decodes only; the process start is
        // part of its time.
        const TTiming Plain = BestOf3([&] {
            QProcess P;
            P.start(QStringLiteral("dwebp"), {Path});
            P.waitForFinished(-1);
        });
        Row("12 MP WebP load / dwebp decode", Ours, Plain, false);
    }
    if (Wanted("lut")) {
        const QImage TwentyFour = PhotoLike(6000, 4000);
        QByteArray Jpeg;
        QBuffer Buffer(&Jpeg);
        Buffer.open(QIODevice::WriteOnly);
        TwentyFour.save(&Buffer, "jpg", 90);
        const QString Path = Save(Dir, "photo.jpg", Jpeg);
        const QByteArray Lut = formatstest::LUTProfile();
        QImage Work = TwentyFour;
        ConvertToSRGB(Work, Lut);  // builds and caches the transform, as the first photo of a folder does
        // The conversion alone: the decoded pixels are copied before the clock starts.
        const TTiming Ours = BestOf3([&] { ConvertToSRGB(Work, Lut); }, [&] {
            Work = TwentyFour.copy();
        });
        const TTiming Plain = BestOf3([&] { Control.LoadImageFileQuietly(Path); });
        Row("24 MP LUT-profile conversion / plain JPEG decode", Ours, Plain);
    }
    double Load[3] = {};
    if (getloadavg(Load, 3) == 3)
        std::printf("machine load (1, 5, 15 minutes): %.2f %.2f %.2f on %d cores\n", Load[0], Load[1], Load[2],
                    QThread::idealThreadCount());
    return 0;
}
