// Graphics: graphic objects (TGraphic, TBitmap), the picture that holds one
// (TPicture) and the canvas that draws (TCanvas), built on Qt.
//
// A TBitmap holds its image in the display format, QImage::Format_RGB32 (a
// true-colour display: 32 bits per pixel, 8 bits per colour). Its image is
// shared with copy-on-write between assigned bitmaps; Handle() makes it its own.
// A picture with transparent pixels also holds an alpha plane beside it
// (platform/AlphaPlane.h); an opaque one holds none.
#pragma once

#include "platform/Classes.h"
#include "platform/Types.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <span>

class QPainter;
class QPaintDevice;

namespace pictora {

class TCanvas;

// Resolves system colours (clBtnFace) to plain 0x00BBGGRR colours.
PICTORA_EXPORT TColor ColorToRGB(TColor Color);
PICTORA_EXPORT QColor ColorToQColor(TColor Color);

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class PICTORA_EXPORT TPen {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value) { FStyle = Value; }
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value < 1 ? 1 : Value; }

private:
    TColor FColor = clBlack;
    TPenStyle FStyle = psSolid;
    int FWidth = 1;
};

class PICTORA_EXPORT TBrush {
public:
    TColor Color() const { return FColor; }
    // Setting a colour also makes a clear brush solid.
    void SetColor(TColor Value)
    {
        FColor = Value;
        if (FStyle == bsClear)
            FStyle = bsSolid;
    }
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value) { FStyle = Value; }

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

// Abstract graphic: something with a size that can draw itself stretched into
// a rectangle and be read from and written to a stream.
class PICTORA_EXPORT TGraphic : public TObject {
public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int Value) = 0;
    virtual void SetHeight(int Value) = 0;
    virtual bool Empty() const { return Width() == 0 || Height() == 0; }

    virtual void LoadFromStream(TStream& Stream) = 0;
    virtual void SaveToStream(TStream& Stream) = 0;
    void LoadFromFile(const QString& FileName);  // opens a TFileStream, calls LoadFromStream
    void SaveToFile(const QString& FileName);    // creates a TFileStream, calls SaveToStream

    // Copies Source into this graphic; raises EConvertError for an incompatible class.
    virtual void Assign(const TGraphic* Source) = 0;
    // A new graphic of the same class holding a copy of this one.
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    virtual HPALETTE Palette() const { return nullptr; }

    // Draws the graphic scaled to fill Rect (nearest neighbour, plain copy).
    virtual void Draw(TCanvas& Canvas, const TRect& Rect) = 0;

    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

protected:
    void Changed();  // raises OnChange

private:
    TNotifyEvent FOnChange;
};

class PICTORA_EXPORT TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;

    int Width() const override;
    int Height() const override;
    // Width then height gives a white bitmap of that size. Raises EOutOfMemory
    // when the 32-bit image would exceed MaxBitmapBytes or cannot be allocated.
    // A new size drops the alpha plane: the resized bitmap is opaque.
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    void SetSize(int Width, int Height);

    // Reads BMP only (1/4/8/16/24/32 bits, RLE, top-down, OS/2, V4/V5);
    // raises EInvalidGraphic for anything else or for inconsistent data.
    void LoadFromStream(TStream& Stream) override;
    // Writes a 24-bit BMP.
    void SaveToStream(TStream& Stream) override;
    void Assign(const TGraphic* Source) override;
    std::unique_ptr<TGraphic> Clone() const override;
    HPALETTE Palette() const override;
    void SetPalette(std::shared_ptr<const TPaletteData> Palette);
    void Draw(TCanvas& Canvas, const TRect& Rect) override;

    TCanvas* Canvas();
    // Gives the bitmap an image of its own (copy-on-write detach) and names it.
    HBITMAP Handle();

    // Qt interop. Image() is the image in Format_RGB32 (null when empty);
    // ImageForWriting() detaches it first and does not raise OnChange.
    const QImage& Image() const { return FImage; }
    QImage& ImageForWriting();
    QImage ToQImage() const { return FImage; }
    // Takes any QImage, converted to the display format; raises OnChange.
    // An image with an alpha channel and a pixel that is not opaque gives the
    // bitmap its alpha plane (the colour then straight, not premultiplied);
    // any other image leaves it opaque.
    void FromQImage(const QImage& Image);

    // Transparency. AlphaPlane() is a Format_Alpha8 image of the bitmap's
    // size (0 transparent .. 255 opaque), null while every pixel is opaque.
    // The colour methods (Image(), the DIB transfers, the kernels) never see
    // or change it; whoever moves pixels moves it along (flips, turns).
    bool HasAlpha() const { return !FAlpha.isNull(); }
    const QImage& AlphaPlane() const { return FAlpha; }
    // Replaces the alpha plane (null: opaque), converted to Format_Alpha8;
    // raises EInvalidGraphic when its size is not the bitmap's, and OnChange.
    void SetAlphaPlane(QImage Plane);
    // The picture with its transparency: Format_ARGB32 of straight colour
    // when it has an alpha plane, Image() itself when it has none.
    QImage ImageWithAlpha() const;

    // The first byte of the image for writing pixels in place (null when
    // empty), valid until the image is next replaced or resized. Detaches on
    // the calling thread only when the image is shared; after Handle() it
    // touches no shared state, so threads may write disjoint rows through it.
    uint8_t* PixelsForWriting();

protected:
    // For derived classes that decode: replace the image and raise OnChange.
    // An image with alpha is split as FromQImage does.
    void SetImage(QImage Image, std::shared_ptr<const TPaletteData> Palette = {});

private:
    friend class TCanvas;
    void Resize(int NewWidth, int NewHeight);
    void CanvasChanged();

    int FWidth = 0;
    int FHeight = 0;
    QImage FImage;  // Format_RGB32, null while FWidth or FHeight is 0
    QImage FAlpha;  // Format_Alpha8 of FImage's size, null while opaque
    uint8_t* FBits = nullptr;  // FImage's data as last detached by this bitmap
    std::shared_ptr<const TPaletteData> FPalette;
    std::unique_ptr<TCanvas> FCanvas;
};

// A graphic that is not a bitmap: an icon (".ico"). Drawn, never edited in place.
class PICTORA_EXPORT TIcon : public TGraphic {
public:
    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    void SetWidth(int) override;   // raises EInvalidGraphicOperation
    void SetHeight(int) override;  // raises EInvalidGraphicOperation
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    void Assign(const TGraphic* Source) override;
    std::unique_ptr<TGraphic> Clone() const override;
    void Draw(TCanvas& Canvas, const TRect& Rect) override;
    const QImage& Image() const { return FImage; }

private:
    QImage FImage;  // ARGB32
};

// A bitmap read from and written to one of Qt's other formats ("png", "gif",
// "ppm", ...): behaves as a TBitmap once loaded.
class PICTORA_EXPORT TQtImageBitmap : public TBitmap {
public:
    explicit TQtImageBitmap(QByteArray Format = "png") : FFormat(std::move(Format)) {}
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    std::unique_ptr<TGraphic> Clone() const override;
    const QByteArray& Format() const { return FFormat; }

private:
    QByteArray FFormat;
};

using TGraphicClass = std::unique_ptr<TGraphic> (*)();
template <class T>
std::unique_ptr<TGraphic> CreateGraphic()
{
    return std::make_unique<T>();
}

struct TFileFormat {
    QString Extension;  // lower case, without dot: "jpg"
    QString Description;
    TGraphicClass Class;
};

// Owns at most one graphic and reports every change of it through OnChange.
class PICTORA_EXPORT TPicture : public TObject {
public:
    TPicture();
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    TGraphic* Graphic() const { return FGraphic.get(); }
    void SetGraphic(const TGraphic* Value);  // copies Value (nullptr clears)
    // The picture's graphic as a bitmap: a missing graphic, or one that is not a
    // TBitmap (or derived), is replaced by a new empty TBitmap.
    TBitmap* Bitmap();
    void SetBitmap(const TBitmap* Value) { SetGraphic(Value); }

    int Width() const;   // 0 without a graphic
    int Height() const;  // 0 without a graphic

    // Copies a picture, a graphic or nothing; the caller keeps what it passed.
    void Assign(const TPicture* Source);
    void Assign(const TGraphic* Source) { SetGraphic(Source); }

    // Loads by extension (case-insensitive) with the class registered for it;
    // raises EInvalidGraphic "Unknown picture file extension (.%s)" otherwise.
    // The current graphic is replaced only when loading succeeded.
    void LoadFromFile(const QString& FileName);
    // The same, calling Prepare with the new graphic before it reads the
    // file: a caller gives a format's class its load options this way.
    using TPrepareGraphic = std::function<void(TGraphic&)>;
    void LoadFromFile(const QString& FileName, const TPrepareGraphic& Prepare);
    // The same for a caller that has looked at the content already: Content
    // is SniffPictureFile's answer for FileName (platform/ContentSniffing.h).
    void LoadFromFile(const QString& FileName, const TPrepareGraphic& Prepare, const QByteArray& Content);
    void SaveToFile(const QString& FileName);

    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

    static void RegisterFileFormat(const QString& Extension, const QString& Description, TGraphicClass Class);
    static void UnregisterGraphicClass(TGraphicClass Class);
    // The registered formats, in registration order.
    static QList<TFileFormat> FileFormats();
    // The class registered for an extension ("jpg" or ".JPG"), or nullptr.
    static TGraphicClass FileFormatClass(const QString& Extension);

private:
    void Changed(TObject* Sender);
    void TakeGraphic(std::unique_ptr<TGraphic> Graphic);

    std::unique_ptr<TGraphic> FGraphic;
    TNotifyEvent FOnChange;
};

// Draws on a bitmap or, during TGraphicControl::Paint, on a control, with the
// library's pixel rules: right and bottom exclusive, a rectangle's outline
// inside its bounds, a line's end point not drawn. No antialiasing.
class PICTORA_EXPORT TCanvas : public TObject {
public:
    // A canvas on a bitmap: each drawing call paints on the bitmap's image and
    // raises the bitmap's OnChange.
    explicit TCanvas(TBitmap* Owner);
    // A canvas on any paint device through an active painter (a control during
    // Paint). The painter stays owned by the caller.
    explicit TCanvas(QPainter* Painter);
    ~TCanvas() override;

    TPen* Pen() { return &FPen; }
    TBrush* Brush() { return &FBrush; }
    TPoint PenPos() const { return FPenPos; }

    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    void FillRect(const TRect& R);
    void FrameRect(const TRect& R);  // one-pixel line in the brush colour
    void Polygon(std::span<const TPoint> Points);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    TColor Pixels(int X, int Y) const;  // -1 outside the surface
    void SetPixel(int X, int Y, TColor Color);
    void Draw(int X, int Y, TGraphic* Graphic);
    void StretchDraw(const TRect& Rect, TGraphic* Graphic);
    // Copies Source of Bitmap into Dest (scaled if the sizes differ) and paints
    // the brush over every pixel whose colour equals Color exactly.
    void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);

    // The QImage this canvas draws on, when it draws on one (a bitmap canvas,
    // or a painter on an image); nullptr otherwise.
    QImage* Image() const;

    // Draws Image scaled into Dest by nearest neighbour, without smoothing.
    // Opaque images are copied; images with alpha are blended over the surface.
    void DrawImage(const TRect& Dest, const QImage& Image);

private:
    class TPaintScope;
    friend class TPaintScope;
    QPainter* Begin();
    void End();

    TBitmap* FBitmap = nullptr;
    QPainter* FExternal = nullptr;
    std::unique_ptr<QPainter> FOwnPainter;
    TPen FPen;
    TBrush FBrush;
    TPoint FPenPos;
};

}  // namespace pictora
