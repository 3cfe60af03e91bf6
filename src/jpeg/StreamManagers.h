// Source and destination managers that connect libjpeg to a TStream. Both
// move data in blocks of StreamBufferSize bytes. Their records live in the
// library object's permanent pool and are reused when a manager is installed
// again on the same object.
#pragma once

#include "platform/Classes.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace pictora {

constexpr int StreamBufferSize = 10240;

struct TStreamSourceMgr {
    jpeg_source_mgr pub;  // first: the library sees the record through it
    TStream* Stream;      // not owned; only read from
    JOCTET* Buffer;       // StreamBufferSize bytes
    boolean StartOfFile;  // no fill has delivered data yet
};

struct TStreamDestMgr {
    jpeg_destination_mgr pub;  // first
    TStream* Stream;           // not owned; only written to
    JOCTET* Buffer;            // StreamBufferSize bytes, image pool, set per cycle
};

// Installs the stream source on a created decompression object; the buffer
// starts empty, so reading starts at Stream's current position. Makes library
// calls (allocation): call inside a guard.
void SetStreamSource(j_decompress_ptr Info, TStream& Stream);
// Installs the stream destination on a created compression object. Call inside
// a guard, before jpeg_start_compress.
void SetStreamDest(j_compress_ptr Info, TStream& Stream);

}  // namespace pictora
