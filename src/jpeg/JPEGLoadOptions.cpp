#include "jpeg/JPEGLoadOptions.h"

#include "jpeg/ExifOrientation.h"
#include "jpeg/JPEGMessages.h"
#include "jpeg/JPEGMetadata.h"
#include "platform/ColorProfile.h"

#include <jerror.h>

#include <algorithm>

namespace pictora {

void AddJPEGWarnings(const TJPEGErrorMgr& Err, TJPEGLoadReport& Report) noexcept
{
    // A picture data segment cut short at the end of the file is that end,
    // not damage of its own.
    bool EndsEarly = false;
    for (int I = 0; I < Err.WarningCount; ++I)
        EndsEarly |= Err.Warnings[I].Code == JWRN_JPEG_EOF;
    try {
        for (int I = 0; I < Err.WarningCount; ++I)
            if (!(EndsEarly && Err.Warnings[I].Code == JWRN_HIT_MARKER))
                Report.AddWarning(PlainJPEGWarning(Err.Warnings[I].Code, QString::fromLocal8Bit(Err.Warnings[I].Text)));
    } catch (...) {
        // Out of memory for a few words: the picture matters more.
    }
}

int DecodeOrientation(const TJPEGDecompress& D, const TJPEGLoadOptions& Options)
{
    if (!Options.AutoOrient)
        return 1;
    // The first Exif block counts, as in MetadataFromSegments; read in place.
    for (const TJPEGSegment& S : D.Segments().Kept)
        if (S.Marker == JPEG_APP0 + 1 && IsExifPayload(reinterpret_cast<const uint8_t*>(S.Data.constData()),
                                                       size_t(S.Data.size())))
            return std::max(1, ExifOrientation(S.Data));
    return 1;
}

QByteArray DecodeFindings(const TJPEGDecompress& D, const TJPEGLoadOptions& Options, TJPEGLoadReport* Report)
{
    TJPEGLoadReport Ignored;
    TJPEGLoadReport& R = Report ? *Report : Ignored;
    const TJPEGMetadata Meta = MetadataFromSegments(D.Segments());
    R.StoredOrientation = Meta.Orientation();
    R.ProfileName = Meta.ProfileName();
    R.Oriented = false;
    R.ConvertedToSRGB = false;
    QByteArray Profile;
    const bool ColorFile = D->jpeg_color_space != JCS_CMYK && D->jpeg_color_space != JCS_YCCK;
    if (Options.ColorManagement && !Meta.IccProfile.isEmpty()) {
        // CMYK rows went through the profile as they were decoded
        // (CMYKProfileToApply), when it could be used. For the others a null
        // image asks only whether the profile can be used.
        QImage Probe;
        if (ColorFile ? ConvertToSRGB(Probe, Meta.IccProfile) : CMYKProfileUsable(Meta.IccProfile)) {
            R.ConvertedToSRGB = true;
            if (ColorFile)
                Profile = Meta.IccProfile;
        } else {
            R.AddWarning(QStringLiteral("the colour profile cannot be used; the colours are shown as stored"));
        }
    }
    // The decoder turns the rows as they come (DecodeOrientation).
    R.Oriented = Options.AutoOrient && R.StoredOrientation > 1;
    return Profile;
}

bool FinishDecodedImage(const TJPEGDecompress& D, QImage& Image, const TJPEGLoadOptions& Options,
                        TJPEGLoadReport* Report)
{
    if (!Options.AutoOrient && !Options.ColorManagement && !Report)
        return false;
    const QByteArray Profile = DecodeFindings(D, Options, Report);
    return !Profile.isEmpty() && ConvertToSRGB(Image, Profile);
}

}  // namespace pictora
