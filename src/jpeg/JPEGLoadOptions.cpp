#include "jpeg/JPEGLoadOptions.h"

#include "jpeg/ExifOrientation.h"
#include "jpeg/JPEGMessages.h"
#include "jpeg/JPEGMetadata.h"
#include "platform/ColorProfile.h"

#include <jerror.h>

#include <algorithm>

namespace pictora {

namespace {

thread_local TJPEGLoadScope* CurrentScope = nullptr;

}  // namespace

TJPEGLoadScope::TJPEGLoadScope(const TJPEGLoadOptions& Options) : FOptions(Options), FOuter(CurrentScope)
{
    CurrentScope = this;
}

TJPEGLoadScope::~TJPEGLoadScope()
{
    CurrentScope = FOuter;
    if (!FOuter)
        return;
    try {
        TJPEGLoadReport& Outer = FOuter->FReport;
        Outer.StoredOrientation = FReport.StoredOrientation;
        Outer.Oriented = FReport.Oriented;
        Outer.ProfileName = FReport.ProfileName;
        Outer.ConvertedToSRGB = FReport.ConvertedToSRGB;
        for (const QString& W : FReport.Warnings)
            FOuter->AddWarning(W);
    } catch (...) {
        // Out of memory for the report: the load itself stands.
    }
}

void TJPEGLoadScope::AddWarning(const QString& Text)
{
    if (!FReport.Warnings.contains(Text))
        FReport.Warnings.append(Text);
}

TJPEGLoadScope* TJPEGLoadScope::Current() { return CurrentScope; }

void ReportJPEGWarnings(const TJPEGErrorMgr& Err) noexcept
{
    TJPEGLoadScope* Scope = CurrentScope;
    if (!Scope)
        return;
    // A picture data segment cut short at the end of the file is that end,
    // not damage of its own.
    bool EndsEarly = false;
    for (int I = 0; I < Err.WarningCount; ++I)
        EndsEarly |= Err.Warnings[I].Code == JWRN_JPEG_EOF;
    try {
        for (int I = 0; I < Err.WarningCount; ++I)
            if (!(EndsEarly && Err.Warnings[I].Code == JWRN_HIT_MARKER))
                Scope->AddWarning(PlainJPEGWarning(Err.Warnings[I].Code, QString::fromLocal8Bit(Err.Warnings[I].Text)));
    } catch (...) {
        // Out of memory for a few words: the picture matters more.
    }
}

int DecodeOrientation(TJPEGDecompress& D)
{
    const TJPEGLoadScope* Scope = CurrentScope;
    if (!Scope || !Scope->Options().AutoOrient)
        return 1;
    // The first Exif block counts, as in MetadataFromMarkers; read in place,
    // without copying the segments.
    for (const jpeg_marker_struct* M = D->marker_list; M; M = M->next)
        if (M->marker == JPEG_APP0 + 1 && IsExifPayload(M->data, M->data_length))
            return std::max(1, ExifOrientation(M->data, M->data_length));
    return 1;
}

bool FinishDecodedImage(TJPEGDecompress& D, QImage& Image)
{
    TJPEGLoadScope* Scope = CurrentScope;
    if (!Scope)
        return false;
    const TJPEGMetadata Meta = MetadataFromMarkers(D->marker_list);
    TJPEGLoadReport& Report = Scope->Report();
    Report.StoredOrientation = Meta.Orientation();
    Report.ProfileName = Meta.ProfileName();
    Report.Oriented = false;
    Report.ConvertedToSRGB = false;
    bool Changed = false;
    const bool ColorFile = D->jpeg_color_space != JCS_CMYK && D->jpeg_color_space != JCS_YCCK;
    if (Scope->Options().ColorManagement && !ColorFile && !Meta.IccProfile.isEmpty()) {
        // The rows went through the profile as they were decoded
        // (CMYKProfileToApply), when it could be used.
        if (CMYKProfileUsable(Meta.IccProfile))
            Report.ConvertedToSRGB = true;
        else
            Scope->AddWarning(QStringLiteral("the colour profile cannot be used; the colours are shown as stored"));
    }
    if (Scope->Options().ColorManagement && ColorFile && !Meta.IccProfile.isEmpty()) {
        if (ConvertToSRGB(Image, Meta.IccProfile)) {
            Report.ConvertedToSRGB = Changed = true;
        } else {
            Scope->AddWarning(QStringLiteral("the colour profile cannot be used; the colours are shown as stored"));
        }
    }
    // The decoder turned the rows as they came (DecodeOrientation).
    Report.Oriented = Scope->Options().AutoOrient && Report.StoredOrientation > 1;
    return Changed;
}

}  // namespace pictora
