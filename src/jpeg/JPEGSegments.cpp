#include "jpeg/JPEGSegments.h"

#include "jpeg/ExifOrientation.h"
#include "jpeg/IccProfile.h"
#include "jpeg/JPEGBoundary.h"
#include "jpeg/JPEGMetadata.h"

#include <jerror.h>

#include <algorithm>
#include <cstring>

namespace pictora {

namespace {

// Enough of a payload's start to tell Exif, XMP and ICC segments apart.
constexpr size_t PrefixSize = 32;

// The next byte from the source; false when the source has nothing more
// (our sources never suspend: they insert an end marker at the file's end).
bool NextByte(j_decompress_ptr Info, unsigned& Byte)
{
    jpeg_source_mgr* Src = Info->src;
    if (Src->bytes_in_buffer == 0 && !(*Src->fill_input_buffer)(Info))
        return false;
    --Src->bytes_in_buffer;
    Byte = *Src->next_input_byte++;
    return true;
}

// Copies Size bytes from the source to Target (nullptr: skips them).
bool ReadBytes(j_decompress_ptr Info, uint8_t* Target, size_t Size)
{
    jpeg_source_mgr* Src = Info->src;
    while (Size > 0) {
        if (Src->bytes_in_buffer == 0 && !(*Src->fill_input_buffer)(Info))
            return false;
        const size_t Step = std::min(Size, Src->bytes_in_buffer);
        if (Target) {
            std::memcpy(Target, Src->next_input_byte, Step);
            Target += Step;
        }
        Src->next_input_byte += Step;
        Src->bytes_in_buffer -= Step;
        Size -= Step;
    }
    return true;
}

// Whether the segment starting with Prefix is kept; counts it.
bool Wanted(TJPEGSegments& S, int Marker, const uint8_t* Prefix, size_t PrefixLength, size_t Length)
{
    if (Marker == JPEG_APP0 + 1) {
        if (!S.HasExif && IsExifPayload(Prefix, PrefixLength))
            return S.HasExif = true;
        if (!S.HasXmp && IsXmpPayload(Prefix, PrefixLength))
            return S.HasXmp = true;
        return false;
    }
    if (Marker == JPEG_APP0 + 2) {
        if (!IsIccPayload(Prefix, PrefixLength))
            return false;
        return ++S.IccChunksSeen <= MaxIccChunks;
    }
    ++S.CommentsSeen;
    if (!S.KeepComments || S.CommentsSeen > MaxKeptComments ||
        S.CommentBytes + qsizetype(Length) > MaxKeptCommentBytes)
        return false;
    S.CommentBytes += qsizetype(Length);
    return true;
}

enum class TReadResult { Done, EndOfData, OutOfMemory };

// Reads one segment after its marker; no exception leaves it.
TReadResult ReadSegment(j_decompress_ptr Info) noexcept
{
    auto& S = *static_cast<TJPEGSegments*>(Info->client_data);
    unsigned High = 0, Low = 0;
    if (!NextByte(Info, High) || !NextByte(Info, Low))
        return TReadResult::EndOfData;
    const size_t Length = (High << 8) + Low >= 2 ? (High << 8) + Low - 2 : 0;
    uint8_t Prefix[PrefixSize];
    const size_t PrefixLength = std::min(Length, PrefixSize);
    if (!ReadBytes(Info, Prefix, PrefixLength))
        return TReadResult::EndOfData;
    const int Marker = Info->unread_marker;
    if (!Wanted(S, Marker, Prefix, PrefixLength, Length))
        return ReadBytes(Info, nullptr, Length - PrefixLength) ? TReadResult::Done : TReadResult::EndOfData;
    try {
        TJPEGSegment Segment{Marker, QByteArray(qsizetype(Length), Qt::Uninitialized)};
        auto* Data = reinterpret_cast<uint8_t*>(Segment.Data.data());
        std::memcpy(Data, Prefix, PrefixLength);
        if (!ReadBytes(Info, Data + PrefixLength, Length - PrefixLength))
            return TReadResult::EndOfData;
        S.Kept.append(std::move(Segment));
    } catch (...) {
        ParkCurrentException(reinterpret_cast<j_common_ptr>(Info));
        return TReadResult::OutOfMemory;
    }
    return TReadResult::Done;
}

// The marker processor: no C++ object lives in this frame, since the error
// exits jump out of it.
boolean SegmentProcessor(j_decompress_ptr Info)
{
    switch (ReadSegment(Info)) {
    case TReadResult::Done: return TRUE;
    case TReadResult::EndOfData: ERREXIT(Info, JERR_CANT_SUSPEND); break;
    case TReadResult::OutOfMemory: ERREXIT1(Info, JERR_OUT_OF_MEMORY, 0); break;
    }
    return TRUE;
}

}  // namespace

void SaveNeededSegments(j_decompress_ptr Info, TJPEGSegments& Segments)
{
    Info->client_data = &Segments;
    jpeg_set_marker_processor(Info, JPEG_APP0 + 1, SegmentProcessor);
    jpeg_set_marker_processor(Info, JPEG_APP0 + 2, SegmentProcessor);
    jpeg_set_marker_processor(Info, JPEG_COM, SegmentProcessor);
}

}  // namespace pictora
