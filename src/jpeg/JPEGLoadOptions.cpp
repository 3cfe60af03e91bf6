#include "jpeg/JPEGLoadOptions.h"

#include "jpeg/JPEGMessages.h"
#include "jpeg/JPEGMetadata.h"
#include "platform/ColorProfile.h"
#include "platform/Orientation.h"

#include <jerror.h>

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
    if (Scope->Options().ColorManagement && ColorFile && !Meta.IccProfile.isEmpty()) {
        if (ConvertToSRGB(Image, Meta.IccProfile)) {
            Report.ConvertedToSRGB = Changed = true;
        } else {
            Scope->AddWarning(QStringLiteral("the colour profile cannot be used; the colours are shown as stored"));
        }
    }
    if (Scope->Options().AutoOrient && Report.StoredOrientation > 1) {
        OrientImage(Image, Report.StoredOrientation);
        Report.Oriented = Changed = true;
    }
    return Changed;
}

}  // namespace pictora
