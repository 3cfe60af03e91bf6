/*
 * Implements the exception constructors, the conversion of any caught failure into a message, and
 * the file-extension and bitmap-size checks.
 */
#include "platform/SysUtils.h"

#include <new>

namespace pictora {

// The UTF-8 copy is made once, so what() returns a pointer that stays valid as long as the
// exception.
Exception::Exception(QString Message) : FMessage(std::move(Message)), FUtf8(FMessage.toUtf8()) {}

EFOpenError::EFOpenError(const QString& FileName, const QString& Reason)
    : EStreamError(QStringLiteral("Can't open %1: %2").arg(FileName, Reason)), FFileName(FileName), FReason(Reason)
{
}

QString ExceptionMessage(const std::exception_ptr& Failure)
{
    try {
        // Exception and std::bad_alloc are caught before std::exception, because both derive from
        // it.
        std::rethrow_exception(Failure);
    } catch (const Exception& E) {
        return E.Message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& E) {
        return QString::fromLocal8Bit(E.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

QString ExtractFileExt(const QString& FileName)
{
    for (qsizetype i = FileName.size() - 1; i >= 0; --i) {
        const QChar c = FileName.at(i);
        if (c == u'.')
            return FileName.mid(i);
        if (c == u'/' || c == u'\\' || c == u':')
            break;
    }
    return {};
}

bool BitmapSizeAllowed(int64_t Width, int64_t Height)
{
    // Each side is bounded even when the other is 0: an empty bitmap of
    // absurd width is no picture, and sizes derived from it would overflow.
    if (Width < 0 || Height < 0 || Width > MaxBitmapBytes / 4 || Height > MaxBitmapBytes / 4)
        return false;
    if (Width == 0 || Height == 0)
        return true;
    // Dividing instead of multiplying avoids overflow: with a limit of 2^28 pixels, a height of
    // 16384 allows widths up to 16384.
    return Width <= MaxBitmapBytes / 4 / Height;
}

}  // namespace pictora
