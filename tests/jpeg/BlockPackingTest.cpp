// Packed blocks come back as they went in, whatever their coefficients.
#include "jpeg/BlockPacking.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace pictora;

TEST(BlockPacking, BlocksComeBackAsTheyWentIn)
{
    // Each case fills a block coefficient by coefficient; the table covers
    // the empty block, the full one, the extremes, a block with only its
    // last coefficient, and sparse photo-like blocks.
    std::mt19937 Random(7);
    const struct {
        const char* Name;
        int16_t (*Value)(int K, std::mt19937& R);
        size_t PackedBytes;  // 0: not checked
    } Cases[] = {
        {"all zero", [](int, std::mt19937&) { return int16_t(0); }, 8},
        {"all set", [](int K, std::mt19937&) { return int16_t(K - 32 == 0 ? 1 : K - 32); }, 136},
        {"extremes", [](int K, std::mt19937&) { return int16_t(K % 2 ? -32768 : 32767); }, 136},
        {"only the last", [](int K, std::mt19937&) { return int16_t(K == 63 ? -1 : 0); }, 10},
        {"sparse", [](int K, std::mt19937& R) { return int16_t(K < 10 || R() % 9 == 0 ? int(R() % 200) - 100 : 0); }, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const size_t Count = 37;
        std::vector<int16_t> Blocks(Count * BlockCoefficients);
        for (size_t B = 0; B < Count; ++B)
            for (int K = 0; K < BlockCoefficients; ++K)
                Blocks[B * BlockCoefficients + K] = C.Value(K, Random);
        std::vector<uint8_t> Packed(Count * MaxPackedBlockBytes);
        const size_t Bytes = PackBlocks(Blocks.data(), Count, Packed.data());
        if (C.PackedBytes)
            EXPECT_EQ(Bytes, Count * C.PackedBytes);
        std::vector<int16_t> Back(Count * BlockCoefficients, 555);
        EXPECT_EQ(UnpackBlocks(Packed.data(), Count, Back.data()), Bytes);
        EXPECT_EQ(Back, Blocks);
    }
}
