#include "jpeg/JPEGBoundary.h"

#include "jpeg/JPEGMessages.h"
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
        std::fprintf(stderr, "%s\n", JPEGMessageText(Info).toLocal8Bit().constData());
        std::abort();
    }
    Err->Armed = false;
    std::longjmp(Err->Jump, 1);
}

// emit_message: level -1 is a warning, kept once per code; higher levels are
// trace messages, dropped.
void KeepWarning(j_common_ptr Info, int Level) noexcept
{
    if (Level >= 0)
        return;
    auto* Err = reinterpret_cast<TJPEGErrorMgr*>(Info->err);
    ++Err->pub.num_warnings;
    const int Code = Err->pub.msg_code;
    for (int I = 0; I < Err->WarningCount; ++I)
        if (Err->Warnings[I].Code == Code)
            return;
    if (Err->WarningCount == MaxKeptJPEGWarnings)
        return;
    TJPEGWarning& W = Err->Warnings[Err->WarningCount++];
    W.Code = Code;
    (*Err->pub.format_message)(Info, W.Text);
}

// output_message: nothing of the library goes to standard error.
void DropMessage(j_common_ptr) noexcept {}

}  // namespace

jpeg_error_mgr* InitJPEGErrorMgr(TJPEGErrorMgr& Err)
{
    jpeg_error_mgr* Pub = jpeg_std_error(&Err.pub);
    Pub->error_exit = JumpToGuard;
    Pub->emit_message = KeepWarning;
    Pub->output_message = DropMessage;
    Err.Armed = false;
    Err.Pending = nullptr;
    Err.WarningCount = 0;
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
    throw EJPEGError(PlainJPEGError(Info));
}

namespace {

// The segments the metadata needs are kept in the same pass as the header,
// by our own marker processor (JPEGSegments.h).
void CreateObject(jpeg_decompress_struct* Info, TJPEGSegments& Segments)
{
    jpeg_create_decompress(Info);
    SaveNeededSegments(Info, Segments);
}
void CreateObject(jpeg_compress_struct* Info, TJPEGSegments&) { jpeg_create_compress(Info); }

}  // namespace

template <class TInfo>
TJPEGObject<TInfo>::TJPEGObject()
{
    std::memset(static_cast<void*>(&FInfo), 0, sizeof FInfo);
    FInfo.err = InitJPEGErrorMgr(FErr);
    try {
        Guard([this] { CreateObject(&FInfo, FSegments); });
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
