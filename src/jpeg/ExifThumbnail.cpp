/*
 * Copies the thumbnail JPEG out of an Exif block. OpenExifTiff opens the TIFF structure, and
 * NextDirectory follows IFD0's link to IFD1. NumberIn then reads the thumbnail's offset and length
 * there. The bytes are copied only if they fit in the block and start with an SOI marker.
 */
#include "jpeg/ExifThumbnail.h"

#include "jpeg/ExifOrientation.h"
#include "jpeg/ExifTiff.h"

#include <optional>

namespace pictora {

namespace {

constexpr uint16_t JPEGOffsetTag = 0x0201;  // JPEGInterchangeFormat
constexpr uint16_t JPEGLengthTag = 0x0202;  // JPEGInterchangeFormatLength

// The offset of the directory that follows the one at Ifd; 0 when none or
// unreadable.
size_t NextDirectory(const TTiffReader& R, size_t Ifd)
{
    if (!R.Has(Ifd, 2))
        return 0;
    // The link is the 4 bytes after the directory's 12-byte entries. Example: a directory at 8
    // with 3 entries has its link at 8 + 2 + 36 = 46.
    const size_t Link = Ifd + 2 + R.U16(Ifd) * ExifEntryBytes;
    return R.Has(Link, 4) ? R.U32(Link) : 0;
}

// The value of a SHORT or LONG entry with count 1 in the directory at Ifd.
std::optional<uint32_t> NumberIn(const TTiffReader& R, size_t Ifd, uint16_t Tag)
{
    // Callers check that the 2-byte count at Ifd is readable before calling.
    const size_t Count = R.U16(Ifd);
    for (size_t I = 0; I < Count; ++I) {
        const size_t Entry = Ifd + 2 + I * ExifEntryBytes;
        if (!R.Has(Entry, ExifEntryBytes))
            return std::nullopt;
        // Entries with another tag or a count other than 1 are skipped and the search goes on.
        if (R.U16(Entry) != Tag || R.U32(Entry + 4) != 1)
            continue;
        switch (R.U16(Entry + 2)) {
        // A SHORT value sits in the first two bytes of the 4-byte value field.
        case 3: return R.U16(Entry + 8);
        case 4: return R.U32(Entry + 8);
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

QByteArray ExifThumbnailJPEG(const QByteArray& Payload)
{
    const auto* Data = reinterpret_cast<const uint8_t*>(Payload.constData());
    const std::optional<TTiffReader> Opened = OpenExifTiff(Data, size_t(Payload.size()));
    if (!Opened)
        return {};
    const TTiffReader& R = *Opened;
    const size_t Ifd1 = NextDirectory(R, R.U32(4));
    // Zero doubles as "no directory", so an IFD1 placed at offset 0 is refused too.
    if (Ifd1 == 0 || !R.Has(Ifd1, 2))
        return {};
    const std::optional<uint32_t> Offset = NumberIn(R, Ifd1, JPEGOffsetTag);
    const std::optional<uint32_t> Length = NumberIn(R, Ifd1, JPEGLengthTag);
    // A length of at least 4, within the block, also keeps the two SOI bytes read below in range.
    if (!Offset || !Length || *Length < 4 || !R.Has(*Offset, *Length))
        return {};
    if (R.Tiff[*Offset] != 0xFF || R.Tiff[*Offset + 1] != 0xD8)
        return {};
    return QByteArray(reinterpret_cast<const char*>(R.Tiff + *Offset), qsizetype(*Length));
}

}  // namespace pictora
