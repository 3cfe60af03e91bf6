/*
 * Reads and rewrites the orientation entry of an Exif block. OpenExifTiff checks the signature and
 * the TIFF header and builds a bounds-checked reader. ExifOrientationOffset walks IFD0 with that
 * reader to find the tag's value. ExifOrientation and WithExifOrientation both go through that
 * offset, so reading and writing accept exactly the same blocks.
 */
#include "jpeg/ExifOrientation.h"

#include "jpeg/ExifTiff.h"

#include <cstring>

namespace pictora {

namespace {

constexpr uint16_t OrientationTag = 0x0112;
constexpr uint16_t TypeShort = 3;

}  // namespace

bool IsExifPayload(const uint8_t* Data, size_t Size)
{
    return Data && Size >= ExifSignatureSize && std::memcmp(Data, ExifSignature, ExifSignatureSize) == 0;
}

std::optional<TTiffReader> OpenExifTiff(const uint8_t* Data, size_t Size)
{
    if (!IsExifPayload(Data, Size))
        return std::nullopt;
    // TIFF offsets count from the TIFF header, so the reader starts after the 6-byte signature;
    // Big stays false until the byte order is read.
    TTiffReader R{Data + ExifSignatureSize, Size - ExifSignatureSize, false};
    // The 8 header bytes are the byte order (2), the number 42 (2) and the offset of IFD0 (4).
    if (!R.Has(0, 8))
        return std::nullopt;
    if (R.Tiff[0] == 'M' && R.Tiff[1] == 'M')
        R.Big = true;
    else if (!(R.Tiff[0] == 'I' && R.Tiff[1] == 'I'))
        return std::nullopt;
    if (R.U16(2) != 42)
        return std::nullopt;
    return R;
}

std::optional<size_t> ExifOrientationOffset(const uint8_t* Data, size_t Size)
{
    const std::optional<TTiffReader> Opened = OpenExifTiff(Data, Size);
    if (!Opened)
        return std::nullopt;
    const TTiffReader& R = *Opened;
    const size_t Ifd = R.U32(4);
    // Has compares Bytes with Size - Offset, so a huge offset read from the file is refused
    // without overflowing.
    if (!R.Has(Ifd, 2))
        return std::nullopt;
    const size_t Count = R.U16(Ifd);
    for (size_t I = 0; I < Count; ++I) {
        const size_t Entry = Ifd + 2 + I * ExifEntryBytes;
        if (!R.Has(Entry, ExifEntryBytes))
            return std::nullopt;
        if (R.U16(Entry) != OrientationTag)
            continue;
        // The first orientation entry decides: a wrong type or count ends the search instead of
        // looking further.
        if (R.U16(Entry + 2) != TypeShort || R.U32(Entry + 4) != 1)
            return std::nullopt;
        // Entry counts from the TIFF header, so the signature size is added to make the offset
        // count from the payload. Within an entry, the tag (2), type (2) and count (4) come before
        // the value field. Example: an entry at 10 gives 6 + 10 + 8 = 24.
        return ExifSignatureSize + Entry + 8;  // a short value sits at the start of the value field
    }
    return std::nullopt;
}

int ExifOrientation(const uint8_t* Data, size_t Size)
{
    const std::optional<size_t> At = ExifOrientationOffset(Data, Size);
    if (!At)
        return 0;
    // Data[ExifSignatureSize] is the TIFF byte-order mark; OpenExifTiff already accepted only "MM"
    // or "II".
    const bool Big = Data[ExifSignatureSize] == 'M';
    const unsigned V = Big ? unsigned(Data[*At] << 8 | Data[*At + 1]) : unsigned(Data[*At + 1] << 8 | Data[*At]);
    return V >= 1 && V <= 8 ? int(V) : 0;
}

QByteArray WithExifOrientation(const QByteArray& Payload, int Value)
{
    const auto* Data = reinterpret_cast<const uint8_t*>(Payload.constData());
    const std::optional<size_t> At = ExifOrientationOffset(Data, size_t(Payload.size()));
    if (!At)
        return Payload;
    QByteArray Copy = Payload;
    const bool Big = Data[ExifSignatureSize] == 'M';
    // The value is written in the block's byte order, with only the low byte of Value kept and the
    // high byte set to zero.
    Copy[qsizetype(*At)] = char(Big ? 0 : Value);
    Copy[qsizetype(*At) + 1] = char(Big ? Value : 0);
    return Copy;
}

}  // namespace pictora
