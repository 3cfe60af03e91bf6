/*
 * THEIFBitmap's load, save and clone, and the table of HEIF extensions behind both registration
 * and IsHEIFExtension. A load decodes what is left of the stream, applies the colour handling the
 * bitmap's option asks for, then installs the image and records the findings. A save encodes with
 * the codec the bitmap was made with. Each table entry ties an extension to its codec and factory,
 * so "heif" and "hif" make HEVC bitmaps and "avif" an AV1 one.
 */
#include "heif/HEIFBitmap.h"

#include "heif/HEIFDecoder.h"
#include "platform/ColorProfile.h"
#include "platform/QtImageIO.h"

namespace pictora {

namespace {

// The colours converted when ColorManagement asks for it, and what was found
// and done.
THEIFLoadFindings ApplyColour(THEIFPicture& Picture, bool ColorManagement)
{
    THEIFLoadFindings Findings;
    // The profile's name is reported even when colour management is off.
    Findings.ProfileName = Picture.ProfileName;
    if (!ColorManagement)
        return Findings;
    // An unsupported colour description wins over any ICC profile; with no ICC profile and no such
    // description, no warning is given.
    if (Picture.NclxUnsupported)
        Findings.Warnings.append(
            QStringLiteral("the colour description (%1) cannot be converted; the colours are shown as stored")
                .arg(Picture.ProfileName));
    else if (!Picture.Icc.isEmpty() && ConvertToSRGB(Picture.Image, Picture.Icc))
        Findings.ConvertedToSRGB = true;
    else if (!Picture.Icc.isEmpty())
        Findings.Warnings.append(QStringLiteral("the colour profile cannot be used; the colours are shown as stored"));
    return Findings;
}

}  // namespace

void THEIFBitmap::LoadFromStream(TStream& Stream)
{
    THEIFPicture Picture = DecodeHEIF(ReadStreamRest(Stream));
    // Findings are built in a local and stored last, after SetImage, so a decode that raises
    // leaves the previous findings in place.
    THEIFLoadFindings Findings = ApplyColour(Picture, FColorManagement);
    Findings.Exif = std::move(Picture.Exif);
    SetImage(std::move(Picture.Image), nullptr);
    FFindings = std::move(Findings);
}

void THEIFBitmap::SaveToStream(TStream& Stream) { WriteHEIF(Stream, Image(), FCodec, HEIFSaveQuality); }

std::unique_ptr<TGraphic> THEIFBitmap::Clone() const
{
    // The copy keeps the codec; the colour management option starts off again.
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
        // An extension already mapped to this factory is skipped, so repeated calls change
        // nothing.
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
