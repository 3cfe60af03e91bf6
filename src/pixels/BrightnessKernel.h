// Brightness adjustment of 24-bit rows: luminance shifted in YUV space and
// converted back, giving exactly the bytes of RefBrightnessPixel.
#pragma once

#include <cstdint>
#include <memory>

namespace pictora {

class TBrightnessKernel {
public:
    // Value: the amount in percent (any 16-bit value; 0 changes nothing).
    explicit TBrightnessKernel(int Value);
    ~TBrightnessKernel();
    TBrightnessKernel(TBrightnessKernel&&) noexcept;
    TBrightnessKernel& operator=(TBrightnessKernel&&) noexcept;

    // Adjusts the first Width pixels (blue, green, red) of Row in place.
    void Row(uint8_t* Row, int Width) const;
    // The same on 4-byte pixels (blue, green, red, a fourth byte set to 0xFF).
    void Row32(uint8_t* Row, int Width) const;

    // The steps, exposed so that tests can check them over their domains.
    // Luminance Y (0..255) after the shift.
    int32_t ShiftedLuma(int Y) const { return FShifted[Y]; }
    // The clamped red, green and blue bytes from luminance Y (0..255, before
    // the shift) and the chroma values U (-111..111) and V (-157..157).
    int Red(int Y, int V) const;
    static int Green(int32_t ShiftedY, int U, int V);
    static int Blue(int32_t ShiftedY, int U);

    // Y, U and V of a colour, exact (the rounded weighted sums).
    static void ToYUV(int R, int G, int B, int& Y, int& U, int& V);

private:
    template <int PixelBytes>
    void Pixels(uint8_t* Row, int Width) const;

    int32_t FShifted[256];
    // Red byte by luminance (before the shift) and V + 157, [Y x 315 + V +
    // 157], built per amount with the reference's rounding where 1.14 V is
    // exactly a half-integer; 3 bytes more for 4-byte vector reads.
    std::unique_ptr<uint8_t[]> FRed;
};

}  // namespace pictora
