// Saturation adjustment of 24-bit rows in the HSV hexcone model, giving
// exactly the bytes of RefSaturationPixel.
#pragma once

#include <cstdint>

namespace pictora {

class TSaturationKernel {
public:
    // Value: the amount in percent (any 16-bit value; 0 changes nothing).
    explicit TSaturationKernel(int Value);

    // Adjusts the first Width pixels (blue, green, red) of Row in place.
    void Row(uint8_t* Row, int Width) const;

    // m = Value / 100 + 1, in single precision.
    float Multiplier() const { return FM; }

private:
    float FM;
};

}  // namespace pictora
