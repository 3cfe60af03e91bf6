// Builds BMP files byte by byte for the codec tests, independently of the
// codec: header layouts as the file format defines them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <cstdint>
#include <vector>


namespace bmpfiles {

inline void Put(QByteArray& B, uint32_t V, int Bytes)
{
    for (int i = 0; i < Bytes; ++i)
        B.append(char(uint8_t(V >> (8 * i))));
}

struct TSpec {
    int Width = 0;
    int Height = 0;  // negative: top-down
    int Bits = 24;
    uint32_t Compression = 0;
    int HeaderSize = 40;  // 12 (OS/2 core), 40, 108, 124
    QList<QRgb> Palette;  // written as the colour table
    uint32_t Masks[3] = {0, 0, 0};
    uint32_t AlphaMask = 0;  // bit fields with alpha (compression 6, V4/V5 headers)
    bool MasksInHeader = false;
    uint32_t ClrUsed = 0;
    uint32_t OffBitsOverride = 0;
};

// A file with the given pixel data (already laid out in file order).
inline QByteArray Make(const TSpec& S, const QByteArray& Pixels)
{
    QByteArray Info;
    const bool Core = S.HeaderSize == 12;
    Put(Info, uint32_t(S.HeaderSize), 4);
    if (Core) {
        Put(Info, uint32_t(S.Width), 2);
        Put(Info, uint32_t(S.Height), 2);
        Put(Info, 1, 2);
        Put(Info, uint32_t(S.Bits), 2);
    } else {
        Put(Info, uint32_t(S.Width), 4);
        Put(Info, uint32_t(S.Height), 4);
        Put(Info, 1, 2);
        Put(Info, uint32_t(S.Bits), 2);
        Put(Info, S.Compression, 4);
        Put(Info, uint32_t(Pixels.size()), 4);
        Put(Info, 2835, 4);
        Put(Info, 2835, 4);
        Put(Info, S.ClrUsed, 4);
        Put(Info, 0, 4);
        if (S.HeaderSize > 40) {
            for (uint32_t M : S.Masks)
                Put(Info, M, 4);
            Put(Info, S.AlphaMask, 4);
            while (Info.size() < S.HeaderSize)
                Info.append('\0');
        }
    }
    QByteArray Extra;
    if ((S.Compression == 3 || S.Compression == 6) && S.HeaderSize == 40) {
        for (uint32_t M : S.Masks)
            Put(Extra, M, 4);
        if (S.Compression == 6)
            Put(Extra, S.AlphaMask, 4);
    }
    for (QRgb C : S.Palette) {
        Extra.append(char(qBlue(C)));
        Extra.append(char(qGreen(C)));
        Extra.append(char(qRed(C)));
        if (!Core)
            Extra.append('\0');
    }
    const uint32_t Off = S.OffBitsOverride ? S.OffBitsOverride : uint32_t(14 + Info.size() + Extra.size());
    QByteArray F("BM");
    Put(F, uint32_t(Off + Pixels.size()), 4);
    Put(F, 0, 4);
    Put(F, Off, 4);
    F += Info;
    F += Extra;
    while (F.size() < qsizetype(Off))
        F.append('\0');
    F += Pixels;
    return F;
}

// Rows of packed pixel bytes, bottom row first unless TopDown, each padded to 4 bytes.
inline QByteArray Rows(const std::vector<QByteArray>& TopToBottom, bool TopDown)
{
    QByteArray Out;
    const int N = int(TopToBottom.size());
    for (int i = 0; i < N; ++i) {
        QByteArray R = TopToBottom[size_t(TopDown ? i : N - 1 - i)];
        while (R.size() % 4)
            R.append('\0');
        Out += R;
    }
    return Out;
}

}  // namespace bmpfiles
