// A JPEG header of 100,000 comment segments: the header read and a whole
// load of the picture object against djpeg decoding the same file, timed in
// the same run. Prints the ratios; the target for the header read is 2.
#include "control/PictoraImage.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGHeader.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>

using namespace pictora;

namespace {

constexpr int Markers = 100000;
constexpr int Rounds = 5;

// A small picture with Markers comments of four bytes after its start.
QByteArray MarkerHeavyJPEG()
{
    QImage Image(64, 48, QImage::Format_RGB32);
    Image.fill(qRgb(90, 140, 200));
    TMemoryStream Stream;
    TJPEGBitmap Bitmap;
    Bitmap.FromQImage(Image);
    Bitmap.SaveToStream(Stream);
    const QByteArray Plain(reinterpret_cast<const char*>(Stream.Memory()), qsizetype(Stream.Size()));
    QByteArray Many;
    Many.reserve(qsizetype(Markers) * 8);
    for (int I = 0; I < Markers; ++I)
        Many.append("\xFF\xFE\x00\x06" "abcd", 8);
    return Plain.left(2) + Many + Plain.mid(2);
}

double BestSeconds(const std::function<void()>& Work)
{
    double Best = std::numeric_limits<double>::max();
    for (int R = 0; R < Rounds; ++R) {
        const auto Start = std::chrono::steady_clock::now();
        Work();
        Best = std::min(Best, std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    }
    return Best;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    QTemporaryDir Dir;
    const QString Path = Dir.filePath("markers.jpg");
    QFile F(Path);
    if (!F.open(QIODevice::WriteOnly) || F.write(MarkerHeavyJPEG()) < 0)
        return 1;
    F.close();

    const double Djpeg = BestSeconds([&] {
        QProcess P;
        P.setStandardOutputFile(QProcess::nullDevice());
        P.start(QStringLiteral("djpeg"), {Path});
        P.waitForFinished(-1);
    });
    const double Header = BestSeconds([&] { (void)ReadJPEGHeader(Path); });
    TPictoraImage Image;
    const double Load = BestSeconds([&] { Image.Load(Path, {}); });
    std::printf("%d comment markers: djpeg %.1f ms\n", Markers, Djpeg * 1e3);
    std::printf("header read / djpeg   %.1f ms  ratio %.2f  (target <= 2)\n", Header * 1e3, Header / Djpeg);
    std::printf("picture load / djpeg  %.1f ms  ratio %.2f\n", Load * 1e3, Load / Djpeg);
    return 0;
}
