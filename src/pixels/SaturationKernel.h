// Saturation adjustment of 24-bit rows in the HSV hexcone model, giving
// exactly the bytes of RefSaturationPixel.
#pragma once

#include <cstdint>
#include <memory>

namespace pictora {

class TSaturationKernel {
public:
    // Value: the amount in percent (any 16-bit value; 0 changes nothing).
    explicit TSaturationKernel(int Value);
    ~TSaturationKernel();
    TSaturationKernel(TSaturationKernel&&) noexcept;
    TSaturationKernel& operator=(TSaturationKernel&&) noexcept;

    // Adjusts the first Width pixels (blue, green, red) of Row in place.
    void Row(uint8_t* Row, int Width) const;
    // The same on 4-byte pixels (blue, green, red, a fourth byte set to 0xFF).
    void Row32(uint8_t* Row, int Width) const;

    // m = Value / 100 + 1, in single precision.
    float Multiplier() const { return FM; }

private:
    template <int PixelBytes>
    void Pixels(uint8_t* Row, int Width) const;

    float FM;
    // [mx][mn], mn < mx: the scaled, clamped saturation s and the byte
    // Trunc(p x 255) of p = (1 - s) v, which depend on mx and mn only.
    struct TPairs;
    std::unique_ptr<TPairs> FPairs;
};

}  // namespace pictora
