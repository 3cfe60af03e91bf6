// File-name helpers shared by the picture registry and the command-line tool.
#pragma once

#include <QString>

namespace pictora {

// An extension as the registry keys it: lower case, without the leading dot.
// ".JPG" and "jpg" both give "jpg".
QString NormalExtension(const QString& Extension);

// The extension of FileName in that form: "a/Photo.JPG" gives "jpg", a name
// without one gives an empty string.
QString FileExtension(const QString& FileName);

}  // namespace pictora
