// The TIFF structure inside an Exif block, read with every offset checked
// against the block's size: the readers of the orientation and of the
// embedded thumbnail share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pictora {

struct TTiffReader {
    const uint8_t* Tiff;  // the TIFF header's first byte
    size_t Size;
    bool Big;  // "MM": most significant byte first

    bool Has(size_t Offset, size_t Bytes) const { return Offset <= Size && Bytes <= Size - Offset; }
    uint16_t U16(size_t At) const
    {
        return Big ? uint16_t(Tiff[At] << 8 | Tiff[At + 1]) : uint16_t(Tiff[At + 1] << 8 | Tiff[At]);
    }
    uint32_t U32(size_t At) const
    {
        return Big ? (uint32_t(U16(At)) << 16 | U16(At + 2)) : (uint32_t(U16(At + 2)) << 16 | U16(At));
    }
};

// Bytes of one directory entry: tag, type, count, value or offset.
inline constexpr size_t ExifEntryBytes = 12;

// The reader of an Exif APP1 payload ("Exif\0\0" and a TIFF header with a
// valid byte order and 42); nullopt otherwise.
std::optional<TTiffReader> OpenExifTiff(const uint8_t* Data, size_t Size);

}  // namespace pictora
