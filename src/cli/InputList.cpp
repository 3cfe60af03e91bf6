#include "cli/InputList.h"

#include "platform/FileNames.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace pictora::cli {

bool IsPictureFileName(const QString& FileName)
{
    static const QSet<QString> Readable = [] {
        QSet<QString> Result{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("bmp"),
                             QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("hif"),
                             QStringLiteral("avif")};
        for (const QByteArray& Format : QImageReader::supportedImageFormats())
            Result.insert(QString::fromLatin1(Format).toLower());
        return Result;
    }();
    return Readable.contains(FileExtension(FileName));
}

uint64_t ShardHash(const QString& Key)
{
    uint64_t Hash = 14695981039346656037ull;
    for (const char C : Key.toUtf8()) {
        Hash ^= uint8_t(C);
        Hash *= 1099511628211ull;
    }
    return Hash;
}

bool InShard(const QString& Key, int Index, int Count)
{
    return Count <= 1 || ShardHash(Key) % uint64_t(Count) == uint64_t(Index);
}

namespace {

// The pictures below Folder, sorted so that every run and every machine
// walks them in one order.
void AddFolder(const QString& Folder, const TCliOptions& O, std::vector<TInputFile>& Inputs)
{
    const QDir Root(Folder);
    const QString Excluded = O.Folder.isEmpty() ? QString() : QFileInfo(O.Folder).canonicalFilePath();
    QStringList Found;
    // Hidden entries are left out: among them the temporary files of writes
    // in progress, which must never be taken for pictures.
    QDirIterator It(Folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    O.Recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (It.hasNext()) {
        It.next();
        const QFileInfo Info = It.fileInfo();
        if (Info.isDir())
            continue;
        const QString Relative = QDir(Root.absolutePath()).relativeFilePath(Info.absoluteFilePath());
        // Not into the output folder when it lies below the input folder: a
        // second run would take the first one's results for new inputs.
        if (!Excluded.isEmpty()) {
            const QString Canonical = Info.canonicalPath();
            if (Canonical == Excluded || Canonical.startsWith(Excluded + u'/'))
                continue;
        }
        if (IsPictureFileName(Relative))
            Found << Relative;
    }
    std::sort(Found.begin(), Found.end());
    if (Found.isEmpty()) {
        Inputs.push_back({Folder, QFileInfo(Folder).fileName(), Folder,
                          O.Recursive ? QStringLiteral("no pictures in this folder or its subfolders")
                                      : QStringLiteral("no pictures in this folder (-r takes its subfolders too)")});
        return;
    }
    for (const QString& Relative : Found)
        Inputs.push_back({Root.filePath(Relative), Relative, Relative, {}});
}

void AddNamed(const QString& Name, const TCliOptions& O, std::vector<TInputFile>& Inputs)
{
    if (Name != u"-" && QFileInfo(Name).isDir())
        AddFolder(Name, O, Inputs);
    else
        Inputs.push_back({Name, QFileInfo(Name).fileName(), Name, {}});
}

QByteArray ReadList(const QString& FileName)
{
    QFile File;
    const bool Opened = FileName == u"-" ? File.open(stdin, QIODevice::ReadOnly)
                                         : (File.setFileName(FileName), File.open(QIODevice::ReadOnly));
    if (!Opened)
        throw EFOpenError(QStringLiteral("cannot read the list %1: %2").arg(FileName, File.errorString()));
    QByteArray Data = File.readAll();
    if (File.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("cannot read the list %1: %2").arg(FileName, File.errorString()));
    return Data;
}

}  // namespace

std::vector<TInputFile> CollectInputs(const TCliOptions& O)
{
    std::vector<TInputFile> Inputs;
    for (const QString& Name : O.Inputs)
        AddNamed(Name, O, Inputs);
    if (!O.FilesFrom.isEmpty()) {
        const QByteArray List = ReadList(O.FilesFrom);
        const char Separator = O.NulSeparated ? '\0' : '\n';
        for (QByteArray Entry : List.split(Separator)) {
            if (!O.NulSeparated && Entry.endsWith('\r'))
                Entry.chop(1);
            if (!Entry.isEmpty())
                AddNamed(QFile::decodeName(Entry), O, Inputs);
        }
    }
    return Inputs;
}

std::vector<TInputFile> TakeShard(std::vector<TInputFile> Inputs, const TCliOptions& O)
{
    if (O.ShardCount <= 1)
        return Inputs;
    std::erase_if(Inputs, [&](const TInputFile& F) { return !InShard(F.ShardKey, O.ShardIndex, O.ShardCount); });
    return Inputs;
}

}  // namespace pictora::cli
