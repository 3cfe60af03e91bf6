// A colour conversion of 8-bit RGB pixels held as a 3-D table: the
// conversion is sampled at 33 x 33 x 33 nodes and every pixel is
// interpolated from the four nodes of the tetrahedron around it. It stands
// in for a LUT-based profile's transform, which the colour library itself
// resamples into such a grid and evaluates through per-pixel unpacking and
// packing at several times the cost.
//
// The nodes are placed along each axis so that the gray ramp's output is
// linear in node index (denser where the output changes fast, as in the
// dark tones of a gamma curve), the same placement the library makes for
// its own 8-bit transforms. Node values are clipped to 0..255 before they
// are interpolated, as the library's 16-bit samples are; results are
// rounded to nearest.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace pictora {

class TColorGrid {
public:
    static constexpr int Nodes = 33;

    // Evaluates the conversion at Count colours: In and Out hold Count x 3
    // floats (red, green, blue), 0..1 on input, unclipped on output where
    // 1 means 255.
    using TSampler = std::function<void(const float* In, float* Out, int Count)>;

    explicit TColorGrid(const TSampler& Sample);
    ~TColorGrid();
    TColorGrid(const TColorGrid&) = delete;
    TColorGrid& operator=(const TColorGrid&) = delete;

    // The kernels: eight pixels at a time with AVX2 where the processor has
    // it, else one at a time; both give the same bytes.
    enum class TKernel { Best, OneAtATime };

    // Converts Count pixels of 4 bytes (blue, green, red, x: a 32-bit
    // QImage's memory order) from In to Out; the fourth byte of each pixel
    // is copied unchanged. In and Out may be the same; the table is only
    // read, so threads may share one grid.
    void Apply(const uint8_t* In, uint8_t* Out, int64_t Count, TKernel Kernel = TKernel::Best) const;

private:
    struct TNode;
    void ApplyOneAtATime(const uint8_t* In, uint8_t* Out, int64_t Count) const;
    void ApplyAVX2(const uint8_t* In, uint8_t* Out, int64_t Count) const;
    std::unique_ptr<TNode[]> FNodes;
    // Per input byte of each channel (0 red, 1 green, 2 blue): the offset of
    // its cell's first node and its place in the cell, 0..1.
    uint32_t FOffset[3][256];
    float FFraction[3][256];
};

}  // namespace pictora
