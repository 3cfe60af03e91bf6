#include "heif/HEIFBitmap.h"

#include "heif/HEIFDecoder.h"
#include "jpeg/JPEGLoadOptions.h"
#include "platform/ColorProfile.h"
#include "platform/QtImageIO.h"

namespace pictora {

namespace {

// What the load scope asks for and what it learns: the profile found, the
// colours converted or a warning why not.
void ApplyColour(THEIFPicture& Picture)
{
    TJPEGLoadScope* Scope = TJPEGLoadScope::Current();
    if (!Scope)
        return;
    TJPEGLoadReport& Report = Scope->Report();
    Report.StoredOrientation = 0;
    Report.Oriented = false;
    Report.ProfileName = Picture.ProfileName;
    Report.ConvertedToSRGB = false;
    if (!Scope->Options().ColorManagement)
        return;
    if (Picture.NclxUnsupported)
        Scope->AddWarning(QStringLiteral("the colour description (%1) cannot be converted; the colours are shown as stored")
                              .arg(Picture.ProfileName));
    else if (!Picture.Icc.isEmpty() && ConvertToSRGB(Picture.Image, Picture.Icc))
        Report.ConvertedToSRGB = true;
    else if (!Picture.Icc.isEmpty())
        Scope->AddWarning(QStringLiteral("the colour profile cannot be used; the colours are shown as stored"));
}

}  // namespace

void THEIFBitmap::LoadFromStream(TStream& Stream)
{
    THEIFPicture Picture = DecodeHEIF(ReadStreamRest(Stream));
    ApplyColour(Picture);
    SetImage(std::move(Picture.Image), nullptr);
}

void THEIFBitmap::SaveToStream(TStream& Stream) { WriteHEIF(Stream, Image(), FCodec, HEIFSaveQuality); }

std::unique_ptr<TGraphic> THEIFBitmap::Clone() const
{
    auto Copy = std::make_unique<THEIFBitmap>(FCodec);
    Copy->Assign(this);
    return Copy;
}

namespace {

std::unique_ptr<TGraphic> CreateHEIC() { return std::make_unique<THEIFBitmap>(THEIFCodec::HEVC); }
std::unique_ptr<TGraphic> CreateAVIF() { return std::make_unique<THEIFBitmap>(THEIFCodec::AV1); }

struct THEIFExtension {
    const char* Extension;
    THEIFCodec Codec;
    const char* Description;
    TGraphicClass Class;
};

const THEIFExtension HEIFExtensions[] = {
    {"heic", THEIFCodec::HEVC, "High Efficiency Image File", &CreateHEIC},
    {"heif", THEIFCodec::HEVC, "High Efficiency Image File", &CreateHEIC},
    {"hif", THEIFCodec::HEVC, "High Efficiency Image File", &CreateHEIC},
    {"avif", THEIFCodec::AV1, "AV1 Image File", &CreateAVIF},
};

}  // namespace

void RegisterHEIFFileFormats()
{
    for (const THEIFExtension& E : HEIFExtensions) {
        const QString Extension = QString::fromLatin1(E.Extension);
        if (TPicture::FileFormatClass(Extension) != E.Class)
            TPicture::RegisterFileFormat(Extension, QString::fromLatin1(E.Description), E.Class);
    }
}

bool IsHEIFExtension(const QString& Extension, THEIFCodec* Codec)
{
    const QString Ext = Extension.toLower();
    for (const THEIFExtension& E : HEIFExtensions) {
        if (Ext == QLatin1String(E.Extension)) {
            if (Codec)
                *Codec = E.Codec;
            return true;
        }
    }
    return false;
}

}  // namespace pictora
