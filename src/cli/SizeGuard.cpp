/*
 * Forwards to the library's CheckMegapixels, adding advice that names the --max-megapixels option.
 */
#include "cli/SizeGuard.h"


namespace pictora::cli {

void CheckMegapixels(const QString& FileName, int MaxMegapixels)
{
    pictora::CheckMegapixels(FileName, MaxMegapixels, QStringLiteral("; raise it with --max-megapixels N (0: no limit)"));
}

}  // namespace pictora::cli
