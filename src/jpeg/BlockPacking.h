// Quantised DCT blocks packed without their zero coefficients.
//
// A photo's quantised blocks are mostly zeros: at quality 85, four
// coefficients in five or more. A packed block is a 64-bit
// mask of the coefficients that are not zero (bit K for coefficient K, in
// the library's natural order), then those coefficients in order, 16 bits
// each, in the machine's byte order: 8 + 2 x n bytes, at most 136.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pictora {

constexpr int BlockCoefficients = 64;
// The largest packed block: a full mask and every coefficient.
constexpr size_t MaxPackedBlockBytes = 8 + 2 * BlockCoefficients;

// Packs Count blocks (64 int16_t each, one after another) into Out, which
// has room for Count x MaxPackedBlockBytes; returns the bytes written.
size_t PackBlocks(const int16_t* Blocks, size_t Count, uint8_t* Out);

// Unpacks Count blocks from Packed (as PackBlocks wrote them) into Blocks;
// returns the bytes read.
size_t UnpackBlocks(const uint8_t* Packed, size_t Count, int16_t* Blocks);

}  // namespace pictora
