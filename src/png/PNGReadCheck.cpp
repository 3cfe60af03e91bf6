#include "png/PNGReadCheck.h"

#include "platform/QtImageIO.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace pictora {

namespace {

// What the handlers share: the data being read and the error that stopped it.
struct TReadState {
    const uint8_t* Data;
    size_t Size;
    size_t At = 0;
    char Error[512] = {};
};

extern "C" void ReadData(png_structp Png, png_bytep Out, size_t Length)
{
    auto* S = static_cast<TReadState*>(png_get_io_ptr(Png));
    if (S->Size - S->At < Length)
        png_error(Png, "Read Error");  // Qt's reader's words for data that ends
    std::memcpy(Out, S->Data + S->At, Length);
    S->At += Length;
}

extern "C" void KeepError(png_structp Png, png_const_charp Message)
{
    auto* S = static_cast<TReadState*>(png_get_error_ptr(Png));
    std::snprintf(S->Error, sizeof S->Error, "%s", Message ? Message : "undefined");
    png_longjmp(Png, 1);
}

// Warnings reach the file through Qt's reader, which reports them itself.
extern "C" void IgnoreWarning(png_structp, png_const_charp) {}

// The phases below each set the jump target libpng's errors return to; they
// hold nothing that needs destroying, since the jump skips destructors.
bool ReadHeader(png_structp Png, png_infop Info, size_t& RowBytes, int& Passes)
{
    if (setjmp(png_jmpbuf(Png)))
        return false;
    png_read_info(Png, Info);
    Passes = png_set_interlace_handling(Png);
    png_read_update_info(Png, Info);
    RowBytes = png_get_rowbytes(Png, Info);
    return true;
}

bool ReadRows(png_structp Png, png_infop Info, png_bytep Row, int Passes)
{
    if (setjmp(png_jmpbuf(Png)))
        return false;
    const png_uint_32 Height = png_get_image_height(Png, Info);
    for (int Pass = 0; Pass < Passes; ++Pass)
        for (png_uint_32 Y = 0; Y < Height; ++Y)
            png_read_row(Png, Row, nullptr);
    png_read_end(Png, nullptr);
    return true;
}

}  // namespace

QString PNGReadError(const QByteArray& Data)
{
    constexpr size_t Signature = 8;
    const auto* Bytes = reinterpret_cast<const uint8_t*>(Data.constData());
    if (size_t(Data.size()) < Signature || png_sig_cmp(Bytes, 0, Signature) != 0)
        return {};
    TReadState State{Bytes, size_t(Data.size())};
    struct TReader {
        png_structp Png = nullptr;
        png_infop Info = nullptr;
        ~TReader() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
    } R;
    R.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &State, KeepError, IgnoreWarning);
    if (!R.Png || !(R.Info = png_create_info_struct(R.Png)))
        return {};
    png_structp Png = R.Png;
    png_infop Info = R.Info;
    png_set_read_fn(Png, &State, ReadData);
    size_t RowBytes = 0;
    int Passes = 1;
    bool Whole = ReadHeader(Png, Info, RowBytes, Passes);
    if (Whole) {
        const std::unique_ptr<png_byte[]> Row(new png_byte[std::max<size_t>(RowBytes, 1)]);
        Whole = ReadRows(Png, Info, Row.get(), Passes);
    }
    return Whole ? QString() : QStringLiteral("libpng error: ") + QString::fromLocal8Bit(State.Error);
}

void RegisterPNGReadCheck() { SetQtReadCheck("png", PNGReadError); }

}  // namespace pictora
