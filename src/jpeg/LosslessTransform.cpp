#include "jpeg/LosslessTransform.h"

#include "jpeg/ExifOrientation.h"
#include "jpeg/JPEGMarkerWalk.h"
#include "jpeg/JPEGMetadata.h"
#include "jpeg/TurboHandle.h"
#include "platform/Orientation.h"
#include "platform/SysUtils.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace pictora {

namespace {

using THandle = TTurboHandle;
using TBuffer = TTurboBuffer;

THandle NewTransformer()
{
    THandle Handle(tjInitTransform());
    if (!Handle)
        throw EOutOfMemory(QStringLiteral("Out of memory starting the JPEG transformer"));
    return Handle;
}

TJPEGBlockGeometry ReadGeometry(void* Handle, const QByteArray& Data)
{
    int Width = 0, Height = 0, Subsampling = -1, ColorSpace = -1;
    if (tjDecompressHeader3(Handle, reinterpret_cast<const unsigned char*>(Data.constData()),
                            static_cast<unsigned long>(Data.size()), &Width, &Height, &Subsampling, &ColorSpace) != 0)
        RaiseTurboJPEGError(Handle);
    if (Subsampling < 0 || Subsampling >= TJ_NUMSAMP)
        throw EJPEGError(QStringLiteral("The JPEG file's chroma subsampling has no lossless transform"));
    return {QSize(Width, Height), QSize(tjMCUWidth[Subsampling], tjMCUHeight[Subsampling])};
}

// TurboJPEG's operation for each orientation's upright turn (index: 1..8).
constexpr int Operations[9] = {TJXOP_NONE,   TJXOP_NONE,      TJXOP_HFLIP, TJXOP_ROT180, TJXOP_VFLIP,
                               TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};

int ValidTransform(int Transform) { return Transform >= 1 && Transform <= 8 ? Transform : 1; }

// The place (offset, size) of the first Exif APP1 payload among the marker
// segments before the first scan; nullopt when there is none or the segments
// run out of the data.
struct TPayloadPlace {
    qsizetype Offset;
    qsizetype Size;
};

using TPayloadTest = bool (*)(const uint8_t*, size_t);

// The first APP1 segment before the first scan whose payload passes Test.
std::optional<TPayloadPlace> FindAPP1Payload(const QByteArray& Data, TPayloadTest Test)
{
    const auto* Bytes = reinterpret_cast<const uint8_t*>(Data.constData());
    std::optional<TPayloadPlace> Place;
    WalkJPEGSegments(Bytes, size_t(Data.size()), [&](const TJPEGMarkerSegment& S) {
        if (S.Marker == 0xDA)  // the segments before the first scan only
            return false;
        if (S.Marker == 0xE1 && Test(Bytes + S.Payload, S.Length))
            Place = TPayloadPlace{qsizetype(S.Payload), qsizetype(S.Length)};
        return !Place;
    });
    return Place;
}

std::optional<TPayloadPlace> FindExifPayload(const QByteArray& Data) { return FindAPP1Payload(Data, IsExifPayload); }

// The largest payload of one marker segment (its length field counts
// itself), in bytes.
constexpr qsizetype MaxSegmentPayload = 0xFFFF - 2;

// Replaces the payload at Place (with its marker and length, when Payload is
// empty) in Data.
void ReplacePayload(QByteArray& Data, const TPayloadPlace& Place, const QByteArray& Payload)
{
    if (Payload.isEmpty()) {
        Data.remove(Place.Offset - 4, Place.Size + 4);
        return;
    }
    const qsizetype Length = Payload.size() + 2;
    Data[Place.Offset - 2] = char(Length >> 8);
    Data[Place.Offset - 1] = char(Length & 0xFF);
    Data.replace(Place.Offset, Place.Size, Payload);
}

int StoredOrientation(const QByteArray& Data)
{
    const auto Place = FindExifPayload(Data);
    if (!Place)
        return 1;
    const int Orientation = ExifOrientation(Data.mid(Place->Offset, Place->Size));
    return Orientation == 0 ? 1 : Orientation;
}

// Sets the orientation of Data's Exif block to 1 in place; the block keeps
// its size, so nothing else moves.
void MarkUpright(QByteArray& Data)
{
    const auto Place = FindExifPayload(Data);
    if (!Place)
        return;
    const QByteArray Upright = WithExifOrientation(Data.mid(Place->Offset, Place->Size), 1);
    Data.replace(Place->Offset, Place->Size, Upright);
}

}  // namespace

EJPEGImperfectTransform::EJPEGImperfectTransform(const TJPEGBlockGeometry& Geometry)
    : EJPEGError(QStringLiteral("the size %1 x %2 is not a multiple of %3")
                     .arg(Geometry.Size.width())
                     .arg(Geometry.Size.height())
                     .arg(BlockSizeText(Geometry.Block))),
      FGeometry(Geometry)
{
}

QString BlockSizeText(QSize Block)
{
    if (Block.width() == Block.height())
        return QString::number(Block.width());
    return QStringLiteral("%1 x %2").arg(Block.width()).arg(Block.height());
}

TJPEGBlockGeometry ReadJPEGBlockGeometry(const QByteArray& Data)
{
    const THandle Handle = NewTransformer();
    return ReadGeometry(Handle.get(), Data);
}

bool IsPerfectTransform(const TJPEGBlockGeometry& G, int Transform)
{
    const bool WholeWidth = G.Block.width() > 0 && G.Size.width() % G.Block.width() == 0;
    const bool WholeHeight = G.Block.height() > 0 && G.Size.height() % G.Block.height() == 0;
    switch (ValidTransform(Transform)) {
    case 2:
    case 8: return WholeWidth;
    case 4:
    case 6: return WholeHeight;
    case 3:
    case 7: return WholeWidth && WholeHeight;
    default: return true;  // 1, 5
    }
}

int UprightTransformOf(const QByteArray& Data, int Transform)
{
    return ComposeOrientations(StoredOrientation(Data), ValidTransform(Transform));
}

namespace {

// Moves Data's blocks by Applied (1..8) as Edges allows; the segments are
// copied as they are.
QByteArray MoveBlocks(const QByteArray& Data, int Applied, TEdgeBlocks Edges, QString* Warning)
{
    if (Warning)
        Warning->clear();
    const THandle Handle = NewTransformer();
    const TJPEGBlockGeometry Geometry = ReadGeometry(Handle.get(), Data);
    // The library holds every coefficient of the picture, about as much as
    // its bitmap would take.
    if (!BitmapSizeAllowed(Geometry.Size.width(), Geometry.Size.height()))
        throw EOutOfMemory(QStringLiteral("The %1 x %2 picture exceeds the 1 GiB limit")
                               .arg(Geometry.Size.width())
                               .arg(Geometry.Size.height()));
    const bool Perfect = IsPerfectTransform(Geometry, Applied);
    if (!Perfect && Edges == TEdgeBlocks::Refuse)
        throw EJPEGImperfectTransform(Geometry);

    tjtransform Options{};
    Options.op = Operations[Applied];
    Options.options = Perfect ? TJXOPT_PERFECT : TJXOPT_TRIM;
    unsigned char* Output = nullptr;
    unsigned long OutputSize = 0;
    const int Status = tjTransform(Handle.get(), reinterpret_cast<const unsigned char*>(Data.constData()),
                                   static_cast<unsigned long>(Data.size()), 1, &Output, &OutputSize, &Options, 0);
    const TBuffer Owned(Output);
    // A warning (damaged data the library read past) still gives a whole
    // file, as damaged as its source; an error gives none.
    if (Status != 0 && (tjGetErrorCode(Handle.get()) != TJERR_WARNING || !Output || OutputSize == 0))
        RaiseTurboJPEGError(Handle.get());
    if (Status != 0 && Warning)
        *Warning = QString::fromLocal8Bit(tjGetErrorStr2(Handle.get()));
    return QByteArray(reinterpret_cast<const char*>(Output), qsizetype(OutputSize));
}

}  // namespace

QByteArray TransformJPEGUpright(const QByteArray& Data, int Transform, TEdgeBlocks Edges, QString* Warning)
{
    return TransformJPEGApplied(Data, UprightTransformOf(Data, Transform), Edges, Warning);
}

QByteArray TransformJPEGApplied(const QByteArray& Data, int Applied, TEdgeBlocks Edges, QString* Warning)
{
    QByteArray Result = MoveBlocks(Data, ValidTransform(Applied), Edges, Warning);
    MarkUpright(Result);
    return Result;
}

QByteArray TransformJPEGBlocks(const QByteArray& Data, int Transform, TEdgeBlocks Edges)
{
    return MoveBlocks(Data, ValidTransform(Transform), Edges, nullptr);
}

TExifAndXmp ExifAndXmpOf(const QByteArray& Data)
{
    TExifAndXmp Payloads;
    if (const auto Exif = FindExifPayload(Data))
        Payloads.Exif = Data.mid(Exif->Offset, Exif->Size);
    if (const auto Xmp = FindAPP1Payload(Data, IsXmpPayload))
        Payloads.Xmp = Data.mid(Xmp->Offset, Xmp->Size);
    return Payloads;
}

QByteArray WithExifAndXmp(const QByteArray& Data, const TExifAndXmp& Payloads)
{
    QByteArray Result = Data;
    // Each segment is found again after the other changed, since it may have
    // moved.
    const std::pair<TPayloadTest, const QByteArray*> Changes[] = {{IsExifPayload, &Payloads.Exif},
                                                                  {IsXmpPayload, &Payloads.Xmp}};
    for (const auto& [Test, Payload] : Changes) {
        const auto Place = FindAPP1Payload(Result, Test);
        if (Place && Payload->size() <= MaxSegmentPayload)
            ReplacePayload(Result, *Place, *Payload);
    }
    return Result;
}

}  // namespace pictora
