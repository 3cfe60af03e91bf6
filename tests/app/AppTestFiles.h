// Files the window tests load, written into a test's temporary folder.
#pragma once

#include "platform/Graphics.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictora;

namespace apptest {

// Image written as Dir/Name by Writer's class: TBitmap gives a BMP,
// TJPEGBitmap a JPEG. Returns the path.
inline QString SavePicture(const QTemporaryDir& Dir, const QString& Name, TBitmap&& Writer, const QImage& Image)
{
    Writer.FromQImage(Image);
    const QString Path = Dir.filePath(Name);
    Writer.SaveToFile(Path);
    return Path;
}

// Bytes written as Dir/Name. Returns the path.
inline QString WriteBytes(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes)
{
    const QString Path = Dir.filePath(Name);
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
    return Path;
}

inline QByteArray ReadBytes(const QString& Path)
{
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    return File.readAll();
}

}  // namespace apptest
