// A file opened for a decoder that reads it through stdio.
#pragma once

#include <QString>

#include <cstdio>
#include <memory>

namespace pictora {

struct TFileCloser {
    void operator()(std::FILE* F) const { std::fclose(F); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

// FileName opened for reading; raises EFOpenError naming the file and the
// system's reason ("Can't open a.jpg: No such file or directory"). A folder
// cannot be opened.
TFilePtr OpenForReading(const QString& FileName);

}  // namespace pictora
