#include "platform/PixelConvert.h"

#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>

using namespace pictora;

namespace {

struct TLevelGuard {
    TSimdLevel Saved = SimdLevel();
    ~TLevelGuard() { SetSimdLevel(Saved); }
};

}  // namespace

// Every level and the streaming variants give the bytes of the obvious
// per-pixel definition, for every length up to a few vector widths and every
// start alignment, without touching bytes outside the output.
TEST(PixelConvert, AllLevelsMatchTheDefinitionExactly)
{
    TLevelGuard Guard;
    std::mt19937 Rng(7);
    std::vector<uint8_t> Src(4 * 200 + 64);
    for (auto& B : Src)
        B = uint8_t(Rng());
    const std::vector<TSimdLevel> Levels = {TSimdLevel::Scalar, TSimdLevel::SSSE3, TSimdLevel::AVX2};
    for (TSimdLevel Level : Levels) {
        if (Level > SupportedSimdLevel())
            continue;
        SetSimdLevel(Level);
        for (int Stream = 0; Stream < 2; ++Stream) {
            for (int64_t N = 0; N <= 170; ++N) {
                for (int Offset = 0; Offset < 5; ++Offset) {
                    // RGB32 -> BGR24
                    std::vector<uint8_t> Out(3 * N + 40, 0xAB);
                    uint8_t* Dst = Out.data() + 16 + Offset;
                    const uint8_t* In = Src.data() + Offset * 4;
                    (Stream ? ConvertRGB32ToBGR24Stream : ConvertRGB32ToBGR24)(In, Dst, N);
                    for (int64_t i = 0; i < N; ++i)
                        for (int c = 0; c < 3; ++c)
                            ASSERT_EQ(Dst[3 * i + c], In[4 * i + c]) << int(Level) << " N=" << N << " i=" << i;
                    for (int i = 0; i < 16 + Offset; ++i)
                        ASSERT_EQ(Out[size_t(i)], 0xAB);
                    for (size_t i = size_t(16 + Offset + 3 * N); i < Out.size(); ++i)
                        ASSERT_EQ(Out[i], 0xAB) << "overrun at N=" << N;

                    // BGR24 -> RGB32
                    std::vector<uint8_t> Out4(4 * N + 64, 0xCD);
                    uint8_t* Dst4 = Out4.data() + 16 + 4 * Offset;
                    const uint8_t* In3 = Src.data() + Offset;
                    (Stream ? ConvertBGR24ToRGB32Stream : ConvertBGR24ToRGB32)(In3, Dst4, N);
                    for (int64_t i = 0; i < N; ++i) {
                        for (int c = 0; c < 3; ++c)
                            ASSERT_EQ(Dst4[4 * i + c], In3[3 * i + c]);
                        ASSERT_EQ(Dst4[4 * i + 3], 0xFF);
                    }
                    for (size_t i = size_t(16 + 4 * Offset + 4 * N); i < Out4.size(); ++i)
                        ASSERT_EQ(Out4[i], 0xCD) << "overrun at N=" << N;
                }
            }
        }
    }
}

TEST(PixelConvert, ThirtyTwoBitDIBPixels)
{
    const uint8_t Src[8] = {1, 2, 3, 0xFF, 4, 5, 6, 0xFF};
    uint8_t Out[8];
    ConvertRGB32ToBGRX32(Src, Out, 2);
    EXPECT_EQ(Out[3], 0);
    EXPECT_EQ(Out[4], 4);
    uint8_t Back[8];
    ConvertBGRX32ToRGB32(Out, Back, 2);
    EXPECT_EQ(std::memcmp(Back, Src, 8), 0);
}
