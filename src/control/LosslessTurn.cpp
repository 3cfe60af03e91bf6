#include "control/LosslessTurn.h"

#include "jpeg/ExifThumbnail.h"
#include "jpeg/JPEGMetadata.h"
#include "metadata/ExifOutput.h"
#include "platform/SysUtils.h"

namespace pictora {

namespace {

// The input's thumbnail moved as the picture's blocks were; empty when it
// has none or TurboJPEG cannot move it. A few edge pixels of a thumbnail do
// not matter, so partial blocks are trimmed rather than refused.
QByteArray TurnedThumbnail(const QByteArray& ExifPayload, int Applied)
{
    const QByteArray Thumbnail = ExifThumbnailJPEG(ExifPayload);
    if (Thumbnail.isEmpty())
        return {};
    try {
        return TransformJPEGBlocks(Thumbnail, Applied, TEdgeBlocks::Trim);
    } catch (const Exception&) {  // data the library cannot move, or too large
        return {};
    }
}

QByteArray TurnedExif(const QByteArray& Payload, QSize Output, int Applied)
{
    if (Payload.isEmpty())
        return Payload;
    const QByteArray Result = OutputExif(
        Payload, {Output.width(), Output.height(), [&] { return TurnedThumbnail(Payload, Applied); }});
    return Result.isEmpty() ? Payload : Result;
}

QByteArray TurnedXmp(const QByteArray& Payload, QSize Output)
{
    const QByteArray Input = XmpPacketOf(Payload);
    if (Input.isEmpty())
        return Payload;
    const QByteArray Packet = OutputXmp(Input, Output.width(), Output.height(), 1);
    return Packet.isEmpty() ? Payload : XmpPayloadOf(Packet);
}

}  // namespace

QByteArray TransformJPEGWithMetadata(const QByteArray& Data, int Transform, TEdgeBlocks Edges, QString* Warning)
{
    const int Applied = UprightTransformOf(Data, Transform);
    const QByteArray Turned = TransformJPEGApplied(Data, Applied, Edges, Warning);
    const TExifAndXmp Payloads = ExifAndXmpOf(Turned);
    if (Payloads.Exif.isEmpty() && Payloads.Xmp.isEmpty())
        return Turned;
    const QSize Output = ReadJPEGBlockGeometry(Turned).Size;
    return WithExifAndXmp(Turned, {TurnedExif(Payloads.Exif, Output, Applied), TurnedXmp(Payloads.Xmp, Output)});
}

}  // namespace pictora
