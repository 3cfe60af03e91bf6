// The small tables of the saturation kernel's vector forms (RowsAVX2.cpp,
// RowsAVX512.cpp), as plain arrays that the kernels load: a vector constant
// at namespace scope would run vector code at start-up on any processor.
#pragma once

#include <cstdint>

namespace pictora {

// The six hue cases K = 2 x (largest channel: 0 red, 1 green, 2 blue) + (1
// when the next channel round the hexcone is the smallest), as the scalar
// kernel's branches choose them: the base as a float, the sign bit of the
// fraction (mx - c) / d, and the byte c of the pixel (blue 0, green 1, red 2)
// as a shuffle control that clears the lane's other bytes.
alignas(32) inline constexpr float kCaseBase[8] = {1, 5, 3, 1, 5, 3, 0, 0};
alignas(32) inline constexpr uint32_t kCaseSign[8] = {0x80000000u, 0, 0x80000000u, 0, 0x80000000u, 0, 0, 0};
alignas(32) inline constexpr uint32_t kCaseByte[8] = {0x80808001u, 0x80808000u, 0x80808000u,
                                                      0x80808002u, 0x80808002u, 0x80808001u, 0, 0};
// By sector 0..5: which of v (0), z (1) and p (2) become blue, green and
// red, as a shuffle control whose fourth byte clears.
alignas(32) inline constexpr uint32_t kSectorOrder[8] = {0x80000102u, 0x80010002u, 0x80020001u,
                                                         0x80020100u, 0x80010200u, 0x80000201u, 0, 0};
// Added to a per-lane shuffle control: the lane's first byte within its
// 128-bit block.
alignas(32) inline constexpr uint32_t kLaneBytes[8] = {0, 0x04040404u, 0x08080808u, 0x0C0C0C0Cu,
                                                       0, 0x04040404u, 0x08080808u, 0x0C0C0C0Cu};

}  // namespace pictora
