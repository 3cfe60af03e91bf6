// Contrast adjustment: one 256-entry table per amount, applied to every colour
// byte.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

namespace pictora {

class TContrastTable {
public:
    // Value: the amount in percent; beyond -103..103 the nearest amount inside.
    explicit TContrastTable(int Value);

    uint8_t operator[](int I) const { return FTable[I]; }
    // True when the table maps every byte to itself (amounts -3..3).
    bool Identity() const { return FIdentity; }
    // Replaces the first Bytes bytes of Row by their table entries.
    void Apply(uint8_t* Row, int64_t Bytes) const;
    // Replaces the colour bytes of the first Width 4-byte pixels of Row
    // (blue, green, red) by their entries and sets each fourth byte to 0xFF.
    void ApplyRow32(uint8_t* Row, int Width) const;

private:
    const uint16_t* Pairs() const;

    uint8_t FTable[256];
    bool FIdentity;
    // The table applied to two bytes at once (little-endian pairs), built
    // on the first Apply: half the lookups of a byte-wise pass.
    mutable std::unique_ptr<uint16_t[]> FPairs;
    mutable std::once_flag FPairsOnce;
};

}  // namespace pictora
