/*
 * Helpers the fuzz targets share. Initialize builds an offscreen QApplication, registers the JPEG
 * formats and arranges removal of scratch files at exit. ScratchPath names those files and records
 * them. The rest read a JPEG header's declared size, round-trip a JPEG through memory, and abort
 * on a broken invariant.
 */
#include "FuzzSupport.h"

#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGError.h"
#include "jpeg/JPEGRegistration.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace pictora;

namespace fuzzsupport {

namespace {
// Scratch paths to remove at exit; only the first four ScratchPath calls are recorded.
QApplication* App = nullptr;
QString Scratch[4];
int ScratchCount = 0;
}  // namespace

void Initialize(int* argc, char*** argv)
{
    // Set before the QApplication is built, so the targets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App = new QApplication(*argc, *argv);
    RegisterJPEGFileFormats();
    std::atexit([] {
        for (int I = 0; I < ScratchCount; ++I)
            QFile::remove(Scratch[I]);
    });
}

QString ScratchPath(const char* Extension)
{
    const QString Dir = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    // The name holds the process id and the extension, so one extension gives the same path on
    // every call in one process.
    const QString Path = Dir + QStringLiteral("/pictora-fuzz-%1%2").arg(getpid()).arg(QString::fromLatin1(Extension));
    if (ScratchCount < 4)
        Scratch[ScratchCount++] = Path;
    return Path;
}

void WriteFile(const QString& Path, const uint8_t* Data, size_t Size)
{
    QFile F(Path);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        F.write(reinterpret_cast<const char*>(Data), qsizetype(Size)) != qsizetype(Size))
        Fail("fuzz", "cannot write the scratch file");
}

bool Slow(int64_t Width, int64_t Height)
{
    // The legality check runs first; for example 2048 x 2048 equals SlowPixels and is not slow,
    // while 2049 x 2048 is.
    return BitmapSizeAllowed(Width, Height) && Width * Height > SlowPixels;
}

TDeclared DeclaredJPEGSize(const uint8_t* Data, size_t Size)
{
    pictora::TJPEGDecompress D;
    try {
        D.Guard([&] {
            jpeg_mem_src(D.Info(), Data, (unsigned long)Size);
            jpeg_read_header(D.Info(), TRUE);
        });
    } catch (const EJPEGError&) {
        // A header libjpeg rejects surfaces as EJPEGError and yields 0 x 0.
        return {};
    }
    return {int64_t(D->image_width), int64_t(D->image_height)};
}

void ReEncode(TJPEGBitmap& Picture, TJPEGBitmap& Back, const char* Target)
{
    TMemoryStream Out;
    Picture.SaveToStream(Out);
    // Rewinds so that Back reads from the first written byte.
    Out.SetPosition(0);
    try {
        Back.LoadFromStream(Out);
    } catch (const EJPEGError& E) {
        std::fprintf(stderr, "%s: %s\n", Target, E.what());
        Fail(Target, "our own encoding did not decode");
    }
    if (Back.Width() != Picture.Width() || Back.Height() != Picture.Height())
        Fail(Target, "the encoded picture came back at another size");
}

void Fail(const char* Target, const char* What)
{
    std::fprintf(stderr, "%s: %s\n", Target, What);
    std::abort();
}

}  // namespace fuzzsupport
