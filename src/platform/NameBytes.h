// File names as the bytes they are. A name on Linux is any string of bytes,
// not always UTF-8; Qt decodes names as UTF-8 and loses the bytes that are
// not. The library and the tool keep such a byte as the lone surrogate U+DC80..U+DCFF (the
// convention of PEP 383), so that a name read from the command line, a list
// or a folder comes back as the same bytes when it is opened, written or
// printed.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace pictora {

// Bytes as UTF-8, each byte that is not part of valid UTF-8 kept as U+DC00 + byte.
QString NameFromBytes(const QByteArray& Bytes);
// The bytes of Name: UTF-8, with each kept byte given back.
QByteArray BytesOfName(const QString& Name);
// True when Name holds a kept byte (it is then no name Qt can open).
bool HasKeptBytes(const QString& Name);
// A name or message for standard error: its bytes.
std::string Shown(const QString& Text);

}  // namespace pictora
