// TPictoraImage's loading: the format is decided by the content once, and the
// options go to the decoders as arguments.
#include "control/PictoraImage.h"

#include "control/DeclaredSize.h"
#include "heif/HEIFBitmap.h"
#include "jpeg/DirectLoader.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGDecoder.h"
#include "jpeg/JPEGFit.h"
#include "jpeg/JPEGRegistration.h"
#include "platform/ContentSniffing.h"
#include "png/PNGReadCheck.h"
#include "tiff/TIFFMessages.h"
#include "platform/SysUtils.h"

#include <QFile>

#include <algorithm>
#include <cstdint>

namespace pictora {

namespace {

TJPEGLoadOptions JPEGOptionsOf(const TLoadOptions& Options)
{
    return TJPEGLoadOptions{Options.AutoOrient, Options.ColorManagement, Options.Deadline};
}

// The reduction that lets a JPEG too large for the bitmap limit be held;
// 1 when it fits or cannot be held at any scale (the load then refuses it
// with the reason), or when its header cannot be read (the load says why).
int FittingReduction(const QString& FileName)
{
    try {
        return std::max(1, FittingScaleDenominatorForFile(FileName));
    } catch (const Exception&) {
        return 1;
    }
}

// The checks before decoding (the declared size, the scan count) on one
// opening of the file and its first bytes; gives the format of its content
// (SniffPictureFile).
QByteArray CheckBeforeLoading(const QString& FileName, const TLoadOptions& Options)
{
    QFile File(FileName);
    const QByteArray Head = OpenPictureHead(File);
    CheckMegapixels(FileName, Head, Options.MaxMegapixels);
    CheckScans(File, Head);
    return SniffPictureFile(File, Head);
}

}  // namespace

int FitMemoryReduction(const QString& FileName)
{
    return SniffPictureFile(FileName) == "jpg" ? FittingReduction(FileName) : 1;
}

TPictoraImage::TPictoraImage()
{
    // Loading through the picture finds the JPEG and HEIF formats there.
    RegisterJPEGFileFormats();
    RegisterHEIFFileFormats();
    // What libpng and libtiff say behind Qt's readers goes to the file
    // being read, not to standard error.
    RegisterPNGReadCheck();
    RouteTIFFMessages();
    FPicture = std::make_unique<TPicture>();
}

TPictoraImage::~TPictoraImage() = default;

TBitmap* TPictoraImage::Bitmap() const { return dynamic_cast<TBitmap*>(FPicture->Graphic()); }

void TPictoraImage::Load(const QString& FileName, const TLoadOptions& Options)
{
    FLastLoad = {};
    FMetadata = {};
    const QByteArray Content = CheckBeforeLoading(FileName, Options);
    const bool NamedJPG = ExtractFileExt(FileName).toUpper() == QLatin1String(".JPG");
    const bool HoldsJPEG = Content == "jpg";
    const int Reduction = Options.FitMemoryLimit && HoldsJPEG ? FittingReduction(FileName) : 1;
    if (Reduction > 1) {
        // Reduced whatever the name: only the direct decoder scales.
        DecodeDirectly(FileName, Options, std::min(Options.ScaleRatio, ScaleRatioForDenominator(Reduction)));
    } else if (NamedJPG && (HoldsJPEG || Content.isEmpty())) {
        // Data nothing recognises goes to the decoder named by the extension,
        // which says what is wrong with it.
        DecodeDirectly(FileName, Options, Options.ScaleRatio);
    } else {
        LoadThroughPicture(FileName, Content, Options);
    }
    if (HoldsJPEG)
        KeepMetadataOf(FileName);
}

void TPictoraImage::KeepMetadataOf(const QString& FileName)
{
    try {
        FMetadata = ReadJPEGMetadataFile(FileName);
    } catch (const Exception&) {
        // Decoded a moment ago: only a file changed meanwhile gets here, and
        // its picture stands without metadata.
    }
}

void TPictoraImage::KeepHEIFExif(const QByteArray& Tiff)
{
    if (Tiff.isEmpty())
        return;
    FMetadata.Exif = QByteArray("Exif\0\0", 6) + Tiff;
    // The file's own transformations (irot, imir) have turned the pixels;
    // an Exif orientation beside them says the same turn (phones write
    // both), so outputs must not have it done again.
    FLastLoad.StoredOrientation = FMetadata.Orientation();
    FLastLoad.Oriented = FLastLoad.StoredOrientation > 1;
}

void TPictoraImage::Adopt(const QImage& Image, const TJPEGLoadReport& Report, const QString& FileName)
{
    FPicture->Bitmap()->FromQImage(Image);
    FLastLoad = Report;
    FMetadata = {};
    if (!FileName.isEmpty() && SniffPictureFile(FileName) == "jpg")
        KeepMetadataOf(FileName);
    FReducedBy = 1;
    FDecodedDirectly = true;
}

void TPictoraImage::LoadJPEGFile(const QString& FileName, const TLoadOptions& Options)
{
    FLastLoad = {};
    FMetadata = {};
    CheckBeforeLoading(FileName, Options);
    DecodeDirectly(FileName, Options, Options.ScaleRatio);
    KeepMetadataOf(FileName);
}

void TPictoraImage::DecodeDirectly(const QString& FileName, const TLoadOptions& Options, int ScaleRatio)
{
    TDirectJPEGOptions Direct;
    Direct.ScaleRatio = ScaleRatio;
    Direct.BlockSmoothing = Options.BlockSmoothing;
    Direct.Load = JPEGOptionsOf(Options);
    Direct.Progress = Options.Progress;

    // The picture is changed only once the file's header has been accepted;
    // from then on a failure puts the old one back.
    TPicture* Target = FPicture.get();
    std::unique_ptr<TGraphic> Saved;
    bool Changing = false;
    try {
        DecodeJPEGFile(
            FileName, Direct,
            [&]() -> TBitmap& {
                Saved = Target->Graphic() ? Target->Graphic()->Clone() : nullptr;
                Changing = true;
                // Every pixel is decoded anew: none stays transparent.
                TBitmap& Bitmap = *Target->Bitmap();
                if (Bitmap.HasAlpha())
                    Bitmap.SetAlphaPlane({});
                return Bitmap;
            },
            &FLastLoad);
    } catch (...) {
        if (Changing)
            Target->SetGraphic(Saved.get());
        throw;
    }
    FReducedBy = ScaleDenominator(ScaleRatio);
    FDecodedDirectly = true;
}

void TPictoraImage::LoadThroughPicture(const QString& FileName, const QByteArray& Content,
                                       const TLoadOptions& Options)
{
    const TJPEGLoadOptions JPEG = JPEGOptionsOf(Options);
    const auto Prepare = [&](TGraphic& Graphic) {
        if (auto* Jpeg = dynamic_cast<TJPEGBitmap*>(&Graphic))
            Jpeg->SetLoadOptions(JPEG, &FLastLoad);
        else if (auto* Heif = dynamic_cast<THEIFBitmap*>(&Graphic))
            Heif->SetLoadOptions(Options.ColorManagement);
    };
    FPicture->LoadFromFile(FileName, Prepare, Content);
    // The report is not the loaded graphic's to keep.
    if (auto* Jpeg = dynamic_cast<TJPEGBitmap*>(FPicture->Graphic()))
        Jpeg->SetLoadOptions({}, nullptr);
    // A HEIF picture's colour findings become the report, as a JPEG
    // decoder's would.
    if (auto* Heif = dynamic_cast<THEIFBitmap*>(FPicture->Graphic())) {
        const THEIFLoadFindings& Found = Heif->LastLoadFindings();
        FLastLoad.ProfileName = Found.ProfileName;
        FLastLoad.ConvertedToSRGB = Found.ConvertedToSRGB;
        for (const QString& Warning : Found.Warnings)
            FLastLoad.AddWarning(Warning);
        KeepHEIFExif(Found.Exif);
    }
    FReducedBy = 1;
    FDecodedDirectly = false;
}

}  // namespace pictora
