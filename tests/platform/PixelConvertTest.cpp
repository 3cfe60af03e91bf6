#include "platform/PixelConvert.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <random>
#include <vector>

using namespace pictora;

namespace {

struct TLevelGuard {
    TSimdLevel Saved = SimdLevel();
    ~TLevelGuard() { SetSimdLevel(Saved); }
};

}  // namespace

// Every level gives the bytes of the obvious per-pixel definition, for every
// length up to a few vector widths and every start alignment, without
// touching bytes outside the output.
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
        for (int64_t N = 0; N <= 170; ++N) {
            for (int Offset = 0; Offset < 5; ++Offset) {
                // RGB32 -> BGR24
                std::vector<uint8_t> Out(3 * N + 40, 0xAB);
                uint8_t* Dst = Out.data() + 16 + Offset;
                const uint8_t* In = Src.data() + Offset * 4;
                ConvertRGB32ToBGR24(In, Dst, N);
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
                ConvertBGR24ToRGB32(In3, Dst4, N);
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

namespace {

// A readable block whose last byte sits right before an inaccessible page: a
// kernel that reads one byte past the end of its input faults.
class TGuardedBlock {
public:
    explicit TGuardedBlock(size_t Bytes)
    {
        const size_t Page = size_t(sysconf(_SC_PAGESIZE));
        FReadable = (Bytes + Page - 1) / Page * Page;
        FSize = FReadable + Page;
        void* P = mmap(nullptr, FSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (P == MAP_FAILED)
            throw std::bad_alloc();
        FBase = static_cast<uint8_t*>(P);
        mprotect(FBase + FReadable, Page, PROT_NONE);
    }
    ~TGuardedBlock() { munmap(FBase, FSize); }
    TGuardedBlock(const TGuardedBlock&) = delete;
    TGuardedBlock& operator=(const TGuardedBlock&) = delete;

    // The last Bytes readable bytes.
    uint8_t* Tail(size_t Bytes) { return FBase + FReadable - Bytes; }

private:
    uint8_t* FBase = nullptr;
    size_t FReadable = 0;
    size_t FSize = 0;
};

}  // namespace

// Each vector level against the scalar one: identical bytes for every width
// up to several vector rounds and a few large ones, every output alignment
// within a cache line, no read past the input's last byte (it ends at an
// inaccessible page) and no write outside the output.
TEST(PixelConvert, VectorLevelsMatchScalarAtEveryWidthAndAlignmentWithoutOverreading)
{
    TLevelGuard Guard;
    std::vector<int64_t> Widths;
    for (int64_t N = 0; N <= 300; ++N)
        Widths.push_back(N);
    for (int64_t N : {511, 512, 513, 1000, 1001, 4095, 4096, 4097, 6000})
        Widths.push_back(N);
    std::mt19937 Rng(11);
    TGuardedBlock In4(4 * 6000), In3(3 * 6000);
    for (int64_t N : Widths) {
        // Both inputs end at their guard page.
        uint8_t* Src4 = In4.Tail(size_t(4 * N));
        for (int64_t i = 0; i < 4 * N; ++i)
            Src4[i] = uint8_t(Rng());
        uint8_t* Src3 = In3.Tail(size_t(3 * N));
        for (int64_t i = 0; i < 3 * N; ++i)
            Src3[i] = uint8_t(Rng());
        SetSimdLevel(TSimdLevel::Scalar);
        std::vector<uint8_t> Want3(size_t(3 * N)), Want4(size_t(4 * N));
        ConvertRGB32ToBGR24(Src4, Want3.data(), N);
        ConvertBGR24ToRGB32(Src3, Want4.data(), N);

        for (TSimdLevel Level : {TSimdLevel::SSSE3, TSimdLevel::AVX2}) {
            if (Level > SupportedSimdLevel())
                continue;
            SetSimdLevel(Level);
            for (int Offset = 0; Offset < 64; ++Offset) {
                std::vector<uint8_t> Out(size_t(4 * N) + 128, 0xCD);
                uint8_t* Dst = Out.data() + 64 + Offset - (reinterpret_cast<uintptr_t>(Out.data()) & 63);
                ConvertBGR24ToRGB32(Src3, Dst, N);
                ASSERT_TRUE(std::equal(Want4.begin(), Want4.end(), Dst)) << "N=" << N << " offset " << Offset;
                for (uint8_t* P = Out.data(); P < Dst; ++P)
                    ASSERT_EQ(*P, 0xCD);
                for (uint8_t* P = Dst + 4 * N; P < Out.data() + Out.size(); ++P)
                    ASSERT_EQ(*P, 0xCD) << "overrun at N=" << N << " offset " << Offset;
            }
        }
        for (TSimdLevel Level : {TSimdLevel::SSSE3, TSimdLevel::AVX2}) {
            if (Level > SupportedSimdLevel())
                continue;
            SetSimdLevel(Level);
            for (int Offset = 0; Offset < 64; ++Offset) {
                std::vector<uint8_t> Out(size_t(3 * N) + 128, 0xAB);
                uint8_t* Dst = Out.data() + 64 + Offset - (reinterpret_cast<uintptr_t>(Out.data()) & 63);
                ConvertRGB32ToBGR24(Src4, Dst, N);
                ASSERT_TRUE(std::equal(Want3.begin(), Want3.end(), Dst)) << "N=" << N << " offset " << Offset;
                for (uint8_t* P = Out.data(); P < Dst; ++P)
                    ASSERT_EQ(*P, 0xAB);
                for (uint8_t* P = Dst + 3 * N; P < Out.data() + Out.size(); ++P)
                    ASSERT_EQ(*P, 0xAB) << "overrun at N=" << N << " offset " << Offset;
            }
        }
    }
}
