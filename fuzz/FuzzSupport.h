// What the fuzz targets share: the offscreen application, a scratch file for
// the loaders that take a name, the size limits that keep one input under the
// hang limit, and the abort that reports a broken invariant.
#pragma once

#include <QString>

namespace pictora { class TJPEGBitmap; }

#include <cstddef>
#include <cstdint>

using namespace pictora;

namespace fuzzsupport {

// Creates the offscreen QApplication and registers the JPEG formats. Call
// from LLVMFuzzerInitialize.
void Initialize(int* argc, char*** argv);

// A scratch file of this process with the given extension (".jpg", ".bmp"),
// in memory where /dev/shm exists, removed at exit.
QString ScratchPath(const char* Extension);

// Writes Data to Path, replacing what was there; aborts when it cannot.
void WriteFile(const QString& Path, const uint8_t* Data, size_t Size);

// Pictures of more than this many pixels are legal but take seconds each
// under the sanitizers, so the targets skip them; sizes over the refusal
// limit are tried, since they must be refused at once.
constexpr int64_t SlowPixels = int64_t(4) << 20;

// True when Width x Height is legal and larger than SlowPixels.
bool Slow(int64_t Width, int64_t Height);

// The size a JPEG header declares, or 0 x 0 when the header is unreadable.
struct TDeclared {
    int64_t Width = 0, Height = 0;
};
TDeclared DeclaredJPEGSize(const uint8_t* Data, size_t Size);

// Encodes Picture as JPEG and decodes the result into Back, which must have
// Picture's size; fails for Target otherwise.
void ReEncode(TJPEGBitmap& Picture, TJPEGBitmap& Back, const char* Target);

// Reports a broken invariant and aborts, which libFuzzer records as a crash.
[[noreturn]] void Fail(const char* Target, const char* What);

}  // namespace fuzzsupport
