// Run-time services the system relies on: the exception classes, rounding
// and truncation with the library's rules, and file-name helpers.
#pragma once

#include <pictora/pictora_export.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <exception>

namespace pictora {

// Base of every exception the library raises. Carries a user-readable message.
class PICTORA_EXPORT Exception : public std::exception {
public:
    explicit Exception(QString Message);
    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

#define PICTORA_EXCEPTION(Name, Base)          \
    class PICTORA_EXPORT Name : public Base {  \
    public:                                    \
        using Base::Base;                      \
    }

PICTORA_EXCEPTION(EInvalidGraphic, Exception);           // damaged or unsupported picture data
PICTORA_EXCEPTION(EInvalidGraphicOperation, Exception);  // an operation the graphic cannot do
PICTORA_EXCEPTION(EConvertError, Exception);             // assignment between incompatible classes
PICTORA_EXCEPTION(EOutOfMemory, Exception);              // a block could not be allocated
PICTORA_EXCEPTION(EZeroDivide, Exception);               // floating-point division by zero
PICTORA_EXCEPTION(EStreamError, Exception);
PICTORA_EXCEPTION(EReadError, EStreamError);             // ReadBuffer got fewer bytes than asked
PICTORA_EXCEPTION(EWriteError, EStreamError);            // WriteBuffer wrote fewer bytes than asked
PICTORA_EXCEPTION(EAbort, Exception);  // silent: the user has already been told; show nothing more

// A file could not be opened. With a file name and the system's reason the
// message is "Can't open <FileName>: <Reason>".
class PICTORA_EXPORT EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
    EFOpenError(const QString& FileName, const QString& Reason);
    const QString& FileName() const noexcept { return FFileName; }  // empty when not given
    const QString& Reason() const noexcept { return FReason; }      // empty when not given

private:
    QString FFileName;
    QString FReason;
};
PICTORA_EXCEPTION(EFCreateError, EStreamError);          // a file could not be created

// The extension of a file name, dot included ("photo.JPG" -> ".JPG"), taken
// from the last "." when no "/", "\" or ":" follows it; empty otherwise. On
// Linux a dot in a folder name is therefore no extension.
PICTORA_EXPORT QString ExtractFileExt(const QString& FileName);

// The readable message of a failure, for a user or a report: an Exception's
// Message(), "Out of memory" for std::bad_alloc, what() of another standard
// exception, "Unknown error" for anything else.
PICTORA_EXPORT QString ExceptionMessage(const std::exception_ptr& Failure);

// Largest picture the library accepts: its 32-bit bitmap must fit in 1 GiB.
// Every decoder checks a declared size against this before allocating.
constexpr int64_t MaxBitmapBytes = int64_t(1) << 30;
PICTORA_EXPORT bool BitmapSizeAllowed(int64_t Width, int64_t Height);

}  // namespace pictora
