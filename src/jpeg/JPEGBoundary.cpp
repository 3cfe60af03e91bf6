#include "jpeg/JPEGBoundary.h"

#include "platform/SysUtils.h"

#include <cstdlib>
#include <cstring>

namespace pictora {

namespace {

// error_exit: never returns. Outside a guard there is nowhere to go back to,
// which only a programming error can cause.
void JumpToGuard(j_common_ptr Info)
{
    auto* Err = reinterpret_cast<TJPEGErrorMgr*>(Info->err);
    if (!Err->Armed) {
        (*Info->err->output_message)(Info);
        std::abort();
    }
    Err->Armed = false;
    std::longjmp(Err->Jump, 1);
}

}  // namespace

jpeg_error_mgr* InitJPEGErrorMgr(TJPEGErrorMgr& Err)
{
    jpeg_error_mgr* Pub = jpeg_std_error(&Err.pub);
    Pub->error_exit = JumpToGuard;
    Err.Armed = false;
    Err.Pending = nullptr;
    return Pub;
}

bool HasJPEGErrorMgr(j_common_ptr Info)
{
    return Info->err != nullptr && Info->err->error_exit == JumpToGuard;
}

void ParkCurrentException(j_common_ptr Info) noexcept
{
    if (HasJPEGErrorMgr(Info))
        reinterpret_cast<TJPEGErrorMgr*>(Info->err)->Pending = std::current_exception();
}

// No C++ object with a destructor lives in this frame: the jump lands here.
bool RunGuarded(j_common_ptr Info, void (*Call)(void*) noexcept, void* Context)
{
    TJPEGErrorMgr* volatile Err = reinterpret_cast<TJPEGErrorMgr*>(Info->err);
    if (setjmp(Err->Jump) != 0)
        return false;
    Err->Armed = true;
    Call(Context);
    Err->Armed = false;
    return true;
}

QString JPEGMessageText(j_common_ptr Info)
{
    char Buffer[JMSG_LENGTH_MAX];
    Buffer[0] = '\0';
    (*Info->err->format_message)(Info, Buffer);
    return QString::fromLocal8Bit(Buffer);
}

void RaiseJPEGError(j_common_ptr Info)
{
    auto* Err = reinterpret_cast<TJPEGErrorMgr*>(Info->err);
    if (Err->Pending) {
        std::exception_ptr P = std::move(Err->Pending);
        Err->Pending = nullptr;
        std::rethrow_exception(P);
    }
    throw EJPEGError(JPEGMessageText(Info));
}

namespace {

void CreateObject(jpeg_decompress_struct* Info) { jpeg_create_decompress(Info); }
void CreateObject(jpeg_compress_struct* Info) { jpeg_create_compress(Info); }

}  // namespace

template <class TInfo>
TJPEGObject<TInfo>::TJPEGObject()
{
    std::memset(static_cast<void*>(&FInfo), 0, sizeof FInfo);
    FInfo.err = InitJPEGErrorMgr(FErr);
    try {
        Guard([this] { CreateObject(&FInfo); });
    } catch (...) {
        jpeg_destroy(Common());  // safe on a partly created object
        throw;
    }
    FInfo.mem->max_memory_to_use = long(MaxBitmapBytes);
}

template <class TInfo>
TJPEGObject<TInfo>::~TJPEGObject()
{
    jpeg_destroy(Common());
}

template class TJPEGObject<jpeg_decompress_struct>;
template class TJPEGObject<jpeg_compress_struct>;

}  // namespace pictora
