/*
 * Connects the command line to the library's load and write. Loading turns every failure into an
 * Exception type and rejects a result without pixels. ContentWarnings, called after a load, drains
 * the BMP reader's warnings and counts an XBM file's hex bytes. Saving checks the name and the
 * bitmap, then encodes through TOutputStream into a TAtomicFile that is committed only after the
 * encoder returns.
 */
#include "cli/PictureFiles.h"

#include "cli/OutputFiles.h"
#include "control/PictureFile.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/PictureWriter.h"
#include "platform/BmpCodec.h"
#include "platform/Classes.h"
#include "platform/ContentSniffing.h"
#include "platform/FileNames.h"
#include "platform/SysUtils.h"

#include <QFile>
#include <QRegularExpression>

#include <new>

namespace pictora::cli {

namespace {

// The stream the encoders write an output through: straight into its
// temporary file, and a failed write names the output with the system's
// reason. Encoders only append.
class TOutputStream : public TStream {
public:
    explicit TOutputStream(TAtomicFile& File) : FFile(File) {}
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void* Buffer, int32_t Count) override
    {
        // A failed write raises here, so a return always reports the full Count.
        FFile.Write(Buffer, Count);
        FPosition += Count;
        return Count;
    }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override
    {
        // Only seeks that change nothing pass. After 100 bytes, Seek(100, soBeginning) returns
        // 100, while Seek(0, soBeginning) raises.
        if (Origin == soBeginning ? Offset != FPosition : Offset != 0)
            throw EWriteError(QStringLiteral("%1: the writer asked to seek").arg(FFile.Target()));
        return FPosition;
    }
    int64_t Size() override { return FPosition; }

private:
    TAtomicFile& FFile;
    int64_t FPosition = 0;
};

}  // namespace

TLoadOptions LoadOptionsOf(const TCliOptions& O)
{
    TLoadOptions Options;
    Options.ScaleRatio = O.ScaleRatio;
    Options.BlockSmoothing = O.BlockSmoothing;
    Options.AutoOrient = O.AutoOrient;
    Options.ColorManagement = O.ColorManagement;
    return Options;
}

void LoadPictureFile(TPictoraImage& Control, const QString& FileName, const TLoadOptions& Options)
{
    // Clearing first means ContentWarnings sees only this load's BMP warnings.
    TakeBmpWarnings();  // none of an earlier file's
    try {
        Control.Load(FileName, Options);
    } catch (const Exception&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    } catch (const std::exception& E) {
        throw Exception(QString::fromLocal8Bit(E.what()));
    }
    if (Control.Picture()->Width() <= 0 || Control.Picture()->Height() <= 0)
        throw EInvalidGraphic(QStringLiteral("The file holds no pixels"));
}

namespace {

// The bytes of pixels an XBM file holds against those its size declares.
QString XBMShortfall(const QByteArray& Text)
{
    static const QRegularExpression Size(QStringLiteral("_(width|height)\\s+(\\d+)"));
    int Width = -1, Height = -1;
    // Only the first 4096 bytes are searched; a later match overrides an earlier one for the same
    // dimension.
    for (auto It = Size.globalMatch(QString::fromLatin1(Text.left(4096))); It.hasNext();) {
        const auto M = It.next();
        (M.captured(1) == u"width" ? Width : Height) = M.captured(2).toInt();
    }
    const qsizetype Open = Text.indexOf('{');
    if (Width <= 0 || Height <= 0 || Open < 0)
        return {};
    // Each row takes whole bytes: 10 x 3 pixels need (10 + 7) / 8 * 3 = 6.
    const int64_t Needed = int64_t(Width + 7) / 8 * Height;
    int64_t Held = 0;
    // Counting stops at Needed, so a large file is not scanned further than the check requires.
    for (qsizetype At = Text.indexOf("0x", Open); At >= 0 && Held < Needed; At = Text.indexOf("0x", At + 2))
        ++Held;
    if (Held >= Needed)
        return {};
    return QStringLiteral("the file ends early (%1 of %2 bytes of pixels)").arg(Held).arg(Needed);
}

}  // namespace

QStringList ContentWarnings(const QString& FileName)
{
    QStringList Warnings = TakeBmpWarnings();
    if (SniffPictureFile(FileName) != "xbm")
        return Warnings;
    QFile File(FileName);
    // A file that cannot be opened, or one over 64 MiB, gets no XBM check.
    if (!File.open(QIODevice::ReadOnly) || File.size() > (64 << 20))
        return Warnings;
    if (const QString Shortfall = XBMShortfall(File.readAll()); !Shortfall.isEmpty())
        Warnings << Shortfall;
    return Warnings;
}

void SavePictureFile(TBitmap& Bitmap, const QString& FileName, int Quality, const TJPEGMetadata& Meta,
                     const QColor& Background, QStringList* Warnings)
{
    const QString Ext = FileExtension(FileName);
    if (Ext.isEmpty())
        throw EInvalidGraphic(QStringLiteral("No extension to choose the format of \"%1\" by").arg(FileName));
    if (Bitmap.Empty())
        throw EInvalidGraphic(QStringLiteral("The picture is empty"));
    TAtomicFile File(FileName);
    TOutputStream Stream(File);
    EncodePicture(Bitmap, Ext, Stream, Quality, Meta, Background, Warnings);
    // An exception from the encoder skips Commit, so the output is not put in place.
    File.Commit();
}

}  // namespace pictora::cli
