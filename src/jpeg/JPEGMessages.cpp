/*
 * Turns libjpeg's message codes into plain texts. Warnings go through a table keyed by JWRN_ code,
 * and fatal errors through a switch on the error manager's msg_code. Any code without a plain text
 * falls back to the library's wording: the passed-in text for warnings, JPEGMessageText for
 * errors.
 */
#include "jpeg/JPEGMessages.h"

#include "jpeg/JPEGBoundary.h"

#include <jerror.h>

namespace pictora {

namespace {

struct TWarningText {
    int Code;
    const char* Text;
};

// Every table text except the early-end one is wrapped in this, so "invalid picture codes" reads
// "the data is damaged in places (invalid picture codes)".
const QString Damaged = QStringLiteral("the data is damaged in places (%1)");

constexpr TWarningText WarningTexts[] = {
    {JWRN_JPEG_EOF, "the file ends early; the missing part is gray"},
    {JWRN_EXTRANEOUS_DATA, "extraneous bytes before a marker"},
    {JWRN_HIT_MARKER, "a segment of picture data ends early"},
    {JWRN_MUST_RESYNC, "a restart marker is missing or out of place"},
    {JWRN_HUFF_BAD_CODE, "invalid picture codes"},
    {JWRN_ARITH_BAD_CODE, "invalid picture codes"},
    {JWRN_NOT_SEQUENTIAL, "a scan out of order"},
    {JWRN_BOGUS_PROGRESSION, "a scan out of order"},
    {JWRN_TOO_MUCH_DATA, "more picture data than the picture holds"},
};

// First two bytes of other picture formats, for "Not a JPEG file".
struct TMagic {
    uint8_t First, Second;
    const char* Name;
};
constexpr TMagic OtherFormats[] = {
    {'B', 'M', "a BMP picture"}, {0x89, 'P', "a PNG picture"}, {'G', 'I', "a GIF picture"},
    {'I', 'I', "a TIFF picture"}, {'M', 'M', "a TIFF picture"}, {'R', 'I', "a WebP picture"},
};

}  // namespace

QString PlainJPEGWarning(int Code, const QString& LibraryText)
{
    // The first entry whose code matches wins; an unlisted code leaves the loop and returns
    // LibraryText unchanged.
    for (const TWarningText& W : WarningTexts) {
        if (W.Code != Code)
            continue;
        // A truncated file is reported on its own terms rather than as damage.
        return Code == JWRN_JPEG_EOF ? QString::fromLatin1(W.Text) : Damaged.arg(QLatin1String(W.Text));
    }
    return LibraryText;
}

QString PlainJPEGError(j_common_ptr Info)
{
    const jpeg_error_mgr* Err = Info->err;
    switch (Err->msg_code) {
    case JERR_BAD_PRECISION:
        return QStringLiteral("%1-bit JPEG files are not supported").arg(Err->msg_parm.i[0]);
    case JERR_NO_SOI:
        // For JERR_NO_SOI libjpeg passes the first two bytes it read in msg_parm.i[0] and i[1]; a
        // file starting 'B','M' therefore reads "Not a JPEG file; it looks like a BMP picture".
        for (const TMagic& M : OtherFormats)
            if (Err->msg_parm.i[0] == M.First && Err->msg_parm.i[1] == M.Second)
                return QStringLiteral("Not a JPEG file; it looks like %1").arg(QLatin1String(M.Name));
        // Unknown leading bytes fall through to the library's own text.
        break;
    default: break;
    }
    return JPEGMessageText(Info);
}

}  // namespace pictora
