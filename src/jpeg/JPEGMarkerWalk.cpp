#include "jpeg/JPEGMarkerWalk.h"

#include <cstring>

namespace pictora {

bool WalkJPEGSegments(const uint8_t* Data, size_t Size, const std::function<bool(const TJPEGMarkerSegment&)>& Visit)
{
    if (Size < 4 || Data[0] != 0xFF || Data[1] != 0xD8)
        return false;
    size_t At = 2;
    while (At + 1 < Size) {
        if (Data[At] != 0xFF) {
            // Entropy-coded data, or stray bytes between segments: on to the
            // next 0xFF (memchr is vectorised; a 24-megapixel photo's
            // megabytes of scan data are passed over in a fraction of a
            // millisecond).
            const void* Next = std::memchr(Data + At, 0xFF, Size - At);
            if (!Next)
                break;
            At = size_t(static_cast<const uint8_t*>(Next) - Data);
            continue;
        }
        const uint8_t Marker = Data[At + 1];
        if (Marker == 0xFF) {  // fill byte
            ++At;
            continue;
        }
        At += 2;
        // Stuffed zero, restart markers and the like stand alone.
        if (Marker == 0x00 || Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD7))
            continue;
        if (Marker == 0xD9 || At + 2 > Size)
            break;
        const size_t Length = size_t(Data[At]) << 8 | Data[At + 1];
        if (Length < 2 || At + Length > Size)
            break;
        if (!Visit(TJPEGMarkerSegment{Marker, At + 2, Length - 2}))
            break;
        At += Length;
    }
    return true;
}

int CountJPEGScans(const uint8_t* Data, size_t Size, int Limit)
{
    int Scans = 0;
    WalkJPEGSegments(Data, Size, [&](const TJPEGMarkerSegment& S) {
        if (S.Marker == 0xDA)
            ++Scans;
        return Scans <= Limit;
    });
    return Scans;
}

}  // namespace pictora
