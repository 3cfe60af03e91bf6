// JSON text for the records the tool writes (the report, info --json). Names
// that are not UTF-8 are written as the bytes they are: each such byte is the
// escape \udcXX (XX its value), as Python's "surrogateescape" reads and
// writes them, so json.loads(line)["input"].encode("utf-8", "surrogateescape")
// gives the name's bytes back. Everything else is plain UTF-8 JSON.
#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace pictora::cli {

// Object on one line, keys in QJsonObject's order, ending with "\n".
QByteArray JsonLine(const QJsonObject& Object);

}  // namespace pictora::cli
