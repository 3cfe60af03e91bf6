// The single boundary between C++ and libjpeg.
//
// libjpeg reports a fatal error by calling its error manager's error_exit,
// which must not return. Ours jumps (longjmp) back to the setjmp of the guard
// that made the library call; the guard then raises EJPEGError with the
// library's message. The code between a guard's setjmp and the library call
// holds no C++ object with a destructor, and the library's callbacks into our
// code (stream managers, marker processor) never let a C++ exception reach
// library frames: they park it in the error manager and raise a fatal library
// error instead; the guard then rethrows the parked exception.
//
// The owners below destroy their library object in every case, so nothing the
// library allocated outlives them.
#pragma once

#include "jpeg/JPEGError.h"
#include "jpeg/JPEGSegments.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <type_traits>
#include <utility>

#include <jpeglib.h>

namespace pictora {

// A warning the library emitted, formatted when it was emitted (its
// parameters are gone afterwards).
struct TJPEGWarning {
    int Code = 0;
    char Text[JMSG_LENGTH_MAX] = {};
};

// Distinct warning codes kept per library object; later kinds are dropped.
constexpr int MaxKeptJPEGWarnings = 8;

struct TJPEGErrorMgr {
    jpeg_error_mgr pub;  // first: the library sees the record through it
    std::jmp_buf Jump;
    bool Armed = false;           // a guard is active: error_exit may jump
    std::exception_ptr Pending;   // exception caught in a callback, rethrown by the guard
    // Warnings by code, each kept once, in the order first seen. Fixed
    // storage: the library calls in from frames no exception may cross.
    TJPEGWarning Warnings[MaxKeptJPEGWarnings];
    int WarningCount = 0;
};

// The library's standard error manager with error_exit replaced by the jump
// back to the active guard, and warnings kept in Err instead of written to
// standard error (trace messages are dropped). The library writes nothing.
jpeg_error_mgr* InitJPEGErrorMgr(TJPEGErrorMgr& Err);

// True when Info's error manager is one of ours.
bool HasJPEGErrorMgr(j_common_ptr Info);

// Callbacks call this when the platform raised an exception they must not let
// through the library: the exception is kept for the guard. Call from inside a
// catch handler only.
void ParkCurrentException(j_common_ptr Info) noexcept;

// Runs Call(Context) with the jump target set. False after a fatal error.
bool RunGuarded(j_common_ptr Info, void (*Call)(void*) noexcept, void* Context);

// Raises what ended the last guarded call: the parked exception, or
// EJPEGError with the library's message for the last error code.
[[noreturn]] void RaiseJPEGError(j_common_ptr Info);

// The library's formatted text for its last message code.
QString JPEGMessageText(j_common_ptr Info);

// Runs Call() (which makes library calls only) under the boundary; raises
// EJPEGError or the parked exception on a fatal error.
template <class F>
void JPEGGuard(j_common_ptr Info, F&& Call)
{
    using Fn = std::remove_reference_t<F>;
    auto Trampoline = [](void* P) noexcept { (*static_cast<Fn*>(P))(); };
    if (!RunGuarded(Info, Trampoline, const_cast<void*>(static_cast<const void*>(&Call))))
        RaiseJPEGError(Info);
}

// A library object (jpeg_decompress_struct or jpeg_compress_struct) with its
// error manager, created on construction and destroyed on destruction. A
// decompression object keeps the header segments the metadata needs in
// Segments() (JPEGSegments.h: the first Exif and XMP blocks, the ICC chunks,
// and comments when Segments().KeepComments is set before the header is
// read). The
// library's whole-image buffers (progressive coefficients, the coefficients
// kept for optimised Huffman tables) are limited to MaxBitmapBytes.
template <class TInfo>
class TJPEGObject {
public:
    TJPEGObject();
    ~TJPEGObject();
    TJPEGObject(const TJPEGObject&) = delete;
    TJPEGObject& operator=(const TJPEGObject&) = delete;

    TInfo* Info() { return &FInfo; }
    TInfo* operator->() { return &FInfo; }
    const TInfo* operator->() const { return &FInfo; }
    j_common_ptr Common() { return reinterpret_cast<j_common_ptr>(&FInfo); }
    long Warnings() const { return FErr.pub.num_warnings; }
    // The warnings kept so far, each code once.
    const TJPEGErrorMgr& ErrorMgr() const { return FErr; }
    // The segments kept from the header (decompression objects only).
    TJPEGSegments& Segments() { return FSegments; }
    const TJPEGSegments& Segments() const { return FSegments; }

    template <class F>
    void Guard(F&& Call)
    {
        JPEGGuard(Common(), std::forward<F>(Call));
    }

private:
    TJPEGErrorMgr FErr;
    TJPEGSegments FSegments;
    TInfo FInfo;
};

// Both are instantiated in JPEGBoundary.cpp.
extern template class TJPEGObject<jpeg_decompress_struct>;
extern template class TJPEGObject<jpeg_compress_struct>;

using TJPEGDecompress = TJPEGObject<jpeg_decompress_struct>;
using TJPEGCompress = TJPEGObject<jpeg_compress_struct>;

}  // namespace pictora
