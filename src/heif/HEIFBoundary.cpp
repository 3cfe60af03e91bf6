#include "heif/HEIFBoundary.h"

#include <mutex>

namespace pictora {

namespace {

// The library loads its codec plug-ins once per process; each init is
// counted, and this one is never undone (a process-wide library state, like
// the Qt plug-ins).
void InitLibrary()
{
    static std::once_flag Once;
    std::call_once(Once, [] { heif_init(nullptr); });
}

}  // namespace

void CheckHEIF(const heif_error& Error, const char* What)
{
    if (Error.code == heif_error_Ok)
        return;
    const QString Message = Error.message && *Error.message ? QString::fromUtf8(Error.message)
                                                             : QStringLiteral("error %1").arg(int(Error.code));
    if (Error.code == heif_error_Memory_allocation_error)
        throw EOutOfMemory(QStringLiteral("%1: %2").arg(QLatin1String(What), Message));
    throw EHEIFError(QStringLiteral("%1: %2").arg(QLatin1String(What), Message));
}

THEIFOwner<heif_context> ReadHEIFContext(const QByteArray& Data)
{
    InitLibrary();
    THEIFOwner<heif_context> Context(heif_context_alloc());
    if (!Context)
        throw EOutOfMemory(QStringLiteral("Out of memory reading a HEIF file"));
    // The library's own bound on every image it decodes, tiles and
    // thumbnails included, stays its default (32768 pixels a side): raising
    // it to the bitmap limit would let a small grid file make the decoder
    // work on gigapixel tiles before anything of ours sees their size.
    CheckHEIF(heif_context_read_from_memory_without_copy(Context.get(), Data.constData(), size_t(Data.size()), nullptr),
              "Not a valid HEIF file");
    return Context;
}

THEIFOwner<heif_image_handle> PrimaryHandle(heif_context* Context)
{
    heif_image_handle* Handle = nullptr;
    CheckHEIF(heif_context_get_primary_image_handle(Context, &Handle), "The HEIF file has no primary image");
    return THEIFOwner<heif_image_handle>(Handle);
}

}  // namespace pictora
