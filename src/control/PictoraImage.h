// TPictoraImage: one picture without a widget. It loads a picture file with
// explicit options, keeps what the load found (report, warnings, the input's
// metadata), changes the pixels with the kernels of src/pixels, draws
// histograms and saves the picture. It uses no widget and no QPixmap, so it
// works on any thread: one object per thread, one call at a time. TPictora
// holds one and adds painting, the busy cursor and the user's boxes.
#pragma once

#include "jpeg/JPEGLoadReport.h"
#include "jpeg/JPEGMetadata.h"
#include "pixels/WorkingBuffer.h"
#include "platform/Graphics.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace pictora {

class TCanvas;

// How a picture file is read.
struct TLoadOptions {
    // Percent; JPEG files decoded directly (names ending ".jpg" in Load, any
    // name in LoadJPEGFile) are decoded at 1/8, 1/4, 1/2 or 1/1 of their size
    // (ScaleDenominator). Other pictures load at their own size.
    int ScaleRatio = 100;
    // The library's block smoothing of progressive JPEG files decoded directly
    // (other JPEG names always smooth).
    bool BlockSmoothing = false;
    // JPEG pictures turned upright by their Exif orientation (all eight).
    bool AutoOrient = false;
    // Gray and RGB JPEG pictures converted from their ICC profile to sRGB.
    bool ColorManagement = false;
    // Pictures that declare more than this many million pixels (as stored)
    // are refused before any pixel is decoded; 0: no limit.
    int MaxMegapixels = 0;
    // A JPEG picture whose full size would exceed the 1 GiB bitmap limit is
    // decoded at the smallest reduction (1/2, 1/4, 1/8) that fits instead of
    // being refused; ReducedBy() says which.
    bool FitMemoryLimit = false;
    // The load stops with EStopped once this passes, where a decoder can
    // stop: JPEG decodes (either path) check it with each scan and every few
    // rows. Qt's readers and libheif are not interrupted; the caller checks
    // after them. The picture then stays as it was.
    TDeadline Deadline = {};
    // Called while a direct JPEG decode runs, every 32 rows (see
    // TDirectJPEGOptions::Progress); the picture holds the rows so far.
    std::function<void()> Progress;
};

// How a picture is written.
struct TSaveOptions {
    int Quality = 85;           // JPEG quality, 1..100
    bool KeepMetadata = true;   // outputs carry the input's metadata (OutputMetadataFor)
    // What transparent pixels are composited over in formats without alpha
    // (JPEG, BMP, ...; see KeepsAlpha); its own alpha is ignored.
    QColor Background = Qt::white;
};

// The reduction TLoadOptions::FitMemoryLimit gives FileName: 2, 4 or 8 for
// a JPEG (by content) that fits the 1 GiB bitmap limit only reduced, the
// largest size that fits; 1 for everything else (a picture that fits at full
// size, one that fits at no scale or whose header cannot be read, which the
// load refuses with the reason, and every other format). Reads the header
// only.
PICTORA_EXPORT int FitMemoryReduction(const QString& FileName);

// The metadata an output of Output's pixels carries, from the metadata of
// the input (Input) and what its load did (Load): OutputMetadata's rules
// (jpeg/JPEGMetadata.h: orientation 1 once the pixels were turned upright,
// the profile only where it still describes them), the Exif block's pixel
// size and, when the input had one, its thumbnail made again from Output
// (metadata/ExifOutput.h; Output's pixels are read for that alone), and the
// XMP packet's size and orientation fields.
// A block Exiv2 cannot read is left out with a warning appended to Warnings
// (when given); never raises for it. The one metadata path of every output:
// the picture object's Save, the window's save, the tool's outputs.
PICTORA_EXPORT TJPEGMetadata OutputMetadataFor(const TJPEGMetadata& Input, const TJPEGLoadReport& Load,
                                               const TBitmap& Output, QStringList* Warnings = nullptr);

class PICTORA_EXPORT TPictoraImage {
public:
    TPictoraImage();
    ~TPictoraImage();
    TPictoraImage(const TPictoraImage&) = delete;
    TPictoraImage& operator=(const TPictoraImage&) = delete;

    TPicture* Picture() const { return FPicture.get(); }
    // The picture as a bitmap, or nullptr when it holds none.
    TBitmap* Bitmap() const;
    TWorkingBuffer& WorkingBuffer() { return FBuffer; }
    const TWorkingBuffer& WorkingBuffer() const { return FBuffer; }

    // --- loading -----------------------------------------------------------
    // Loads FileName. The format is decided by the content: JPEG data named
    // ".jpg" (any case) is decoded directly with every option; other names go
    // through the picture's registered classes, which read JPEG data by its
    // content whatever the name, with the orientation and colour options.
    // On any failure the picture stays as it was and the failure is raised
    // as its typed exception (EFOpenError "Can't open <file>: <reason>",
    // EJPEGError, EInvalidGraphic, EOutOfMemory, ...).
    void Load(const QString& FileName, const TLoadOptions& Options);
    // Decodes a JPEG file directly, whatever its name, with every option.
    void LoadJPEGFile(const QString& FileName, const TLoadOptions& Options);
    // What the last load found and did; cleared when a load starts, kept when
    // it fails.
    const TJPEGLoadReport& LastLoadReport() const { return FLastLoad; }
    QStringList LastLoadWarnings() const { return FLastLoad.Warnings; }
    // The last loaded file's metadata (JPEG files by content, and the Exif
    // block of HEIC and AVIF files; empty for others and after a failed
    // load).
    const TJPEGMetadata& Metadata() const { return FMetadata; }
    // Takes a picture decoded elsewhere (ahead of time, on another thread)
    // as the result of a load of FileName with Report; Metadata() becomes
    // FileName's (none for an empty name).
    void Adopt(const QImage& Image, const TJPEGLoadReport& Report, const QString& FileName);
    // 1, 2, 4 or 8: the reduction FitMemoryLimit chose for the last load
    // (or the one ScaleRatio asked for); 1 for pictures at their own size.
    int ReducedBy() const { return FReducedBy; }
    // True when the last load decoded JPEG rows straight into the picture's
    // bitmap (the direct decoder), false when a picture class read the file.
    bool DecodedDirectly() const { return FDecodedDirectly; }

    // --- saving ------------------------------------------------------------
    // Writes the picture to FileName in the format its extension names
    // (IsWritableExtension); with Options.KeepMetadata the output carries the
    // loaded input's metadata made true for it (OutputMetadataFor) in every
    // format that holds metadata (EncodePicture). A transparent picture keeps
    // its alpha in PNG, WebP, TIFF, HEIC and AVIF and is composited over
    // Options.Background in the others. The file appears complete or not at
    // all. Returns the warnings: metadata that was damaged or could not be
    // written and is left out. Raises EInvalidGraphic for an empty
    // picture or an extension with no writer, EFCreateError/EWriteError when
    // the file cannot be written.
    QStringList Save(const QString& FileName, const TSaveOptions& Options) const;

    // --- working pixel buffer (see TWorkingBuffer) ---------------------------
    void LoadBits();
    void AllocateBits();
    void StoreBits(HBITMAP Bitmap);
    void ReleaseBits(HBITMAP Bitmap);

    // --- colour adjustments (amounts in percent) ----------------------------
    // The ...Bits methods change the loaded buffer only; the others read,
    // change and write back the picture and return true when they did.
    void BrightnessBits(int16_t Value);
    void ContrastBits(int16_t Value);
    void SaturationBits(int16_t Value);
    bool AdjustBrightness(int16_t Value);
    bool AdjustSaturation(int16_t Value);
    void AdjustColors(int16_t Saturation, int16_t Contrast, int16_t Brightness);

    // --- whole-picture effects ------------------------------------------------
    void Invert();
    void ToGray();
    void FlipHorizontal();
    void FlipVertical();
    // Quarter turns anticlockwise (left) and clockwise (right), and a half
    // turn: the width and height change places for a quarter turn.
    void RotateLeft();
    void RotateRight();
    void Rotate180();

    // --- graphs: Kind 1 brightness, 2 saturation -------------------------------
    void DrawGraph(int16_t Kind, bool Cumulative, TCanvas* Canvas, int16_t X, int16_t Y, int16_t Width,
                   int16_t Height);

private:
    void DecodeDirectly(const QString& FileName, const TLoadOptions& Options, int ScaleRatio);
    // Content: the format the load found by content (SniffPictureFile).
    void LoadThroughPicture(const QString& FileName, const QByteArray& Content, const TLoadOptions& Options);
    // The file's metadata into Metadata(); none when it cannot be read.
    void KeepMetadataOf(const QString& FileName);
    // A HEIF file's Exif block (from its TIFF header on) into Metadata().
    void KeepHEIFExif(const QByteArray& Tiff);

    std::unique_ptr<TPicture> FPicture;
    TWorkingBuffer FBuffer;
    TJPEGLoadReport FLastLoad;
    TJPEGMetadata FMetadata;
    int FReducedBy = 1;
    bool FDecodedDirectly = false;
};

}  // namespace pictora
