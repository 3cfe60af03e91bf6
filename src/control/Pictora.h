// TPictora: the reusable image-display control. It holds one picture object
// (TPictoraImage: the picture, its working buffer, loading, pixel changes,
// histograms) and adds what needs a widget: it draws the picture fitted into
// its bounds, repaints after every change, shows the busy cursor while it
// loads and the "Can't open" box. It emits PictureChanged() after every
// change of the picture, Loaded(FileName) after a load, and a NOTIFY signal
// for each of its own properties.
#pragma once

#include "control/PictoraImage.h"
#include "jpeg/JPEGLoadReport.h"
#include "platform/Controls.h"
#include "platform/DIB.h"
#include "platform/Graphics.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace pictora {

class TPyramid;

// 0..100 held in one byte; stored without a range test.
using Interval100 = uint8_t;

class PICTORA_EXPORT TPictora : public TGraphicControl {
    Q_OBJECT
public:
    enum TScaleStyle : uint8_t { ssNormal, ssScale, ssStretchXY, ssStretchX, ssStretchY };
    Q_ENUM(TScaleStyle)

    // Published properties, in the order the control exposes them. The one-byte
    // and 16-bit values are int properties, so form editors offer a number field.
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign NOTIFY AlignChanged)
    Q_PROPERTY(bool AutoOrient READ AutoOrient WRITE SetAutoOrient NOTIFY AutoOrientChanged)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize NOTIFY AutoSizeChanged)
    Q_PROPERTY(bool BlockSmoothing READ BlockSmoothing WRITE SetBlockSmoothing NOTIFY BlockSmoothingChanged)
    Q_PROPERTY(bool Border READ Border WRITE SetBorder NOTIFY BorderChanged)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter NOTIFY CenterChanged)
    Q_PROPERTY(bool ColorManagement READ ColorManagement WRITE SetColorManagement NOTIFY ColorManagementChanged)
    Q_PROPERTY(int DragCursor READ DragCursor WRITE SetDragCursor NOTIFY DragCursorChanged)
    Q_PROPERTY(TDragMode DragMode READ DragMode WRITE SetDragMode NOTIFY DragModeChanged)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled NOTIFY EnabledChanged)
    Q_PROPERTY(bool ForceGray READ ForceGray WRITE SetForceGray NOTIFY ForceGrayChanged)
    Q_PROPERTY(bool ForceOpaque READ ForceOpaque WRITE SetForceOpaque NOTIFY ForceOpaqueChanged)
    Q_PROPERTY(bool Optimize READ Optimize WRITE SetOptimize NOTIFY OptimizeChanged)
    Q_PROPERTY(bool OverSize READ OverSize WRITE SetOverSize NOTIFY OverSizeChanged)
    Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint NOTIFY ParentShowHintChanged)
    Q_PROPERTY(TPicture* Picture READ Picture WRITE SetPicture NOTIFY PictureChanged)
    Q_PROPERTY(QWidget* PopupMenu READ PopupMenu WRITE SetPopupMenu NOTIFY PopupMenuChanged)
    Q_PROPERTY(int Quality READ Quality WRITE SetQuality NOTIFY QualityChanged)
    Q_PROPERTY(int ScaleRatio READ ScaleRatio WRITE SetScaleRatio NOTIFY ScaleRatioChanged)
    Q_PROPERTY(bool ShowProgress READ ShowProgress WRITE SetShowProgress NOTIFY ShowProgressChanged)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint NOTIFY ShowHintChanged)
    Q_PROPERTY(TScaleStyle ScaleStyle READ ScaleStyle WRITE SetScaleStyle NOTIFY ScaleStyleChanged)
    Q_PROPERTY(int Smoothing READ Smoothing WRITE SetSmoothing NOTIFY SmoothingChanged)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent NOTIFY TransparentChanged)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible NOTIFY VisibleChanged)
    Q_PROPERTY(bool SmoothScaling READ SmoothScaling WRITE SetSmoothScaling NOTIFY SmoothScalingChanged)
    Q_PROPERTY(bool Checkerboard READ Checkerboard WRITE SetCheckerboard NOTIFY CheckerboardChanged)

    // A new control is 105 x 105 pixels and holds an empty picture.
    explicit TPictora(QWidget* Owner);
    ~TPictora() override;

    // --- properties --------------------------------------------------------
    // JPEG files loaded by LoadImageFile (either path) are turned upright by
    // their Exif orientation. Default off: stored forms keep their behaviour.
    bool AutoOrient() const { return FAutoOrient; }
    void SetAutoOrient(bool Value) { StoreProperty(FAutoOrient, Value, &TPictora::AutoOrientChanged); }
    // JPEG files loaded by LoadImageFile are converted from their embedded
    // ICC profile to sRGB (gray and RGB files; CMYK keeps its conversion).
    // Default off.
    bool ColorManagement() const { return FColorManagement; }
    void SetColorManagement(bool Value) { StoreProperty(FColorManagement, Value, &TPictora::ColorManagementChanged); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);  // stores and reacts every time
    bool BlockSmoothing() const { return FBlockSmoothing; }
    void SetBlockSmoothing(bool Value) { StoreProperty(FBlockSmoothing, Value, &TPictora::BlockSmoothingChanged); }
    bool Border() const { return FBorder; }
    void SetBorder(bool Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    bool ForceGray() const { return FForceGray; }
    void SetForceGray(bool Value) { StoreProperty(FForceGray, Value, &TPictora::ForceGrayChanged); }
    bool ForceOpaque() const { return FForceOpaque; }
    void SetForceOpaque(bool Value);
    bool Optimize() const { return FOptimize; }
    void SetOptimize(bool Value) { StoreProperty(FOptimize, Value, &TPictora::OptimizeChanged); }
    bool OverSize() const { return FOverSize; }
    void SetOverSize(bool Value);
    TPicture* Picture() const { return FImage.Picture(); }
    void SetPicture(TPicture* Value);  // copies; the caller keeps Value
    Interval100 Quality() const { return FQuality; }
    void SetQuality(Interval100 Value) { StoreProperty(FQuality, Value, &TPictora::QualityChanged); }
    Interval100 ScaleRatio() const { return FScaleRatio; }
    void SetScaleRatio(Interval100 Value) { StoreProperty(FScaleRatio, Value, &TPictora::ScaleRatioChanged); }
    TScaleStyle ScaleStyle() const { return FScaleStyle; }
    void SetScaleStyle(TScaleStyle Value);
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool Value) { StoreProperty(FShowProgress, Value, &TPictora::ShowProgressChanged); }
    Interval100 Smoothing() const { return FSmoothing; }
    void SetSmoothing(Interval100 Value) { StoreProperty(FSmoothing, Value, &TPictora::SmoothingChanged); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);

    // The common reaction to a picture or layout change: auto-size, opaque
    // flag, invalidate, then the PictureChanged() signal. (An overload of the
    // signal: connect to it as qOverload<>(&TPictora::PictureChanged).)
    void PictureChanged(TObject* Sender);
    // The picture's palette when it holds a bitmap, else nullptr.
    HPALETTE GetPalette() override;

    // --- working pixel buffer ----------------------------------------------
    // Reads the picture's bitmap into 24-bit bottom-up rows held in pieces.
    void LoadBits();
    // Builds the buffer's blocks and fields as LoadBits does, without reading
    // the pixels: for callers that move them piece by piece themselves.
    void AllocateBits();
    // Writes the buffer into Bitmap; nullptr writes nothing.
    void StoreBits(HBITMAP Bitmap);
    // StoreBits(Bitmap), then frees the buffer.
    void ReleaseBits(HBITMAP Bitmap);
    // The buffer itself, for the pixel functions of src/pixels.
    TWorkingBuffer& WorkingBuffer() { return FImage.WorkingBuffer(); }
    // The picture object the control shows.
    TPictoraImage& Image() { return FImage; }
    const TPictoraImage& Image() const { return FImage; }

    // --- colour adjustments (amounts in percent) ---------------------------
    // The ...Bits methods change the loaded buffer only (between LoadBits and
    // ReleaseBits); the Adjust... methods read, change and write back the
    // picture and repaint (an amount of 0 does nothing in AdjustBrightness
    // and AdjustSaturation).
    void BrightnessBits(int16_t Value);
    void ContrastBits(int16_t Value);
    void SaturationBits(int16_t Value);
    void AdjustBrightness(int16_t Value);
    void AdjustSaturation(int16_t Value);
    void AdjustColors(int16_t Saturation, int16_t Contrast, int16_t Brightness);

    // --- whole-picture effects, each followed by a repaint ------------------
    void Invert();
    void ToGray();
    void FlipHorizontal();
    void FlipVertical();
    // Quarter turns anticlockwise (left) and clockwise (right), and a half
    // turn: the picture's width and height change places for a quarter turn.
    void RotateLeft();
    void RotateRight();
    void Rotate180();

    // --- graphs: Kind 1 brightness, 2 saturation ---------------------------
    void DrawGraph(int16_t Kind, bool Cumulative, TCanvas* Canvas, int16_t X, int16_t Y, int16_t Width,
                   int16_t Height);

    // --- loading -----------------------------------------------------------
    // Every loading method registers the JPEG file formats first (see
    // RegisterJPEGFileFormats), so a ".jpeg" file loads through the picture
    // without a call of the program's own. On any failure the picture stays
    // as it was.
    //
    // Loads FileName for a user: shows the busy cursor while it works;
    // ".jpg" in any case is decoded directly (LoadJPEGFile), anything else
    // goes to Picture(). When a ".jpg" file cannot be opened it shows the
    // warning box "Can't open " + FileName and then raises EAbort (with the
    // same text), which a caller treats as a failure already reported. Every
    // other failure is raised as its typed exception (EJPEGError,
    // EInvalidGraphic, EOutOfMemory, EFOpenError, ...) without a box.
    // Content before name: a ".jpg" name holding another picture format
    // (BMP, PNG, ...) goes to Picture(), which loads it by its content.
    // Messages name no file: the caller puts the file name in front.
    void LoadImageFile(const QString& FileName);
    // LoadImageFile without the box: a ".jpg" file that cannot be opened
    // raises EFOpenError naming the file and the system's reason. For
    // programs without a user to show a box to.
    void LoadImageFileQuietly(const QString& FileName);
    // Decodes a JPEG file (whatever its name) straight into the picture's
    // bitmap with ScaleRatio, BlockSmoothing and, with ShowProgress, a
    // repaint every 32 rows. Raises EFOpenError when the file cannot be
    // opened, EJPEGError when it is damaged; sets no cursor, shows no box.
    void LoadJPEGFile(const QString& FileName);
    // The last load's warnings in plain words, each once, in the order met
    // ("the file ends early; the missing part is gray", ...); cleared when a
    // load starts, kept when it fails.
    QStringList LastLoadWarnings() const { return FImage.LastLoadWarnings(); }
    // What the last load found and did: the stored orientation, the profile's
    // name, whether the pixels were turned or converted (for the metadata of
    // outputs, OutputMetadata in jpeg/JPEGMetadata.h), and the warnings.
    const TJPEGLoadReport& LastLoadReport() const { return FImage.LastLoadReport(); }
    // Shows Image, a picture decoded elsewhere (ahead of time, on another
    // thread, with this control's load options), as a load would have shown
    // it; Report becomes the last load's report and FileName's metadata the
    // picture object's Metadata().
    void AdoptDecodedPicture(const QImage& Image, const TJPEGLoadReport& Report, const QString& FileName = {});

Q_SIGNALS:
    // After every change of the picture: a load, a pixel method, an
    // assignment, a layout change that repaints it.
    void PictureChanged();
    // After a load succeeded, with the file's name.
    void Loaded(const QString& FileName);
    void AutoOrientChanged();
    void AutoSizeChanged();
    void BlockSmoothingChanged();
    void BorderChanged();
    void CenterChanged();
    void ColorManagementChanged();
    void ForceGrayChanged();
    void ForceOpaqueChanged();
    void OptimizeChanged();
    void OverSizeChanged();
    void QualityChanged();
    void ScaleRatioChanged();
    void ShowProgressChanged();
    void ScaleStyleChanged();
    void SmoothingChanged();
    void TransparentChanged();
    void SmoothScalingChanged();
    void CheckerboardChanged();

public:
    // --- smooth drawing (PictoraSmooth.cpp) ---------------------------------
    // Off (the default), a scaled picture is drawn by nearest neighbour. On,
    // a reduced picture shows every screen pixel as the average of the
    // picture pixels it covers, read from a pyramid of halvings made once per
    // change of the picture; above 100 % picture pixels stay squares.
    // Transparent pictures keep the plain drawing.
    bool SmoothScaling() const { return FSmoothScaling; }
    void SetSmoothScaling(bool Value);

    // --- transparency (PictoraAlpha.cpp) -------------------------------------
    // On (the default), a picture with transparent pixels (an alpha plane) is
    // drawn over a checkerboard of 8-pixel squares, smooth or not as
    // SmoothScaling says. Off, or with Transparent, its colour is drawn as
    // stored. Opaque pictures are drawn the same either way.
    bool Checkerboard() const { return FCheckerboard; }
    void SetCheckerboard(bool Value);

protected:
    void Paint() override;

private:
    TPictoraImage FImage;  // declared before the fields that refer into it

public:
    // The working pixel buffer's description (fields of WorkingBuffer()),
    // meaningful between LoadBits and ReleaseBits. Rows are FRowBytes long,
    // bottom row first, pixels blue, green, red; FPieceCount pieces of
    // FPieceSize bytes each hold whole rows. The fields are read-only; the
    // rows they lead to are the buffer's pixels, which callers may change.
    const int32_t& FBitsWidth = FImage.WorkingBuffer().Width;
    const int32_t& FBitsHeight = FImage.WorkingBuffer().Height;
    const int32_t& FRowBytes = FImage.WorkingBuffer().RowBytes;
    uint8_t** const& FRows = FImage.WorkingBuffer().Rows;  // FBitsHeight row pointers, row 0 the bottom row
    BITMAPINFO* const& FBitsInfo = FImage.WorkingBuffer().Info;
    const uint16_t& FBitsInfoSize = FImage.WorkingBuffer().InfoSize;
    const int32_t& FRowTableSize = FImage.WorkingBuffer().RowTableSize;  // bytes of the row table
    const int32_t& FPieceSize = FImage.WorkingBuffer().PieceSize;        // bytes of every piece, at most 65500
    uint8_t** const& FPieces = FImage.WorkingBuffer().Pieces;
    const int32_t& FPieceCount = FImage.WorkingBuffer().PieceCount;

private:
    void LoadFile(const QString& FileName, bool ShowOpenFailure);
    // The load options of the control's properties.
    TLoadOptions LoadOptions();
    // Repaints after a change of the pixels and says so.
    void PixelsChanged();
    // Sets Field to Value; emits Signal when it changed.
    template <class T>
    void StoreProperty(T& Field, T Value, void (TPictora::*Signal)())
    {
        if (Field == Value)
            return;
        Field = Value;
        Q_EMIT(this->*Signal)();
    }

    bool FForceOpaque = false;
    bool FAutoSize = false;
    bool FBlockSmoothing = false;
    bool FBorder = false;
    bool FForceGray = false;
    TScaleStyle FScaleStyle = ssNormal;
    bool FOverSize = false;
    bool FOptimize = false;
    bool FCenter = false;
    Interval100 FQuality = 0;
    Interval100 FSmoothing = 0;
    bool FShowProgress = false;
    bool FTransparent = false;
    Interval100 FScaleRatio = 0;
    bool FAutoOrient = false;
    bool FColorManagement = false;

    // Smooth drawing: the property and its pyramid and last drawn size.
    struct TSmoothCache;
    bool DrawSmooth(const TRect& Dest);
    bool FSmoothScaling = false;
    std::shared_ptr<TSmoothCache> FSmooth;
    // The halvings of Image (the picture's colour, or the picture with its
    // alpha premultiplied), made again when Image's cache key changes.
    const TPyramid& SmoothPyramid(const QImage& Image);

    // Transparency: the property and the picture premultiplied with its
    // alpha, kept until either changes.
    struct TAlphaCache;
    bool DrawOverCheckerboard(const TRect& Dest);
    bool FCheckerboard = true;
    std::shared_ptr<TAlphaCache> FAlphaView;
};

// The control's picture as a bitmap, or nullptr when it holds no bitmap.
PICTORA_EXPORT TBitmap* PictureBitmap(const TPictora& Control);
// The handle of the control's bitmap, fetched now; nullptr when the picture
// holds no bitmap or one without pixels.
PICTORA_EXPORT HBITMAP PictureBitmapHandle(const TPictora& Control);

using TScaleStyle = TPictora::TScaleStyle;
constexpr TScaleStyle ssNormal = TPictora::ssNormal;
constexpr TScaleStyle ssScale = TPictora::ssScale;
constexpr TScaleStyle ssStretchXY = TPictora::ssStretchXY;
constexpr TScaleStyle ssStretchX = TPictora::ssStretchX;
constexpr TScaleStyle ssStretchY = TPictora::ssStretchY;

}  // namespace pictora

Q_DECLARE_METATYPE(pictora::TPicture*)
