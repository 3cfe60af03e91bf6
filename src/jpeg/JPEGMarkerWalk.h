// Walking the marker segments of a JPEG file's bytes without libjpeg, for the
// checks that must not decode: counting the scans before a decode, finding
// the Exif block of a file that is turned losslessly. Linear in the data's
// size; nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace pictora {

// One marker segment: its marker (0xE1 for APP1, 0xDA for a scan's header,
// ...) and its payload, the Length bytes from Data[Payload] on (after the
// two length bytes).
struct TJPEGMarkerSegment {
    uint8_t Marker;
    size_t Payload;
    size_t Length;
};

// Calls Visit for each marker segment of Data in order, from the one after
// the start-of-image marker, passing over entropy-coded data (stuffed bytes
// and restart markers included) and stray bytes between segments, until
// Visit returns false, the end-of-image marker, or a segment that runs past
// the end of the data. False when Data does not start as a JPEG file.
bool WalkJPEGSegments(const uint8_t* Data, size_t Size, const std::function<bool(const TJPEGMarkerSegment&)>& Visit);

// The scans of Data, counted from their markers; the count stops once it
// passes Limit. 0 when Data is no JPEG file.
int CountJPEGScans(const uint8_t* Data, size_t Size, int Limit);

}  // namespace pictora
