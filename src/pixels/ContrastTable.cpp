#include "pixels/ContrastTable.h"

#include "pixels/ColorMath.h"

namespace pictora {

TContrastTable::TContrastTable(int Value)
{
    RefContrastTable(Value, FTable);
    FIdentity = true;
    for (int I = 0; I < 256; ++I)
        FIdentity = FIdentity && FTable[I] == I;
}

void TContrastTable::Apply(uint8_t* Row, int64_t Bytes) const
{
    const uint8_t* T = FTable;
    int64_t I = 0;
    for (; I + 4 <= Bytes; I += 4) {
        const uint8_t A = T[Row[I]], B = T[Row[I + 1]], C = T[Row[I + 2]], D = T[Row[I + 3]];
        Row[I] = A;
        Row[I + 1] = B;
        Row[I + 2] = C;
        Row[I + 3] = D;
    }
    for (; I < Bytes; ++I)
        Row[I] = T[Row[I]];
}

}  // namespace pictora
