// Feeds arbitrary bytes to both JPEG loading paths: TJPEGBitmap::LoadFromStream
// and TPictora::LoadImageFile on a ".jpg" file (at a scale chosen by the
// input), then encodes what was decoded. Any outcome but a picture or an
// EJPEGError is a finding: a crash, a sanitizer report, a leak, another
// exception.
//
//   jpeg_fuzz_seeds CORPUS_DIR
//   jpeg_fuzz -max_len=65536 -timeout=20 -rss_limit_mb=3072 CORPUS_DIR

#include "control/Pictora.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGDecoder.h"
#include "jpeg/JPEGError.h"
#include "jpeg/JPEGRegistration.h"
#include "platform/Classes.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QApplication* App = nullptr;
QString FilePath;

// Pictures this large are legal but take seconds each under the sanitizers,
// so they are skipped; larger than the refusal limit they are tried (and
// refused at once).
constexpr int64_t SlowPixels = int64_t(4) << 20;

bool Slow(int64_t Width, int64_t Height)
{
    return BitmapSizeAllowed(Width, Height) && Width * Height > SlowPixels;
}

// The declared size, or 0 x 0 when the header is unreadable.
struct TDeclared {
    int64_t Width = 0, Height = 0;
};

TDeclared DeclaredSize(const uint8_t* Data, size_t Size)
{
    pictora::TJPEGDecompress D;
    try {
        D.Guard([&] {
            jpeg_mem_src(D.Info(), Data, (unsigned long)Size);
            jpeg_read_header(D.Info(), TRUE);
        });
    } catch (const EJPEGError&) {
        return {};
    }
    return {int64_t(D->image_width), int64_t(D->image_height)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App = new QApplication(*argc, *argv);
    RegisterJPEGFileFormats();
    FilePath = QDir::temp().filePath(QStringLiteral("pictora-fuzz-%1.jpg").arg(getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > (1u << 20))
        return 0;
    const TDeclared Declared = DeclaredSize(Data, Size);
    static const Interval100 Ratios[] = {100, 50, 25, 12};
    const Interval100 Ratio = Ratios[Size % 4];
    const int64_t Denominator = pictora::ScaleDenominator(Ratio);

    // The stream path, then the encoder on its result.
    if (!Slow(Declared.Width, Declared.Height)) {
        TMemoryStream Stream;
        Stream.Write(Data, int32_t(Size));
        Stream.SetPosition(0);
        TJPEGBitmap Bitmap;
        try {
            Bitmap.LoadFromStream(Stream);
            if (int64_t(Bitmap.Width()) * Bitmap.Height() <= (int64_t(1) << 18)) {
                TMemoryStream Out;
                Bitmap.SaveToStream(Out);
            }
        } catch (const EJPEGError&) {
        }
    }

    // The direct path, through a file.
    if (!Slow((Declared.Width + Denominator - 1) / Denominator, (Declared.Height + Denominator - 1) / Denominator)) {
        QFile F(FilePath);
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        F.write(reinterpret_cast<const char*>(Data), qsizetype(Size));
        F.close();
        TPictora Control(nullptr);
        Control.SetScaleRatio(Ratio);
        Control.SetBlockSmoothing((Size / 4) % 2 != 0);
        Control.SetShowProgress((Size / 8) % 2 != 0);
        try {
            Control.LoadImageFile(FilePath);
        } catch (const EJPEGError&) {
        }
    }
    return 0;
}
