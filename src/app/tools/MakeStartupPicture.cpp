// Writes the demonstration window's start-up picture: a 240 x 180 BMP with
// 8 bits per pixel and a 256-entry colour table. The picture is drawn in true
// colour, then reduced to 256 colours: the flat swatches and a gray scale get
// exact entries of their own, the rest of the table comes from a median cut of
// the colour gradients; gradient pixels are error-diffused onto the table,
// each region on its own.
//
// Usage: MakeStartupPicture OUTPUT.bmp
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <vector>


namespace {

constexpr int Width = 240;
constexpr int Height = 180;
constexpr int Colours = 256;

struct Rgb {
    double R = 0, G = 0, B = 0;  // 0..255
};

Rgb HsvToRgb(double H, double S, double V)
{
    H = std::fmod(H, 360.0);
    if (H < 0)
        H += 360.0;
    const double C = V * S;
    const double X = C * (1 - std::fabs(std::fmod(H / 60.0, 2.0) - 1));
    const double M = V - C;
    double R = 0, G = 0, B = 0;
    switch (int(H / 60.0)) {
    case 0: R = C, G = X; break;
    case 1: R = X, G = C; break;
    case 2: G = C, B = X; break;
    case 3: G = X, B = C; break;
    case 4: R = X, B = C; break;
    default: R = C, B = X; break;
    }
    return {(R + M) * 255, (G + M) * 255, (B + M) * 255};
}

Rgb Mix(const Rgb& A, const Rgb& B, double T)
{
    return {A.R + (B.R - A.R) * T, A.G + (B.G - A.G) * T, A.B + (B.B - A.B) * T};
}

// The flat colours, each drawn as one swatch and kept exactly in the table.
const std::array<Rgb, 8> Swatches = {{
    {220, 30, 30},    // red
    {250, 200, 20},   // yellow
    {40, 160, 60},    // green
    {30, 70, 200},    // blue
    {0, 0, 0},        // black
    {255, 255, 255},  // white
    {128, 128, 128},  // gray
    {235, 190, 160},  // skin
}};

struct Picture {
    std::vector<Rgb> Pixels = std::vector<Rgb>(Width * Height);
    std::vector<int> Flat = std::vector<int>(Width * Height, -1);  // swatch index, or -1 for a gradient pixel
    std::vector<int> Region = std::vector<int>(Width * Height, 0);  // error diffusion stays inside a region
};

enum { HueBand, GrayRamp, BallScene, SwatchArea };
constexpr int GrayLevels = 32;

// Top band: the hue wheel across, pale at the top, full in the middle, darker
// at the bottom. Then a gray ramp. Bottom left: a shaded ball against a pale
// sky. Bottom right: two rows of flat swatches.
Picture Draw()
{
    Picture P;
    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Width; ++X) {
            Rgb C;
            int FlatIndex = -1;
            int Region = Y < 100 ? HueBand : Y < 116 ? GrayRamp : X < 120 ? BallScene : SwatchArea;
            if (Y < 100) {
                const double Hue = X * 360.0 / Width;
                double S = 1, V = 1;
                if (Y < 50)
                    S = 0.2 + 0.8 * Y / 50.0;
                else
                    V = 1 - 0.65 * (Y - 50) / 50.0;
                C = HsvToRgb(Hue, S, V);
            } else if (Y < 116) {
                const double L = X * 255.0 / (Width - 1);
                C = {L, L, L};
            } else if (X < 120) {
                // Pale sky, lighter towards the horizon, with a ball lit from the top left.
                const Rgb SkyTop{150, 190, 235}, SkyLow{225, 235, 245};
                C = Mix(SkyTop, SkyLow, (Y - 116) / 63.0);
                const double Cx = 60, Cy = 148, Radius = 27;
                const double Dx = (X - Cx) / Radius, Dy = (Y - Cy) / Radius;
                const double D2 = Dx * Dx + Dy * Dy;
                // Coverage of the pixel by the ball, for a smooth outline.
                const double Coverage = std::clamp((1 - std::sqrt(D2)) * Radius + 0.5, 0.0, 1.0);
                if (Coverage > 0) {
                    const double Nz = std::sqrt(std::max(0.0, 1 - D2));
                    const double Light = std::max(0.0, (-0.5 * Dx - 0.6 * Dy + 0.62 * Nz));
                    const Rgb Base = HsvToRgb(28, 0.85, 0.25 + 0.75 * Light);
                    const double Highlight = std::pow(Light, 18);
                    C = Mix(C, Mix(Base, {255, 255, 255}, Highlight), Coverage);
                }
            } else {
                const int Column = (X - 120) / 30, Row = (Y - 116) / 32;
                FlatIndex = std::min(Row, 1) * 4 + Column;
                C = Swatches[FlatIndex];
            }
            P.Pixels[Y * Width + X] = C;
            P.Flat[Y * Width + X] = FlatIndex;
            P.Region[Y * Width + X] = Region;
        }
    }
    return P;
}

// Median cut of the gradient pixels into Count boxes; each box's mean colour
// becomes a table entry.
std::vector<Rgb> MedianCut(const Picture& P, int Count)
{
    std::vector<int> Indices;
    for (int I = 0; I < Width * Height; ++I)
        if (P.Region[I] == HueBand || P.Region[I] == BallScene)
            Indices.push_back(I);
    struct Box {
        std::vector<int> Members;
        int Axis = 0;
        double Range = 0;
    };
    auto Channel = [&](int I, int Axis) {
        const Rgb& C = P.Pixels[I];
        return Axis == 0 ? C.R : Axis == 1 ? C.G : C.B;
    };
    auto Measure = [&](Box& B) {
        B.Range = -1;
        for (int Axis = 0; Axis < 3; ++Axis) {
            double Lo = 1e9, Hi = -1e9;
            for (int I : B.Members) {
                Lo = std::min(Lo, Channel(I, Axis));
                Hi = std::max(Hi, Channel(I, Axis));
            }
            if (Hi - Lo > B.Range)
                B.Range = Hi - Lo, B.Axis = Axis;
        }
        // Prefer splitting crowded boxes: weight the range by the member count.
        B.Range *= std::sqrt(double(B.Members.size()));
    };
    std::vector<Box> Boxes(1);
    Boxes[0].Members = Indices;
    Measure(Boxes[0]);
    while (int(Boxes.size()) < Count) {
        auto Widest = std::max_element(Boxes.begin(), Boxes.end(),
                                       [](const Box& A, const Box& B) { return A.Range < B.Range; });
        if (Widest->Members.size() < 2 || Widest->Range <= 0)
            break;
        Box& B = *Widest;
        const int Axis = B.Axis;
        std::sort(B.Members.begin(), B.Members.end(),
                  [&](int L, int R) { return Channel(L, Axis) < Channel(R, Axis); });
        Box Upper;
        const size_t Half = B.Members.size() / 2;
        Upper.Members.assign(B.Members.begin() + Half, B.Members.end());
        B.Members.resize(Half);
        Measure(B);
        Measure(Upper);
        Boxes.push_back(std::move(Upper));
    }
    std::vector<Rgb> Table;
    for (const Box& B : Boxes) {
        Rgb Sum;
        for (int I : B.Members) {
            Sum.R += P.Pixels[I].R;
            Sum.G += P.Pixels[I].G;
            Sum.B += P.Pixels[I].B;
        }
        const double N = double(B.Members.size());
        Table.push_back({Sum.R / N, Sum.G / N, Sum.B / N});
    }
    return Table;
}

uint8_t ToByte(double V)
{
    return uint8_t(std::clamp(std::lround(V), 0L, 255L));
}

void Put16(std::vector<uint8_t>& Out, uint32_t V)
{
    Out.push_back(uint8_t(V));
    Out.push_back(uint8_t(V >> 8));
}

void Put32(std::vector<uint8_t>& Out, uint32_t V)
{
    Put16(Out, V & 0xFFFF);
    Put16(Out, V >> 16);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.bmp\n", argv[0]);
        return 2;
    }
    Picture P = Draw();

    // The table: the swatches first, exact, then evenly spaced grays for the
    // ramp, then the median-cut entries for the colour gradients.
    std::vector<Rgb> Table(Swatches.begin(), Swatches.end());
    const int FirstGray = int(Table.size());
    for (int K = 0; K < GrayLevels; ++K) {
        const double L = std::round(K * 255.0 / (GrayLevels - 1));
        Table.push_back({L, L, L});
    }
    const int FirstColour = int(Table.size());
    for (const Rgb& C : MedianCut(P, Colours - FirstColour))
        Table.push_back({double(ToByte(C.R)), double(ToByte(C.G)), double(ToByte(C.B))});
    while (Table.size() < Colours)
        Table.push_back({});

    // Floyd-Steinberg diffusion over the gradient pixels only, so the swatches
    // stay flat and no error leaks into or out of them.
    std::vector<uint8_t> Index(Width * Height);
    std::vector<Rgb> Work = P.Pixels;
    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Width; ++X) {
            const int I = Y * Width + X;
            if (P.Flat[I] >= 0) {
                Index[I] = uint8_t(P.Flat[I]);
                continue;
            }
            const Rgb C = Work[I];
            const bool Gray = P.Region[I] == GrayRamp;
            const int First = Gray ? FirstGray : FirstColour, Last = Gray ? FirstColour : Colours;
            int Best = First;
            double BestDistance = 1e18;
            for (int K = First; K < Last; ++K) {
                const double Dr = C.R - Table[K].R, Dg = C.G - Table[K].G, Db = C.B - Table[K].B;
                const double D = 0.30 * Dr * Dr + 0.59 * Dg * Dg + 0.11 * Db * Db;
                if (D < BestDistance)
                    BestDistance = D, Best = K;
            }
            Index[I] = uint8_t(Best);
            const Rgb E{C.R - Table[Best].R, C.G - Table[Best].G, C.B - Table[Best].B};
            auto Spread = [&](int Dx, int Dy, double W) {
                const int Nx = X + Dx, Ny = Y + Dy;
                if (Nx < 0 || Nx >= Width || Ny >= Height || P.Region[Ny * Width + Nx] != P.Region[I])
                    return;
                Rgb& N = Work[Ny * Width + Nx];
                N.R += E.R * W;
                N.G += E.G * W;
                N.B += E.B * W;
            };
            Spread(1, 0, 7 / 16.0);
            Spread(-1, 1, 3 / 16.0);
            Spread(0, 1, 5 / 16.0);
            Spread(1, 1, 1 / 16.0);
        }
    }

    // BMP: file header, 40-byte info header, 256 table entries (blue, green,
    // red, 0), rows bottom-up, each padded to 4 bytes (240 already is).
    const uint32_t RowBytes = (Width + 3) & ~3u;
    const uint32_t Offset = 14 + 40 + Colours * 4;
    const uint32_t ImageBytes = RowBytes * Height;
    std::vector<uint8_t> Out;
    Out.push_back('B');
    Out.push_back('M');
    Put32(Out, Offset + ImageBytes);
    Put32(Out, 0);
    Put32(Out, Offset);
    Put32(Out, 40);
    Put32(Out, Width);
    Put32(Out, Height);
    Put16(Out, 1);
    Put16(Out, 8);
    Put32(Out, 0);  // BI_RGB
    Put32(Out, ImageBytes);
    Put32(Out, 3780);  // 96 dpi
    Put32(Out, 3780);
    Put32(Out, Colours);
    Put32(Out, Colours);
    for (const Rgb& C : Table) {
        Out.push_back(ToByte(C.B));
        Out.push_back(ToByte(C.G));
        Out.push_back(ToByte(C.R));
        Out.push_back(0);
    }
    for (int Y = Height - 1; Y >= 0; --Y) {
        for (int X = 0; X < Width; ++X)
            Out.push_back(Index[Y * Width + X]);
        for (uint32_t Pad = Width; Pad < RowBytes; ++Pad)
            Out.push_back(0);
    }

    std::ofstream File(argv[1], std::ios::binary | std::ios::trunc);
    File.write(reinterpret_cast<const char*>(Out.data()), std::streamsize(Out.size()));
    if (!File) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
