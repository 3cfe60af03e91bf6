#include "jpeg/JPEGDecoder.h"

#include "jpeg/JPEGLoadOptions.h"
#include "jpeg/JPEGMetadata.h"
#include "platform/ColorProfile.h"
#include "platform/SysUtils.h"

#include <algorithm>

#include <jerror.h>

namespace pictora {

int ScaleDenominator(int ScaleRatio)
{
    if (ScaleRatio <= 12)
        return 8;
    if (ScaleRatio <= 25)
        return 4;
    if (ScaleRatio <= 50)
        return 2;
    return 1;
}

void CMYKToBGRX(const uint8_t* Src, uint8_t* Dst, uint32_t Width, bool Inverted)
{
    const unsigned Flip = Inverted ? 0 : 255;
    for (uint32_t X = 0; X < Width; ++X, Src += 4, Dst += 4) {
        // Stored values turned into "ink absent" amounts: 255 means no ink.
        const unsigned C = Src[0] ^ Flip, M = Src[1] ^ Flip, Y = Src[2] ^ Flip, K = Src[3] ^ Flip;
        Dst[0] = MulDiv255(Y, K);
        Dst[1] = MulDiv255(M, K);
        Dst[2] = MulDiv255(C, K);
        Dst[3] = 0xFF;
    }
}

QByteArray CMYKProfileToApply(const TJPEGDecompress& D, const TJPEGLoadOptions& Options)
{
    if (!Options.ColorManagement)
        return {};
    QByteArray Icc = MetadataFromSegments(D.Segments()).IccProfile;
    return CMYKProfileUsable(Icc) ? Icc : QByteArray();
}

// The library's progress callback, called while it reads the input (each
// row of coefficients of each scan) and with each read of rows; the scan
// number counts the scans started so far. A refusal is parked for the guard
// (outside the handler: the jump must not leave a catch block), and any fatal
// library error carries it there.
void TJPEGRowReader::WatchProgress(j_common_ptr Info) noexcept
{
    const auto* Decompress = reinterpret_cast<j_decompress_ptr>(Info);
    // The manager is the first member of its TWatch.
    const auto* Watch = reinterpret_cast<const TWatch*>(Info->progress);
    try {
        if (Decompress->input_scan_number > MaxJPEGScans)
            throw EJPEGError(QStringLiteral("JPEG image has too many scans (more than %1)").arg(MaxJPEGScans));
        Watch->Deadline.Check();
        return;
    } catch (...) {
        ParkCurrentException(Info);
    }
    ERREXIT(Info, JERR_NOTIMPL);
}

TJPEGRowReader::~TJPEGRowReader()
{
    if (D->progress == &FWatch.Manager)
        D->progress = nullptr;
}

void TJPEGRowReader::Start(const TJPEGLoadOptions& Options)
{
    switch (D->jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        // Gray output repeated in the three colour bytes, colour output in
        // the bitmap's byte order: the same values as gray or RGB output.
        D->out_color_space = JCS_EXT_BGRX;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        D->out_color_space = JCS_CMYK;
        FCMYK = true;
        FInverted = D->saw_Adobe_marker;
        FCMYKProfile = CMYKProfileToApply(D, Options);
        break;
    default:
        throw EJPEGError(QStringLiteral("Unsupported JPEG color space (%1 components)").arg(D->num_components));
    }
    D.Guard([this] { jpeg_calc_output_dimensions(D.Info()); });
    if (!BitmapSizeAllowed(D->output_width, D->output_height))
        throw EJPEGError(QStringLiteral("JPEG image too large (%1 x %2 pixels)").arg(D->output_width).arg(D->output_height));
    FWatch.Manager.progress_monitor = WatchProgress;
    FWatch.Deadline = Options.Deadline;
    D->progress = &FWatch.Manager;
    try {
        D.Guard([this] {
            jpeg_start_decompress(D.Info());
            if (FCMYK)
                FSamples = (*D->mem->alloc_sarray)(D.Common(), JPOOL_IMAGE, D->output_width * 4, MaxScanlinesPerRead);
        });
    } catch (const EJPEGError&) {
        // Data in several scans (progressive) is held whole as coefficients,
        // at full size whatever the output scale; the memory limit refuses
        // that before allocating, with the library's "no backing store".
        if (D->err->msg_code == JERR_NO_BACKING_STORE)
            throw EJPEGError(QStringLiteral("JPEG image too large (%1 x %2 pixels)").arg(D->image_width).arg(D->image_height));
        throw;
    }
}

int TJPEGRowReader::Read(uint8_t* const* Rows, int Count)
{
    Count = std::clamp(Count, 0, MaxScanlinesPerRead);
    JDIMENSION N = 0;
    if (!FCMYK) {
        D.Guard([&] { N = jpeg_read_scanlines(D.Info(), const_cast<JSAMPARRAY>(Rows), JDIMENSION(Count)); });
        return int(N);
    }
    D.Guard([&] { N = jpeg_read_scanlines(D.Info(), FSamples, JDIMENSION(Count)); });
    for (JDIMENSION J = 0; J < N; ++J)
        if (FCMYKProfile.isEmpty() ||
            !ConvertCMYKToSRGB(FSamples[J], Rows[J], D->output_width, FCMYKProfile, FInverted))
            CMYKToBGRX(FSamples[J], Rows[J], D->output_width, FInverted);
    return int(N);
}

void TJPEGRowReader::Finish()
{
    D.Guard([this] { jpeg_finish_decompress(D.Info()); });
}

}  // namespace pictora
