/*
 * Turns extensions into the registry's key form by stripping one leading dot and lower-casing.
 * FileExtension applies this to ExtractFileExt's result.
 */
#include "platform/FileNames.h"

#include "platform/SysUtils.h"

namespace pictora {

QString NormalExtension(const QString& Extension)
{
    return (Extension.startsWith(u'.') ? Extension.mid(1) : Extension).toLower();
}

QString FileExtension(const QString& FileName)
{
    return NormalExtension(ExtractFileExt(FileName));
}

}  // namespace pictora
