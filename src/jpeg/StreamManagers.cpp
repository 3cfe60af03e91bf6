#include "jpeg/StreamManagers.h"

#include "jpeg/JPEGBoundary.h"

#include <algorithm>
#include <cstdint>

#include <jerror.h>

namespace pictora {

namespace {

// A stream that raised an exception: the callback parks the exception and
// raises a fatal library error, so that nothing unwinds through the library.
// Outside the range of a stream's counts, so that any count a stream reports,
// negative ones included, keeps its meaning.
constexpr int64_t StreamFailed = INT64_MIN;

int64_t ReadBlock(j_decompress_ptr Info, TStreamSourceMgr* Src) noexcept
{
    try {
        return Src->Stream->Read(Src->Buffer, StreamBufferSize);
    } catch (...) {
        ParkCurrentException(reinterpret_cast<j_common_ptr>(Info));
        return StreamFailed;
    }
}

int64_t WriteBlock(j_compress_ptr Info, TStreamDestMgr* Dest, int32_t Count) noexcept
{
    try {
        return Dest->Stream->Write(Dest->Buffer, Count);
    } catch (...) {
        ParkCurrentException(reinterpret_cast<j_common_ptr>(Info));
        return StreamFailed;
    }
}

void StreamInitSource(j_decompress_ptr Info)
{
    reinterpret_cast<TStreamSourceMgr*>(Info->src)->StartOfFile = TRUE;
}

boolean StreamFillInputBuffer(j_decompress_ptr Info)
{
    auto* Src = reinterpret_cast<TStreamSourceMgr*>(Info->src);
    int64_t N = ReadBlock(Info, Src);
    if (N == StreamFailed)
        ERREXIT(Info, JERR_FILE_READ);
    if (N <= 0) {
        if (Src->StartOfFile)
            ERREXIT(Info, JERR_INPUT_EMPTY);
        WARNMS(Info, JWRN_JPEG_EOF);
        // An end-of-image marker lets the library finish with what it has.
        Src->Buffer[0] = JOCTET(0xFF);
        Src->Buffer[1] = JOCTET(JPEG_EOI);
        N = 2;
    }
    Src->pub.next_input_byte = Src->Buffer;
    Src->pub.bytes_in_buffer = size_t(N);
    Src->StartOfFile = FALSE;
    return TRUE;
}

// Terminates for any count: after the stream's end every fill adds two bytes.
void StreamSkipInputData(j_decompress_ptr Info, long NumBytes)
{
    if (NumBytes <= 0)
        return;
    jpeg_source_mgr* Pub = Info->src;
    while (size_t(NumBytes) > Pub->bytes_in_buffer) {
        NumBytes -= long(Pub->bytes_in_buffer);
        (void)(*Pub->fill_input_buffer)(Info);
    }
    Pub->next_input_byte += NumBytes;
    Pub->bytes_in_buffer -= size_t(NumBytes);
}

// Unread bytes in the buffer are not given back to the stream.
void StreamTermSource(j_decompress_ptr) {}

void StreamInitDestination(j_compress_ptr Info)
{
    auto* Dest = reinterpret_cast<TStreamDestMgr*>(Info->dest);
    Dest->Buffer = static_cast<JOCTET*>(
        (*Info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(Info), JPOOL_IMAGE, StreamBufferSize));
    Dest->pub.next_output_byte = Dest->Buffer;
    Dest->pub.free_in_buffer = StreamBufferSize;
}

boolean StreamEmptyOutputBuffer(j_compress_ptr Info)
{
    auto* Dest = reinterpret_cast<TStreamDestMgr*>(Info->dest);
    if (WriteBlock(Info, Dest, StreamBufferSize) != StreamBufferSize)
        ERREXIT(Info, JERR_FILE_WRITE);
    Dest->pub.next_output_byte = Dest->Buffer;
    Dest->pub.free_in_buffer = StreamBufferSize;
    return TRUE;
}

// Writes the last partial block; no write at all when the buffer is empty.
void StreamTermDestination(j_compress_ptr Info)
{
    auto* Dest = reinterpret_cast<TStreamDestMgr*>(Info->dest);
    const int32_t Count = StreamBufferSize - int32_t(Dest->pub.free_in_buffer);
    if (Count > 0 && WriteBlock(Info, Dest, Count) != Count)
        ERREXIT(Info, JERR_FILE_WRITE);
}

}  // namespace

void SetStreamSource(j_decompress_ptr Info, TStream& Stream)
{
    if (Info->src == nullptr) {
        auto Common = reinterpret_cast<j_common_ptr>(Info);
        auto* Src = static_cast<TStreamSourceMgr*>(
            (*Info->mem->alloc_small)(Common, JPOOL_PERMANENT, sizeof(TStreamSourceMgr)));
        Info->src = &Src->pub;
        Src->Buffer = static_cast<JOCTET*>((*Info->mem->alloc_small)(Common, JPOOL_PERMANENT, StreamBufferSize));
    } else if (Info->src->init_source != StreamInitSource) {
        // Another manager's record: smaller than ours and without our buffer.
        ERREXIT(Info, JERR_BUFFER_SIZE);
    }
    auto* Src = reinterpret_cast<TStreamSourceMgr*>(Info->src);
    Src->pub.init_source = StreamInitSource;
    Src->pub.fill_input_buffer = StreamFillInputBuffer;
    Src->pub.skip_input_data = StreamSkipInputData;
    Src->pub.resync_to_restart = jpeg_resync_to_restart;
    Src->pub.term_source = StreamTermSource;
    Src->Stream = &Stream;
    Src->StartOfFile = TRUE;
    Src->pub.bytes_in_buffer = 0;
    Src->pub.next_input_byte = nullptr;
}

void SetStreamDest(j_compress_ptr Info, TStream& Stream)
{
    if (Info->dest == nullptr) {
        auto* Dest = static_cast<TStreamDestMgr*>((*Info->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(Info), JPOOL_PERMANENT, sizeof(TStreamDestMgr)));
        Dest->Buffer = nullptr;
        Info->dest = &Dest->pub;
    } else if (Info->dest->init_destination != StreamInitDestination) {
        ERREXIT(Info, JERR_BUFFER_SIZE);
    }
    auto* Dest = reinterpret_cast<TStreamDestMgr*>(Info->dest);
    Dest->pub.init_destination = StreamInitDestination;
    Dest->pub.empty_output_buffer = StreamEmptyOutputBuffer;
    Dest->pub.term_destination = StreamTermDestination;
    Dest->Stream = &Stream;
}

}  // namespace pictora
