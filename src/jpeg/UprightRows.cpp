/*
 * Places the rows a TJPEGRowReader decodes into an image laid out upright for an Exif orientation.
 * The constructor fixes the stored size and orientation and, for side-swapping orientations,
 * allocates the band. SetTarget must then give the image's rows before Decode runs. Decode writes
 * rows in place for 1..4, or gathers a band and scatters it for 5..8.
 */
#include "jpeg/UprightRows.h"

#include "platform/SysUtils.h"

#include <algorithm>
#include <new>

namespace pictora {

TUprightRows::TUprightRows(TJPEGRowReader& Reader, int Orientation) : Reader(Reader)
{
    FTarget.StoredWidth = int(Reader.Width());
    FTarget.StoredHeight = int(Reader.Height());
    FTarget.Orientation = Orientation >= 1 && Orientation <= 8 ? Orientation : 1;
    if (!OrientationSwapsSides(FTarget.Orientation))
        return;
    // No taller than the picture, so that the band never outgrows the
    // bitmap (a very wide strip).
    FBandRows = std::clamp(FTarget.StoredHeight, 1, UprightBandRows);
    FBand.reset(new (std::nothrow) uint32_t[size_t(FBandRows) * size_t(FTarget.StoredWidth)]);
    if (!FBand)
        throw EOutOfMemory(QStringLiteral("Out of memory turning a %1 x %2 picture upright")
                               .arg(FTarget.StoredWidth)
                               .arg(FTarget.StoredHeight));
}

void TUprightRows::SetTarget(uchar* Bits, qsizetype Stride)
{
    FTarget.Bits = Bits;
    FTarget.Stride = Stride;
}

int TUprightRows::Decode(int Count)
{
    const int Top = int(Reader.NextRow());
    // Clamped so that no read passes the picture's last row: a height of 100, Top 90 and a band of
    // 32 allow 10 rows.
    Count = std::clamp(Count, 0, std::min(BandRows(), FTarget.StoredHeight - Top));
    uint8_t* Rows[UprightBandRows];
    if (!FBand) {
        for (int J = 0; J < Count; ++J)
            Rows[J] = reinterpret_cast<uint8_t*>(UprightRowOf(FTarget, Top + J));
        const int N = Reader.Read(Rows, Count);
        if (OrientationMirrorsRows(FTarget.Orientation))
            for (int J = 0; J < N; ++J)
                MirrorRowInPlace(reinterpret_cast<uint32_t*>(Rows[J]), FTarget.StoredWidth);
        return N;
    }
    const size_t Width = size_t(FTarget.StoredWidth);
    for (int J = 0; J < Count; ++J)
        Rows[J] = reinterpret_cast<uint8_t*>(FBand.get() + size_t(J) * Width);
    int N = 0;
    // A read may return fewer rows than asked, so reads repeat until the band holds Count rows or
    // one yields none; only the N gathered rows are scattered.
    while (N < Count) {
        const int Got = Reader.Read(Rows + N, std::min(Count - N, MaxScanlinesPerRead));
        if (Got <= 0)
            break;
        N += Got;
    }
    ScatterOrientedRows(FTarget, FBand.get(), Top, N);
    return N;
}

}  // namespace pictora
