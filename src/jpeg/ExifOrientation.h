// The orientation tag of an Exif block (APP1 "Exif\0\0" followed by a TIFF
// structure), read and rewritten without trusting any offset in the block.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pictora {

// The 6-byte signature that starts an Exif APP1 payload.
inline constexpr char ExifSignature[] = "Exif\0";  // with the array's own NUL: 6 bytes
inline constexpr size_t ExifSignatureSize = 6;

// True when the APP1 payload starts with the Exif signature.
bool IsExifPayload(const uint8_t* Data, size_t Size);

// Offset, within the payload, of the orientation tag's 16-bit value in the
// first image directory (IFD0), in either byte order; nullopt when the block
// is not Exif, is truncated, points outside itself, or has no such tag of
// type SHORT and count 1. Only IFD0 is read, so no chain of offsets can loop.
std::optional<size_t> ExifOrientationOffset(const uint8_t* Data, size_t Size);

// The orientation (1..8) the payload declares; 0 when there is none or its
// value is outside 1..8.
int ExifOrientation(const uint8_t* Data, size_t Size);
inline int ExifOrientation(const QByteArray& Payload)
{
    return ExifOrientation(reinterpret_cast<const uint8_t*>(Payload.constData()), size_t(Payload.size()));
}

// A copy of Payload with its orientation tag set to Value (1..8); Payload
// unchanged when it has no readable orientation tag.
QByteArray WithExifOrientation(const QByteArray& Payload, int Value);

}  // namespace pictora
