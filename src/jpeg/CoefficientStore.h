// Where the encoder keeps a picture's coefficients between its two passes.
//
// With optimised Huffman tables the library holds every quantised block of
// the picture until the end (about 3 bytes a pixel for 4:2:0): its first
// pass stores them, its second codes them with tables made from their
// statistics. The library's own memory manager takes that memory from the
// allocator in one block per component, and the encoding thread then stops
// at every new page of it for the kernel to supply one: about 18,000 faults
// for a 24-megapixel picture, a tenth of the whole encode.
//
// TCoefficientStore takes the library's place for those arrays (through
// the memory manager's methods, which the library calls for them): the same
// sizes, the same memory limit and the same errors, in blocks mapped from the
// system. Another thread can then have the pages of rows still to come made
// ready beforehand (Prepare), while the encoder works on earlier rows.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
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

    // Makes the memory of the coefficients of picture rows [Top, Top +
    // Count) ready, so that the encoder does not stop for it. Safe on any
    // thread once jpeg_start_compress has returned (the arrays are then
    // fixed), concurrently with the encoder: it never changes a byte. Does
    // nothing where the system cannot (it is only ever a saving).
    void Prepare(int Top, int Count) const;

    struct TArray;  // one component's blocks (the library's jvirt_barray)

private:
    std::vector<std::unique_ptr<TArray>> FArrays;
    size_t FBytes = 0;
    jpeg_compress_struct* FInfo = nullptr;
    jvirt_barray_ptr (*FRequest)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION) = nullptr;

    static jvirt_barray_ptr Request(j_common_ptr Info, int Pool, boolean PreZero, JDIMENSION BlocksPerRow,
                                    JDIMENSION Rows, JDIMENSION MaxAccess);
    static JBLOCKARRAY Access(j_common_ptr Info, jvirt_barray_ptr Array, JDIMENSION Start, JDIMENSION Count,
                              boolean Writable);
};

}  // namespace pictora
