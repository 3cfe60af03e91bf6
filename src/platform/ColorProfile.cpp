#include "platform/ColorProfile.h"

#include "platform/ColorGrid.h"
#include "platform/Parallel.h"

#include <QCryptographicHash>
#include <lcms2.h>
#include <lcms2_plugin.h>

#include <cstdlib>
#include <map>
#include <new>
#include <memory>
#include <mutex>
#include <vector>

namespace pictora {

namespace {

// The library reports refused profiles through a log handler; its default
// writes nothing, and ours makes sure of it: the caller turns a refusal into
// one warning in plain words.
void Silent(cmsContext, cmsUInt32Number, const char*) {}

// The library sizes some tables by counts read from the profile before it
// checks them against the tag's size: a 600-byte profile can ask for
// hundreds of megabytes of zeroed records. No real profile needs one block
// of more than a few megabytes (a 33-point CMYK table is about 10 MB), so
// larger requests fail as the library's own out-of-memory, which refuses
// the profile.
constexpr cmsUInt32Number LargestBlock = 64u << 20;

void* CappedMalloc(cmsContext, cmsUInt32Number Size)
{
    return Size > LargestBlock ? nullptr : std::malloc(Size);
}

void CappedFree(cmsContext, void* Block) { std::free(Block); }

void* CappedRealloc(cmsContext, void* Block, cmsUInt32Number Size)
{
    return Size > LargestBlock ? nullptr : std::realloc(Block, Size);
}

void QuietLibrary()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        static cmsPluginMemHandler Memory{};
        Memory.base.Magic = cmsPluginMagicNumber;
        Memory.base.ExpectedVersion = 2000;
        Memory.base.Type = cmsPluginMemHandlerSig;
        Memory.MallocPtr = &CappedMalloc;
        Memory.FreePtr = &CappedFree;
        Memory.ReallocPtr = &CappedRealloc;
        cmsPlugin(&Memory);
        cmsSetLogErrorHandler(&Silent);
    });
}

struct TProfileCloser {
    void operator()(void* P) const { cmsCloseProfile(P); }
};
using TProfile = std::unique_ptr<void, TProfileCloser>;

struct TTransformDeleter {
    void operator()(void* T) const { cmsDeleteTransform(T); }
};
using TTransform = std::shared_ptr<void>;

TProfile OpenProfile(const QByteArray& Icc)
{
    QuietLibrary();
    if (Icc.isEmpty())
        return TProfile();
    return TProfile(cmsOpenProfileFromMem(Icc.constData(), cmsUInt32Number(Icc.size())));
}

// Pixel layouts of the transforms: a 32-bit image is blue-green-red-x in
// memory. A gray profile reads the blue byte of each pixel (the three are
// equal in a gray picture) and writes all three.
constexpr cmsUInt32Number GrayOfBGRX = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);

enum class TInput { Rgb, Gray, Cmyk, CmykInverted };

// A cached conversion: the library's 8-bit transform, and for an RGB
// profile whose perceptual transform goes through a lookup table a grid
// that gives the same colours (within one level) several times faster.
struct TConversion {
    TTransform Transform;
    std::shared_ptr<const TColorGrid> Grid;
    explicit operator bool() const { return Transform != nullptr; }
};

// Colours of every fifth level on each axis (both ends included), as
// blue-green-red-x pixels.
std::vector<uint8_t> CheckColours()
{
    std::vector<uint8_t> Pixels;
    for (int R = 0; R <= 255; R += 5)
        for (int G = 0; G <= 255; G += 5)
            for (int B = 0; B <= 255; B += 5)
                Pixels.insert(Pixels.end(), {uint8_t(B), uint8_t(G), uint8_t(R), 255});
    return Pixels;
}

// The grid for an RGB profile's LUT-based transform, when it gives the
// library's own 8-bit results within one level on a lattice of colours;
// null otherwise (a matrix/curve profile is left to the library, whose
// per-pixel matrix path is exact and fast already).
std::shared_ptr<const TColorGrid> GridFor(cmsHPROFILE Source, cmsHPROFILE SRGB, void* Transform)
{
    if (!cmsIsCLUT(Source, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT))
        return nullptr;
    void* Float = cmsCreateTransform(Source, TYPE_RGB_FLT, SRGB, TYPE_RGB_FLT, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    if (!Float)
        return nullptr;
    const TTransform FloatOwner(Float, TTransformDeleter());
    std::shared_ptr<const TColorGrid> Grid;
    try {
        Grid = std::make_shared<const TColorGrid>([Float](const float* In, float* Out, int Count) {
            cmsDoTransform(Float, In, Out, cmsUInt32Number(Count));
        });
        const std::vector<uint8_t> Colours = CheckColours();
        std::vector<uint8_t> Library(Colours.size()), Ours(Colours.size());
        const auto Pixels = cmsUInt32Number(Colours.size() / 4);
        cmsDoTransform(Transform, Colours.data(), Library.data(), Pixels);
        Grid->Apply(Colours.data(), Ours.data(), Pixels);
        for (size_t I = 0; I < Colours.size(); ++I)
            if (std::abs(int(Library[I]) - int(Ours[I])) > 1)
                return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return Grid;
}

// Transforms made from a profile's bytes are kept, so that a folder of
// photos from one camera builds its transform once. A few dozen are plenty;
// beyond that the cache starts again.
class TTransformCache {
public:
    // The conversion from Icc (of the given kind) to sRGB; empty when the
    // library cannot build one.
    TConversion Get(const QByteArray& Icc, TInput Kind)
    {
        // A decoder asks again for every few rows with the same bytes (one
        // shared buffer, kept alive here): no hash for those.
        {
            const std::lock_guard<std::mutex> Lock(FMutex);
            if (FLastKind == Kind && Icc.constData() == FLastIcc.constData() && Icc.size() == FLastIcc.size())
                return FLast;
        }
        QByteArray Key = QCryptographicHash::hash(Icc, QCryptographicHash::Sha256);
        Key.append(char(Kind));
        {
            const std::lock_guard<std::mutex> Lock(FMutex);
            const auto Found = FTransforms.find(Key);
            if (Found != FTransforms.end()) {
                FLastIcc = Icc;
                FLastKind = Kind;
                FLast = Found->second;
                return Found->second;
            }
        }
        TConversion Made = Build(Icc, Kind);
        const std::lock_guard<std::mutex> Lock(FMutex);
        if (FTransforms.size() >= 32)
            FTransforms.clear();
        FTransforms.emplace(Key, Made);
        FLastIcc = Icc;
        FLastKind = Kind;
        FLast = Made;
        return Made;
    }

private:
    static TConversion Build(const QByteArray& Icc, TInput Kind)
    {
        const TProfile Source = OpenProfile(Icc);
        if (!Source)
            return {};
        // As a number: a damaged header holds any value, which the enum
        // type does not.
        const auto Space = cmsUInt32Number(cmsGetColorSpace(Source.get()));
        cmsUInt32Number In = 0;
        const bool Cmyk = Kind == TInput::Cmyk || Kind == TInput::CmykInverted;
        if (Cmyk && Space == cmsSigCmykData)
            In = Kind == TInput::Cmyk ? TYPE_CMYK_8 : TYPE_CMYK_8_REV;
        else if (!Cmyk && Space == cmsSigRgbData)
            In = TYPE_BGRA_8;
        else if (!Cmyk && Space == cmsSigGrayData)
            In = GrayOfBGRX;
        else
            return {};
        const TProfile SRGB(cmsCreate_sRGBProfile());
        // No one-pixel cache: the transform is shared by the worker threads.
        const cmsUInt32Number Flags = cmsFLAGS_NOCACHE | (In == TYPE_BGRA_8 ? cmsFLAGS_COPY_ALPHA : 0);
        void* T = cmsCreateTransform(Source.get(), In, SRGB.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL, Flags);
        if (!T)
            return {};
        TConversion Made{TTransform(T, TTransformDeleter()), nullptr};
        if (In == TYPE_BGRA_8)
            Made.Grid = GridFor(Source.get(), SRGB.get(), T);
        return Made;
    }

    std::mutex FMutex;
    std::map<QByteArray, TConversion> FTransforms;
    QByteArray FLastIcc;
    TInput FLastKind = TInput::Rgb;
    TConversion FLast;
};

TTransformCache& Transforms()
{
    static TTransformCache Cache;
    return Cache;
}

// Runs Transform over Count pixels of 4 bytes from In to Out, shared over
// the worker pool in runs of whole pieces.
void RunShared(void* Transform, const uint8_t* In, size_t InStep, uint8_t* Out, int64_t Count)
{
    constexpr int64_t Piece = 1 << 14;
    const int64_t Pieces = (Count + Piece - 1) / Piece;
    ParallelFor(Pieces, 4, [&](int64_t Begin, int64_t End) {
        for (int64_t P = Begin; P < End; ++P) {
            const int64_t First = P * Piece;
            const int64_t N = std::min(Piece, Count - First);
            cmsDoTransform(Transform, In + size_t(First) * InStep, Out + size_t(First) * 4, cmsUInt32Number(N));
        }
    });
}

}  // namespace

bool ConvertToSRGB(QImage& Image, const QByteArray& Icc)
{
    const TProfile Probe = OpenProfile(Icc);
    if (!Probe)
        return false;
    const auto Space = cmsUInt32Number(cmsGetColorSpace(Probe.get()));
    if (Space != cmsSigRgbData && Space != cmsSigGrayData)
        return false;
    const TConversion T = Transforms().Get(Icc, Space == cmsSigGrayData ? TInput::Gray : TInput::Rgb);
    if (!T)
        return false;
    if (Image.isNull())
        return true;
    if (Image.format() != QImage::Format_RGB32 && Image.format() != QImage::Format_ARGB32)
        Image.convertTo(Image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int Width = Image.width();
    const int Height = Image.height();
    // Row by row (rows may be padded); in place, as the library allows for
    // layouts of one size. The image is detached here, once: scanLine on a
    // shared image from several threads would copy it in each.
    uchar* const Bits = Image.bits();
    if (!Bits)
        throw std::bad_alloc();
    const qsizetype Stride = Image.bytesPerLine();
    ParallelFor(Height, std::max<int64_t>(1, 16384 / std::max(1, Width)), [&](int64_t Begin, int64_t End) {
        for (int64_t Y = Begin; Y < End; ++Y) {
            uchar* Row = Bits + Y * Stride;
            if (T.Grid)
                T.Grid->Apply(Row, Row, Width);
            else
                cmsDoTransform(T.Transform.get(), Row, Row, cmsUInt32Number(Width));
        }
    });
    return true;
}

bool ConvertCMYKToSRGB(const uint8_t* Cmyk, uint8_t* Out, int64_t Count, const QByteArray& Icc, bool Inverted)
{
    const TConversion T = Transforms().Get(Icc, Inverted ? TInput::CmykInverted : TInput::Cmyk);
    if (!T)
        return false;
    RunShared(T.Transform.get(), Cmyk, 4, Out, Count);
    for (int64_t I = 0; I < Count; ++I)
        Out[I * 4 + 3] = 255;
    return true;
}

bool CMYKProfileUsable(const QByteArray& Icc) { return !Icc.isEmpty() && bool(Transforms().Get(Icc, TInput::Cmyk)); }

QString IccProfileName(const QByteArray& Icc)
{
    if (Icc.isEmpty())
        return {};
    const TProfile Profile = OpenProfile(Icc);
    if (!Profile)
        return QStringLiteral("unusable profile");
    wchar_t Text[256] = {};
    const cmsUInt32Number N = cmsGetProfileInfo(Profile.get(), cmsInfoDescription, "en", "US", Text, 256);
    const QString Name = N ? QString::fromWCharArray(Text).trimmed() : QString();
    return Name.isEmpty() ? QStringLiteral("unnamed profile") : Name;
}

namespace {

struct TCurveFreer {
    void operator()(cmsToneCurve* C) const { cmsFreeToneCurve(C); }
};

// The transfer curve (decoding: coded value to linear light) for an H.273
// code, or null when no ICC parametric curve describes it.
std::unique_ptr<cmsToneCurve, TCurveFreer> CurveFor(int Transfer)
{
    QuietLibrary();
    const auto Make = [](int Type, std::initializer_list<double> P) {
        const std::vector<double> V(P);
        return std::unique_ptr<cmsToneCurve, TCurveFreer>(cmsBuildParametricToneCurve(nullptr, Type, V.data()));
    };
    switch (Transfer) {
    case 1: case 6: case 14: case 15:
        return Make(4, {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081});
    case 2: case 13:
        return Make(4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045});
    case 8: return Make(1, {1.0});
    case 4: return Make(1, {2.2});
    case 5: return Make(1, {2.8});
    default: return nullptr;
    }
}

struct TPrimaries {
    cmsCIExyY White, Red, Green, Blue;
};

const TPrimaries* PrimariesFor(int Code)
{
    static const TPrimaries BT709{{0.3127, 0.3290, 1}, {0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    static const TPrimaries BT2020{{0.3127, 0.3290, 1}, {0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}};
    static const TPrimaries DCIP3{{0.314, 0.351, 1}, {0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    static const TPrimaries DisplayP3{{0.3127, 0.3290, 1}, {0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    switch (Code) {
    case 1: case 2: return &BT709;
    case 9: return &BT2020;
    case 11: return &DCIP3;
    case 12: return &DisplayP3;
    default: return nullptr;
    }
}

bool IsSRGB(int Primaries, int Transfer)
{
    const bool Primary709 = Primaries == 1 || Primaries == 2;
    const bool Curve709 = Transfer == 1 || Transfer == 2 || Transfer == 6 || Transfer == 13 || Transfer == 14 || Transfer == 15;
    return Primary709 && Curve709;
}

}  // namespace

QByteArray IccProfileForCodePoints(int Primaries, int Transfer)
{
    if (IsSRGB(Primaries, Transfer))
        return {};
    const TPrimaries* P = PrimariesFor(Primaries);
    const auto Curve = CurveFor(Transfer);
    if (!P || !Curve)
        return {};
    cmsCIExyYTRIPLE Triple{P->Red, P->Green, P->Blue};
    cmsToneCurve* Curves[3] = {Curve.get(), Curve.get(), Curve.get()};
    const TProfile Profile(cmsCreateRGBProfile(&P->White, &Triple, Curves));
    if (!Profile)
        return {};
    cmsUInt32Number Size = 0;
    if (!cmsSaveProfileToMem(Profile.get(), nullptr, &Size) || Size == 0)
        return {};
    QByteArray Bytes(qsizetype(Size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(Profile.get(), Bytes.data(), &Size))
        return {};
    return Bytes;
}

bool CodePointsUnsupported(int Primaries, int Transfer)
{
    return !IsSRGB(Primaries, Transfer) && (!PrimariesFor(Primaries) || !CurveFor(Transfer));
}

}  // namespace pictora
