// Where the encoder keeps a picture's coefficients between its two passes.
//
// With optimised Huffman tables the library holds every quantised block of
// the picture until the end: its first pass makes them, its second codes
// them with tables made from their statistics. Its own memory manager keeps
// them as they are, 128 bytes a block: 3 bytes a pixel at 4:2:0, as much as
// the 24-bit picture itself.
//
// TCoefficientStore takes the library's place for those arrays (through the
// memory manager's methods, which the library calls for them) and keeps
// each finished row of blocks packed without its zero coefficients
// (BlockPacking.h): a photo's coefficients then take about a quarter of
// the memory at quality 85. The library sees the same contents, so the bytes written are
// the same, and the same pictures are refused, in the library's words.
//
// The packing can run on another thread (PackFinishedRows) while the
// library makes later rows, and the unpacking on a thread of the store's
// own (TReadAhead) while the library codes earlier rows, so that the
// encoding thread pays for neither.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <jpeglib.h>

namespace pictora {

class TCoefficientStore {
public:
    TCoefficientStore();
    ~TCoefficientStore();
    TCoefficientStore(const TCoefficientStore&) = delete;
    TCoefficientStore& operator=(const TCoefficientStore&) = delete;

    // Serves Info's block arrays from now on. Call after the object is
    // created and before jpeg_start_compress; the store must outlive every
    // use of Info's arrays. Takes Info->client_data.
    void Install(jpeg_compress_struct* Info);

    // Packs the rows the library has finished making. Safe on another
    // thread while the library makes rows (its first pass), never after it
    // has begun reading them back (jpeg_finish_compress): the caller stops
    // calling it first. The library's own thread packs too, whenever more
    // than a few finished rows wait. Raises std::bad_alloc, leaving the rows
    // as they were.
    void PackFinishedRows();

    // While it lives, a thread unpacks the packed rows a few rows ahead of
    // the library's second pass (jpeg_finish_compress), in the order the
    // library reads them; the library unpacks a row itself only when it
    // gets there first. The destructor stops the thread and waits for it.
    // Without a thread to be had, nothing is read ahead.
    class TReadAhead {
    public:
        explicit TReadAhead(TCoefficientStore& Store);
        ~TReadAhead();
        TReadAhead(const TReadAhead&) = delete;
        TReadAhead& operator=(const TReadAhead&) = delete;

    private:
        TCoefficientStore& FStore;
        std::thread FThread;
    };

    struct TArray;  // one component's blocks (the library's jvirt_barray)

private:
    struct TFinished {
        TArray* Array;
        JDIMENSION Row;
    };
    void PackRows(std::vector<TFinished>& Rows);

    std::vector<std::unique_ptr<TArray>> FArrays;
    size_t FWholeBytes = 0;             // the arrays unpacked: what the memory limit counts
    std::mutex FLock;                   // FFinished, the arrays' row tables, FStopReading
    std::condition_variable FChanged;   // a row unpacked, or the library read on
    std::vector<TFinished> FFinished;   // made and not yet packed, oldest first
    bool FStopReading = false;

    void ReadAhead();

    static jvirt_barray_ptr Request(j_common_ptr Info, int Pool, boolean PreZero, JDIMENSION BlocksPerRow,
                                    JDIMENSION Rows, JDIMENSION MaxAccess);
    static JBLOCKARRAY Access(j_common_ptr Info, jvirt_barray_ptr Array, JDIMENSION Start, JDIMENSION Count,
                              boolean Writable);
    JBLOCKARRAY Hand(TArray& A, JDIMENSION Start, JDIMENSION Count, bool Writable);
};

}  // namespace pictora
