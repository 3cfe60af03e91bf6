// TurboJPEG's handles and buffers as owned objects, and its errors as
// EJPEGError: what every use of TurboJPEG in this folder shares.
#pragma once

#include "jpeg/JPEGError.h"

#include <memory>

#include <turbojpeg.h>

namespace pictora {

struct TTurboHandleFree {
    void operator()(void* Handle) const { tjDestroy(Handle); }
};
using TTurboHandle = std::unique_ptr<void, TTurboHandleFree>;

struct TTurboBufferFree {
    void operator()(unsigned char* Buffer) const { tjFree(Buffer); }
};
using TTurboBuffer = std::unique_ptr<unsigned char, TTurboBufferFree>;

// Handle's last error, raised as EJPEGError.
[[noreturn]] inline void RaiseTurboJPEGError(void* Handle)
{
    throw EJPEGError(QString::fromLocal8Bit(tjGetErrorStr2(Handle)));
}

}  // namespace pictora
