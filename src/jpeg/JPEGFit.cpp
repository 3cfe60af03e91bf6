/*
 * Finds the smallest power-of-two reduction at which a JPEG's decoded 32-bit bitmap stays within
 * MaxBitmapBytes, either from bare dimensions or from a stream's header alone. The stream version
 * first refuses a multi-scan file whose full-size coefficients alone exceed the limit, because
 * scaling never shrinks them.
 */
#include "jpeg/JPEGFit.h"

#include "jpeg/JPEGBoundary.h"
#include "jpeg/StreamManagers.h"
#include "platform/SysUtils.h"

namespace pictora {

int FittingScaleDenominator(uint64_t Width, uint64_t Height)
{
    if (Width == 0 || Height == 0)
        return 0;
    for (const uint64_t N : {1, 2, 4, 8}) {
        // Rounded up like the library's output size: width 1001 at N = 8 gives 126.
        const uint64_t W = (Width + N - 1) / N, H = (Height + N - 1) / N;
        if (W <= uint64_t(INT32_MAX) && H <= uint64_t(INT32_MAX) && BitmapSizeAllowed(int64_t(W), int64_t(H)))
            return int(N);
    }
    return 0;
}

int FittingScaleDenominator(TStream& Stream)
{
    TJPEGDecompress D;
    D.Guard([&] {
        SetStreamSource(D.Info(), Stream);
        jpeg_read_header(D.Info(), TRUE);
    });
    if (jpeg_has_multiple_scans(D.Info())) {
        // Coefficients: 64 of 2 bytes per block of every component.
        uint64_t Bytes = 0;
        for (int C = 0; C < D->num_components; ++C) {
            const jpeg_component_info& Comp = D->comp_info[C];
            // A component's blocks across, rounded up; for 4:2:0 chroma (factor 1 of a maximum of
            // 2) at width 1000, (1000 + 15) / 16 = 63.
            const uint64_t BlocksWide = (uint64_t(D->image_width) * Comp.h_samp_factor + 8 * D->max_h_samp_factor - 1) /
                                        (8 * uint64_t(D->max_h_samp_factor));
            const uint64_t BlocksHigh = (uint64_t(D->image_height) * Comp.v_samp_factor + 8 * D->max_v_samp_factor - 1) /
                                        (8 * uint64_t(D->max_v_samp_factor));
            // Each block holds 64 coefficients of 2 bytes.
            Bytes += BlocksWide * BlocksHigh * 128;
        }
        if (Bytes > uint64_t(MaxBitmapBytes))
            return 0;
    }
    return FittingScaleDenominator(D->image_width, D->image_height);
}

int FittingScaleDenominatorForFile(const QString& FileName)
{
    TFileStream Stream(FileName, fmOpenRead);
    return FittingScaleDenominator(Stream);
}

int ScaleRatioForDenominator(int Denominator)
{
    switch (Denominator) {
    case 2: return 50;
    case 4: return 25;
    // 12 percent, not 12.5, because ScaleDenominator maps 0..12 to 8.
    case 8: return 12;
    default: return 100;
    }
}

}  // namespace pictora
