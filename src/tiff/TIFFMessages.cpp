/*
 * Sends libtiff's errors and warnings to the reading thread's library messages. RouteTIFFMessages
 * installs two C handlers once. Each handler formats libtiff's variadic message, puts the module
 * name first when there is one, puts "Warning, " before warnings, ends the line with a full stop
 * and passes it to KeepLibraryMessage.
 */
#include "tiff/TIFFMessages.h"

#include "platform/LibraryMessages.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace pictora {

namespace {

void Keep(const char* Module, const char* Prefix, const char* Format, va_list Arguments)
{
    char Text[1024];
    // vsnprintf cuts longer text to 1023 characters and still ends it with a terminator.
    std::vsnprintf(Text, sizeof Text, Format, Arguments);
    QString Line;
    if (Module)
        Line += QString::fromLocal8Bit(Module) + QStringLiteral(": ");
    Line += QLatin1String(Prefix) + QString::fromLocal8Bit(Text) + u'.';
    KeepLibraryMessage(Line);
}

extern "C" void KeepTIFFError(const char* Module, const char* Format, va_list Arguments)
{
    Keep(Module, "", Format, Arguments);
}

extern "C" void KeepTIFFWarning(const char* Module, const char* Format, va_list Arguments)
{
    Keep(Module, "Warning, ", Format, Arguments);
}

}  // namespace

void RouteTIFFMessages()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        TIFFSetErrorHandler(KeepTIFFError);
        TIFFSetWarningHandler(KeepTIFFWarning);
    });
}

}  // namespace pictora
