/*
 * Reads BMP files with Windows or OS/2 headers, 1 to 32 bits per pixel, RLE4, RLE8 or bit fields,
 * into a Format_RGB32 QImage, and writes uncompressed 24-bit BMPs. ReadBmp runs four phases in
 * order, each continuing the stream where the previous one stopped and all sharing one TLayout:
 * ReadHeaders checks the file and info headers, ReadMasks settles the bit-field masks,
 * ReadColorTable reads the palette and decides where the pixels start, and ReadPixels decodes
 * them. Uncompressed data is read in blocks of about 4 MiB whose rows TRowDecoder converts in
 * parallel, and RLE data is read whole and then run through DecodeRLE. Offsets are relative to the
 * stream position on entry, so a bitmap can sit inside a larger stream. Warnings go into the
 * result and into a per-thread list that TakeBmpWarnings hands out once.
 */
#include "platform/BmpCodec.h"

#include "platform/Parallel.h"
#include "platform/PixelConvert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace pictora {

namespace {

// The values of the info header's compression field.
constexpr uint32_t BiRGB = 0, BiRLE8 = 1, BiRLE4 = 2, BiBitFields = 3, BiJPEG = 4, BiPNG = 5, BiAlphaBitFields = 6;
constexpr int64_t ChunkBytes = 4 << 20;  // pixel data read per block

[[noreturn]] void Invalid(const QString& Detail)
{
    throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid: %1").arg(Detail));
}

// BMP stores every field little-endian.
uint16_t U16(const uint8_t* P) { return uint16_t(P[0] | (P[1] << 8)); }
uint32_t U32(const uint8_t* P) { return uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24); }
int32_t I32(const uint8_t* P) { return int32_t(U32(P)); }

void Put16(uint8_t* P, uint16_t V)
{
    P[0] = uint8_t(V);
    P[1] = uint8_t(V >> 8);
}
void Put32(uint8_t* P, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        P[i] = uint8_t(V >> (8 * i));
}

// One colour channel of a bit-field pixel, widened to 8 bits: narrower fields
// repeat their bits (a 5-bit 31 becomes 255, not 248), wider ones keep their
// top 8 bits.
struct TChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    // For 0x03E0, Shift is 5 and Bits 5, and 0x03E0 >> 5 = 31 is five set bits, so it passes;
    // 0x0505 would fail. The Bits == 32 case avoids shifting 1u by 32, which C++ leaves undefined.
    explicit TChannel(uint32_t M) : Mask(M)
    {
        if (M == 0)
            return;
        Shift = std::countr_zero(M);
        Bits = std::popcount(M);
        if ((M >> Shift) != (Bits == 32 ? 0xFFFFFFFFu : (1u << Bits) - 1))
            Invalid(QStringLiteral("its colour masks are not contiguous"));
    }

    uint32_t Expand(uint32_t Pixel) const
    {
        // A zero mask reads as channel value 0.
        if (Bits == 0)
            return 0;
        const uint32_t V = (Pixel & Mask) >> Shift;
        // A 10-bit value of 1023 becomes 1023 >> 2 = 255.
        if (Bits >= 8)
            return V >> (Bits - 8);
        uint32_t R = 0;
        // The value is placed at the top and repeated downward: a 5-bit 31 gives 31 << 3 = 248 at
        // Pos 3, then 31 >> 2 = 7 at Pos -2, for 255; a 1-bit 1 fills all eight bits.
        for (int Pos = 8 - Bits;; Pos -= Bits) {
            if (Pos <= 0) {
                R |= V >> -Pos;
                break;
            }
            R |= V << Pos;
        }
        return R;
    }
};

struct TMasks {
    TChannel Red, Green, Blue;
    // Any alpha bits in the pixel are ignored; qRgb makes the result opaque.
    QRgb Pixel(uint32_t P) const { return qRgb(int(Red.Expand(P)), int(Green.Expand(P)), int(Blue.Expand(P))); }
};

struct THeader {
    int64_t Width = 0;
    int64_t Height = 0;  // absolute
    // Set when the file gives a negative height, so its first row is the top one.
    bool TopDown = false;
    int Bits = 0;
    uint32_t Compression = BiRGB;
    uint32_t SizeImage = 0;
    uint32_t ColorsUsed = 0;
    uint32_t Masks[3] = {0, 0, 0};
    bool HasMasks = false;
    bool Core = false;  // OS/2 1.x: 3-byte colour table entries
};

// Reads exactly Count bytes or raises EInvalidGraphic.
void ReadExact(TStream& Stream, void* Buffer, int64_t Count, const char* What)
{
    uint8_t* P = static_cast<uint8_t*>(Buffer);
    while (Count > 0) {
        // Reads go in pieces of at most 1 GiB so that each count fits Read's int32 argument.
        const int32_t Want = int32_t(std::min<int64_t>(Count, 1 << 30));
        const int32_t Got = Stream.Read(P, Want);
        // No progress means the stream has ended or failed, so the data is treated as truncated.
        if (Got <= 0)
            Invalid(QStringLiteral("the %1 is truncated").arg(QLatin1String(What)));
        P += Got;
        Count -= Got;
    }
}

template <class TBody>
void ForRows(int64_t Rows, int64_t RowBytes, const TBody& Body)
{
    // Each task gets about 256 KiB of row data, at least one row.
    ParallelFor(Rows, std::max<int64_t>(1, (256 << 10) / std::max<int64_t>(RowBytes, 1)), Body);
}

// Converts rows of uncompressed pixel data (file order) into the image.
class TRowDecoder {
public:
    TRowDecoder(const THeader& H, const QList<QRgb>& Palette) : FHeader(H)
    {
        if (H.Bits <= 8) {
            // OR-ing 0xFF000000 makes every table colour opaque.
            FLut.fill(qRgb(0, 0, 0));  // indexes past the table are black
            for (qsizetype i = 0; i < std::min<qsizetype>(Palette.size(), 256); ++i)
                FLut[size_t(i)] = Palette[i] | 0xFF000000u;
        } else if (H.Bits == 16) {
            const TMasks M{TChannel(H.Masks[0]), TChannel(H.Masks[1]), TChannel(H.Masks[2])};
            // Every possible 16-bit value is converted once, so each pixel costs a single lookup.
            FLut16.resize(65536);
            for (uint32_t p = 0; p < 65536; ++p)
                FLut16[p] = M.Pixel(p);
        } else if (H.Bits == 32) {
            // The standard masks use the fast byte-order conversion; any other masks go through
            // TChannel per pixel.
            FPlain32 = H.Masks[0] == 0xFF0000 && H.Masks[1] == 0xFF00 && H.Masks[2] == 0xFF;
            FMasks = std::make_unique<TMasks>(TMasks{TChannel(H.Masks[0]), TChannel(H.Masks[1]), TChannel(H.Masks[2])});
        }
    }

    void Row(const uint8_t* Src, QRgb* Dst) const
    {
        const int64_t W = FHeader.Width;
        switch (FHeader.Bits) {
        case 1:
            for (int64_t x = 0; x < W; ++x)
                Dst[x] = FLut[(Src[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int64_t x = 0; x < W; ++x)
                Dst[x] = FLut[(Src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case 8:
            for (int64_t x = 0; x < W; ++x)
                Dst[x] = FLut[Src[x]];
            break;
        case 16:
            for (int64_t x = 0; x < W; ++x)
                Dst[x] = FLut16[U16(Src + 2 * x)];
            break;
        case 24: ConvertBGR24ToRGB32(Src, reinterpret_cast<uint8_t*>(Dst), W); break;
        case 32:
            if (FPlain32) {
                ConvertBGRX32ToRGB32(Src, reinterpret_cast<uint8_t*>(Dst), W);
            } else {
                for (int64_t x = 0; x < W; ++x)
                    Dst[x] = FMasks->Pixel(U32(Src + 4 * x));
            }
            break;
        }
    }

private:
    // Held by reference: the header must outlive the decoder, as it does inside ReadPixels.
    const THeader& FHeader;
    std::array<QRgb, 256> FLut{};
    std::vector<QRgb> FLut16;
    std::unique_ptr<TMasks> FMasks;
    bool FPlain32 = false;
};

// Decodes RLE8 or RLE4 data into the image, which is prefilled with colour
// index 0 so that pixels the stream skips (deltas, early line or bitmap ends)
// are defined. Data that ends before the end-of-bitmap mark while rows are
// still missing is refused.
void DecodeRLE(const THeader& H, const std::vector<uint8_t>& Data, const QList<QRgb>& Palette, QImage& Image)
{
    std::array<QRgb, 256> Lut;
    Lut.fill(qRgb(0, 0, 0));
    for (qsizetype i = 0; i < std::min<qsizetype>(Palette.size(), 256); ++i)
        Lut[size_t(i)] = Palette[i] | 0xFF000000u;
    Image.fill(Lut[0]);
    uint8_t* Base = Image.bits();
    const int64_t Stride = Image.bytesPerLine();
    const int64_t W = H.Width, Rows = H.Height;
    const bool Four = H.Compression == BiRLE4;
    const size_t N = Data.size();
    const uint8_t* D = Data.data();
    size_t p = 0;
    int64_t x = 0, y = 0;
    bool Ended = false;
    // RLE bitmaps are always bottom-up (top-down ones are refused by ReadHeaders), so the stream's
    // first row is the image's last.
    QRgb* Row = reinterpret_cast<QRgb*>(Base + (Rows - 1) * Stride);
    auto Put = [&](uint8_t Index) {
        // Pixels past the width are dropped, but x still advances.
        if (x < W)
            Row[x] = Lut[Index];
        ++x;
    };
    auto NextRow = [&](int64_t Dy) {
        y += Dy;
        // Past the last row no pointer is formed; the loop ends on y < Rows.
        if (y < Rows)
            Row = reinterpret_cast<QRgb*>(Base + (Rows - 1 - y) * Stride);
    };
    while (y < Rows) {
        if (p + 2 > N)
            break;
        const uint8_t A = D[p], B = D[p + 1];
        p += 2;
        if (A > 0) {
            // An encoded run: A copies of B, and in RLE4 B holds two indexes that alternate, high
            // nibble first, so A = 5, B = 0x12 gives 1, 2, 1, 2, 1.
            for (int k = 0; k < A; ++k)
                Put(Four ? ((k & 1) ? (B & 15) : (B >> 4)) : B);
        } else if (B == 0) {
            // Escape 0: end of line.
            x = 0;
            NextRow(1);
        } else if (B == 1) {
            // Escape 1: end of bitmap; the remaining pixels keep index 0.
            Ended = true;
            break;
        } else if (B == 2) {
            // Escape 2: a delta moving D[p] pixels right and D[p+1] rows down.
            if (p + 2 > N)
                break;
            x += D[p];
            NextRow(D[p + 1]);
            p += 2;
        } else {
            // Absolute mode: B literal indexes padded to an even byte count; RLE4 with B = 5 needs
            // 3 bytes and advances 4. The min lets the padding be missing at the very end of the
            // data.
            const size_t Bytes = Four ? (B + 1) / 2 : B;
            if (p + Bytes > N)
                break;
            for (int k = 0; k < B; ++k)
                Put(Four ? ((k & 1) ? (D[p + k / 2] & 15) : (D[p + k / 2] >> 4)) : D[p + k]);
            p += std::min(N - p, (Bytes + 1) & ~size_t(1));
        }
    }
    // Running out of data without the end mark is accepted only once every row is reached.
    if (!Ended && y < Rows)
        Invalid(QStringLiteral("its RLE data is truncated"));
}

// Where the reading stands: the stream's start and size, the file header's
// pixel-data offset and the end of what has been read of the headers.
struct TLayout {
    int64_t Start = 0;
    int64_t Available = 0;  // bytes from Start to the stream's end
    uint32_t OffBits = 0;   // 0: the pixels follow the colour table
    int64_t HeaderEnd = 0;  // after the info header and any mask block
};

// Phase 1: the file header and the info header, with every field checked.
THeader ReadHeaders(TStream& Stream, TLayout& L)
{
    uint8_t FileHeader[14];
    // 18 bytes are the 14-byte file header plus the info header's 4-byte size field.
    if (L.Available < 18 || Stream.Read(FileHeader, 14) != 14)
        Invalid(QStringLiteral("the file is too short"));
    if (FileHeader[0] != 'B' || FileHeader[1] != 'M')
        Invalid(QStringLiteral("it is not a BMP file"));
    // The pixel data offset, stored at byte 10 of the file header.
    L.OffBits = U32(FileHeader + 10);

    uint8_t Info[124] = {};
    ReadExact(Stream, Info, 4, "header");
    const uint32_t HeaderSize = U32(Info);
    // 12 bytes is the OS/2 1.x core header; every other size from 16 to 124 is accepted.
    if (HeaderSize != 12 && (HeaderSize < 16 || HeaderSize > 124))
        Invalid(QStringLiteral("its header size %1 is not supported").arg(HeaderSize));
    if (14 + int64_t(HeaderSize) > L.Available)
        Invalid(QStringLiteral("the header is truncated"));
    // Info is zeroed, so fields past a short header read as 0; for a 16-byte OS/2 header the
    // compression reads as BiRGB.
    ReadExact(Stream, Info + 4, HeaderSize - 4, "header");
    L.HeaderEnd = 14 + HeaderSize;
    // OS/2 2.x headers are 16 to 64 bytes long, other than Windows' 40, 52, 56.
    const bool OS2v2 = HeaderSize >= 16 && HeaderSize <= 64 && HeaderSize != 40 && HeaderSize != 52 && HeaderSize != 56;

    THeader H;
    int64_t SignedHeight;
    unsigned Planes;
    // The core header's sizes are unsigned 16-bit, so its bitmaps are never top-down.
    if (HeaderSize == 12) {
        H.Core = true;
        H.Width = U16(Info + 4);
        SignedHeight = U16(Info + 6);
        Planes = U16(Info + 8);
        H.Bits = U16(Info + 10);
    } else {
        H.Width = I32(Info + 4);
        SignedHeight = I32(Info + 8);
        Planes = U16(Info + 12);
        H.Bits = U16(Info + 14);
        H.Compression = U32(Info + 16);
        H.SizeImage = U32(Info + 20);
        H.ColorsUsed = U32(Info + 32);
    }
    if (H.Width < 0)
        Invalid(QStringLiteral("its width is negative"));
    if (H.Width == 0)
        Invalid(QStringLiteral("its width is 0"));
    if (SignedHeight == 0)
        Invalid(QStringLiteral("its height is 0"));
    if (Planes != 1)
        Invalid(QStringLiteral("it declares %1 planes instead of 1").arg(Planes));
    H.TopDown = SignedHeight < 0;
    H.Height = SignedHeight < 0 ? -SignedHeight : SignedHeight;
    // -2^31 rows top-down has no positive int height.
    if (H.Height > INT32_MAX)
        Invalid(QStringLiteral("its height is out of range"));

    // In these headers compression values from 3 up name different codings than in Windows'
    // headers, so they are refused.
    if (OS2v2 && H.Compression >= BiBitFields)
        Invalid(QStringLiteral("OS/2 Huffman and RLE24 compression are not supported"));
    switch (H.Compression) {
    case BiRGB:
        if (H.Bits != 1 && H.Bits != 4 && H.Bits != 8 && H.Bits != 16 && H.Bits != 24 && H.Bits != 32)
            Invalid(QStringLiteral("%1 bits per pixel are not supported").arg(H.Bits));
        break;
    case BiRLE8:
    case BiRLE4:
        // RLE8 needs 8 bits per pixel and RLE4 needs 4.
        if (H.Bits != (H.Compression == BiRLE8 ? 8 : 4))
            Invalid(QStringLiteral("its compression does not match its %1 bits per pixel").arg(H.Bits));
        if (H.TopDown)
            Invalid(QStringLiteral("a compressed bitmap cannot run top-down"));
        break;
    case BiBitFields:
    case BiAlphaBitFields:
        if (H.Bits != 16 && H.Bits != 32)
            Invalid(QStringLiteral("bit fields need 16 or 32 bits per pixel"));
        H.HasMasks = true;
        break;
    case BiJPEG:
    case BiPNG: Invalid(QStringLiteral("embedded JPEG or PNG data is not supported"));
    default: Invalid(QStringLiteral("compression %1 is not supported").arg(H.Compression));
    }
    // From the 52-byte header on, the three masks lie inside the info header at byte 40.
    if (HeaderSize >= 52 && H.HasMasks)
        for (int i = 0; i < 3; ++i)
            H.Masks[i] = U32(Info + 40 + 4 * i);
    return H;
}

// Phase 2: bit-field masks. Inside V2 and later headers (read with them),
// else right after the header; the defaults of 16 and 32 bits otherwise.
void ReadMasks(TStream& Stream, THeader& H, TLayout& L)
{
    // The header size is recovered before HeaderEnd moves past any mask block.
    const int64_t HeaderSize = L.HeaderEnd - 14;
    if (H.HasMasks) {
        if (HeaderSize < 52) {
            // The alpha-bit-fields variant stores a fourth, alpha mask; it is read to step past it
            // but not used.
            const int MaskBytes = H.Compression == BiAlphaBitFields ? 16 : 12;
            uint8_t Masks[16];
            if (L.HeaderEnd + MaskBytes > L.Available)
                Invalid(QStringLiteral("its colour masks are missing"));
            ReadExact(Stream, Masks, MaskBytes, "colour masks");
            for (int i = 0; i < 3; ++i)
                H.Masks[i] = U32(Masks + 4 * i);
            L.HeaderEnd += MaskBytes;
        }
    } else if (H.Bits == 16) {
        // Without masks, 16 bits mean 5-5-5 and 32 bits mean 8-8-8.
        H.Masks[0] = 0x7C00, H.Masks[1] = 0x03E0, H.Masks[2] = 0x001F;
    } else if (H.Bits == 32) {
        H.Masks[0] = 0xFF0000, H.Masks[1] = 0xFF00, H.Masks[2] = 0xFF;
    }
    // Building the channels throws on any mask that is not contiguous.
    if (H.Bits >= 16)
        (void)TMasks{TChannel(H.Masks[0]), TChannel(H.Masks[1]), TChannel(H.Masks[2])};  // validates
    // An offset of 0 means unspecified; any other must lie at or after the headers.
    if (L.OffBits != 0 && L.OffBits < L.HeaderEnd)
        Invalid(QStringLiteral("its pixel data overlaps its header"));
}

// Phase 3: the colour table of an indexed bitmap, as many entries as declared
// (all 2^bits when none or too many are). The pixel-data offset may point
// into the table: the table is still read whole, as far as the file holds
// it. Where the table's size is left to the bit depth, writers give only the
// entries they use and the pixels start at the offset; where the header
// declares how many entries there are, the offset is wrong (read from there,
// the top rows would be table bytes), so the pixels are read after the
// table, with a warning that names the offset.
// Returns where the pixel data starts, relative to L.Start.
int64_t ReadColorTable(TStream& Stream, const THeader& H, const TLayout& L, QList<QRgb>& Table, QStringList& Warnings)
{
    int64_t DataStart = L.OffBits != 0 ? int64_t(L.OffBits) : L.HeaderEnd;
    if (H.Bits > 8)
        return DataStart;
    const int64_t EntrySize = H.Core ? 3 : 4;
    // At 8 bits, a count of 0 or 300 gives 256 entries, while a count of 16 gives 16.
    int64_t Entries = (H.ColorsUsed == 0 || H.ColorsUsed > (1u << H.Bits)) ? (1 << H.Bits) : H.ColorsUsed;
    const bool Overlaps = L.OffBits != 0 && L.HeaderEnd + Entries * EntrySize > int64_t(L.OffBits);
    // When the table runs past the offset, it is clamped to what the file holds after the headers:
    // a 256-entry, 1024-byte table with only 600 bytes left gives 150 entries.
    if (Overlaps)
        Entries = std::min(Entries, (L.Available - L.HeaderEnd) / EntrySize);
    if (Entries <= 0)
        Invalid(QStringLiteral("its colour table is missing"));
    if (L.HeaderEnd + Entries * EntrySize > L.Available)
        Invalid(QStringLiteral("its colour table is truncated"));
    std::vector<uint8_t> Raw(size_t(Entries * EntrySize));
    ReadExact(Stream, Raw.data(), int64_t(Raw.size()), "colour table");
    Table.reserve(Entries);
    for (int64_t i = 0; i < Entries; ++i) {
        const uint8_t* E = Raw.data() + i * EntrySize;
        // Entries are stored blue, green, red; a fourth byte, if present, is ignored.
        Table.append(qRgb(E[2], E[1], E[0]));
    }
    // Treated as misplaced only when the header declared the count and that whole count was read.
    const bool Misplaced = Overlaps && H.ColorsUsed != 0 && int64_t(H.ColorsUsed) == Entries;
    if (Misplaced)
        Warnings << QStringLiteral("the pixel data offset %1 points into the colour table; the pixels are read after "
                                   "the table, from byte %2")
                        .arg(L.OffBits)
                        .arg(L.HeaderEnd + Entries * EntrySize);
    if (L.OffBits == 0 || Misplaced)
        DataStart = L.HeaderEnd + Entries * EntrySize;
    return DataStart;
}

// Phase 4: the pixels, from DataStart, into a new image.
QImage ReadPixels(TStream& Stream, const THeader& H, const TLayout& L, const QList<QRgb>& Table, int64_t DataStart)
{
    const bool RLE = H.Compression == BiRLE8 || H.Compression == BiRLE4;
    // Rows are padded to 4 bytes: width 10 at 24 bits is 240 bits, so (240 + 31) / 32 * 4 = 32
    // bytes.
    const int64_t RowBytes = (H.Width * H.Bits + 31) / 32 * 4;
    int64_t DataEnd;
    if (RLE) {
        // SizeImage gives the RLE data's length; 0 means everything up to the end of the stream.
        DataEnd = H.SizeImage != 0 ? DataStart + H.SizeImage : L.Available;
        if (DataEnd > L.Available)
            Invalid(QStringLiteral("its RLE data is truncated"));
    } else {
        // The last row's padding may be missing; its pixels may not.
        const int64_t Needed = DataStart + RowBytes * (H.Height - 1) + (H.Width * H.Bits + 7) / 8;
        if (Needed > L.Available)
            Invalid(QStringLiteral("its pixel data is truncated (%1 of %2 bytes)")
                        .arg(std::max<int64_t>(L.Available - DataStart, 0))
                        .arg(RowBytes * H.Height));
        // Clipped so the last block reads only what the file holds.
        DataEnd = std::min(DataStart + RowBytes * H.Height, L.Available);
    }

    // ReadBmp has already checked the size against the library limit; a null image here means the
    // allocation failed.
    QImage Image(int(H.Width), int(H.Height), QImage::Format_RGB32);
    if (Image.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory for a bitmap of %1 x %2 pixels").arg(H.Width).arg(H.Height));
    Stream.SetPosition(L.Start + DataStart);
    // A stream that cannot reach this position is treated as lacking the pixels.
    if (Stream.Position() != L.Start + DataStart)
        Invalid(QStringLiteral("its pixel data is missing"));

    if (RLE) {
        std::vector<uint8_t> Data(size_t(DataEnd - DataStart));
        ReadExact(Stream, Data.data(), int64_t(Data.size()), "RLE data");
        DecodeRLE(H, Data, Table, Image);
        return Image;
    }
    const TRowDecoder Decoder(H, Table);
    uint8_t* Base = Image.bits();
    const int64_t Stride = Image.bytesPerLine();
    // With 32-byte rows, a block holds 131072 rows.
    const int64_t ChunkRows = std::max<int64_t>(1, ChunkBytes / RowBytes);
    std::vector<uint8_t> Chunk(size_t(std::min(ChunkRows, H.Height) * RowBytes));
    for (int64_t First = 0; First < H.Height; First += ChunkRows) {
        const int64_t Rows = std::min(ChunkRows, H.Height - First);
        // The final block can be short by the last row's missing padding.
        const int64_t Bytes = std::min(Rows * RowBytes, DataEnd - (DataStart + First * RowBytes));
        ReadExact(Stream, Chunk.data(), Bytes, "pixel data");
        // Rows of a block are decoded in parallel, and each task writes only its own image rows.
        ForRows(Rows, H.Width * 4, [&](int64_t B, int64_t E) {
            for (int64_t r = B; r < E; ++r) {
                const int64_t FileRow = First + r;
                // Bottom-up files store the bottom row first.
                const int64_t y = H.TopDown ? FileRow : H.Height - 1 - FileRow;
                Decoder.Row(Chunk.data() + r * RowBytes, reinterpret_cast<QRgb*>(Base + y * Stride));
            }
        });
    }
    return Image;
}

}  // namespace

namespace {

QStringList& LastWarnings()
{
    // thread_local gives each thread its own warning list, so parallel reads do not mix their
    // warnings.
    thread_local QStringList Warnings;
    return Warnings;
}

}  // namespace

TBmpImage ReadBmp(TStream& Stream)
{
    // Cleared first, so a read that throws leaves no stale warnings.
    LastWarnings().clear();
    TLayout L;
    L.Start = Stream.Position();
    L.Available = Stream.Size() - L.Start;
    THeader H = ReadHeaders(Stream, L);
    ReadMasks(Stream, H, L);
    QList<QRgb> Table;
    QStringList Warnings;
    const int64_t DataStart = ReadColorTable(Stream, H, L, Table, Warnings);
    // The pixels cannot start past the end of the stream.
    if (DataStart > L.Available)
        Invalid(QStringLiteral("its pixel data is missing"));
    if (!BitmapSizeAllowed(H.Width, H.Height))
        throw EOutOfMemory(
            QStringLiteral("Bitmap image is too large: %1 x %2 pixels exceed the 1 GiB limit").arg(H.Width).arg(H.Height));

    TBmpImage Result;
    Result.Width = int(H.Width);
    Result.Height = int(H.Height);
    if (!Table.isEmpty())
        Result.Palette = std::make_shared<const TPaletteData>(TPaletteData{Table});
    Result.Image = ReadPixels(Stream, H, L, Table, DataStart);
    Result.Warnings = Warnings;
    // Kept for TakeBmpWarnings as well as returned.
    LastWarnings() = Warnings;
    return Result;
}

// Hands the list over and leaves it empty, so each warning is taken once.
QStringList TakeBmpWarnings() { return std::exchange(LastWarnings(), {}); }

void WriteBmp(TStream& Stream, const QImage& Image, int Width, int Height)
{
    // 24-bit rows are padded to 4 bytes: width 5 needs 15 bytes, written as 16.
    const int64_t RowBytes = (int64_t(Width) * 3 + 3) & ~int64_t(3);
    // A null image writes only the header, with an image size of 0.
    const int64_t ImageSize = Image.isNull() ? 0 : RowBytes * Height;
    uint8_t Header[54] = {};
    Header[0] = 'B';
    Header[1] = 'M';
    // The file size, then pixel data at 54 = 14 + 40, a 40-byte info header, and a positive
    // height, which makes the file bottom-up, with one plane, 24 bits and no compression.
    Put32(Header + 2, uint32_t(54 + ImageSize));
    Put32(Header + 10, 54);
    Put32(Header + 14, 40);
    Put32(Header + 18, uint32_t(Width));
    Put32(Header + 22, uint32_t(Height));
    Put16(Header + 26, 1);
    Put16(Header + 28, 24);
    Put32(Header + 30, BiRGB);
    Put32(Header + 34, uint32_t(ImageSize));
    Stream.WriteBuffer(Header, sizeof(Header));
    if (Image.isNull())
        return;

    const uint8_t* Base = Image.constBits();
    const int64_t Stride = Image.bytesPerLine();
    const int64_t ChunkRows = std::max<int64_t>(1, ChunkBytes / RowBytes);
    std::vector<uint8_t> Chunk(size_t(std::min<int64_t>(ChunkRows, Height) * RowBytes));
    const int64_t Padding = RowBytes - int64_t(Width) * 3;
    for (int64_t First = 0; First < Height; First += ChunkRows) {
        const int64_t Rows = std::min<int64_t>(ChunkRows, Height - First);
        ForRows(Rows, RowBytes, [&](int64_t B, int64_t E) {
            for (int64_t r = B; r < E; ++r) {
                uint8_t* Dst = Chunk.data() + r * RowBytes;
                // Bottom-up output: row r of the block starting at First comes from image row
                // Height - 1 - First - r.
                ConvertRGB32ToBGR24(Base + (Height - 1 - First - r) * Stride, Dst, Width);
                // The padding bytes are zeroed instead of keeping the previous block's contents.
                std::memset(Dst + RowBytes - Padding, 0, size_t(Padding));
            }
        });
        Stream.WriteBuffer(Chunk.data(), int32_t(Rows * RowBytes));
    }
}

}  // namespace pictora
