#include "cli/InputList.h"

#include "platform/NameBytes.h"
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
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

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
    for (const char C : BytesOfName(Key)) {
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

// The canonical form of Name (links resolved), as bytes; empty when it
// does not exist.
QByteArray CanonicalBytes(const QString& Name)
{
    char* Resolved = ::realpath(BytesOfName(Name).constData(), nullptr);
    if (!Resolved)
        return {};
    QByteArray Result(Resolved);
    std::free(Resolved);
    return Result;
}

// What a folder walk leaves out besides hidden entries: the -d folder when
// it lies below (a second run would take the first one's results for new
// inputs) and the report file.
struct TExcluded {
    QByteArray OutputFolder;  // canonical; empty when none
    QByteArray Report;        // canonical folder + "/" + name; empty when none
    QByteArray ReportName;    // its file name
};

TExcluded ExcludedOf(const TCliOptions& O)
{
    TExcluded E;
    if (!O.Folder.isEmpty())
        E.OutputFolder = CanonicalBytes(O.Folder);
    if (!O.ReportFile.isEmpty()) {
        const QByteArray Folder = CanonicalBytes(QFileInfo(O.ReportFile).path());
        E.ReportName = BytesOfName(QFileInfo(O.ReportFile).fileName());
        if (!Folder.isEmpty())
            E.Report = Folder + '/' + E.ReportName;
    }
    return E;
}

// Adds the picture names below Folder (its bytes) to Found as paths
// relative to the walk's root (Prefix), read with the system's own calls so
// that every name comes as the bytes it is. Links to files are followed,
// links to folders are not walked into, as before.
void Walk(const QByteArray& Folder, const QString& Prefix, bool Recursive, const TExcluded& Ex, QStringList& Found)
{
    const QByteArray Real = CanonicalBytes(NameFromBytes(Folder));
    if (!Ex.OutputFolder.isEmpty() && (Real == Ex.OutputFolder || Real.startsWith(Ex.OutputFolder + '/')))
        return;
    DIR* D = ::opendir(Folder.constData());
    if (!D)
        return;
    std::vector<QByteArray> Names;
    while (const dirent* E = ::readdir(D))
        if (E->d_name[0] != '.')  // hidden entries, "." and ".." among them
            Names.emplace_back(E->d_name);
    ::closedir(D);
    for (const QByteArray& Name : Names) {
        const QByteArray Full = Folder + '/' + Name;
        const QString Relative = Prefix + NameFromBytes(Name);
        struct stat Link {}, Target {};
        if (::lstat(Full.constData(), &Link) != 0)
            continue;
        const bool Followed = ::stat(Full.constData(), &Target) == 0;
        if (Followed && S_ISDIR(Target.st_mode)) {
            if (Recursive && !S_ISLNK(Link.st_mode))
                Walk(Full, Relative + u'/', Recursive, Ex, Found);
            continue;
        }
        if (Name == Ex.ReportName && !Ex.Report.isEmpty() && CanonicalBytes(NameFromBytes(Full)) == Ex.Report)
            continue;
        // Anything else with a picture's name is an input, FIFOs and devices
        // too: they are then refused with a reason, not passed over.
        if (IsPictureFileName(Relative))
            Found << Relative;
    }
}

// The pictures below Folder, sorted so that every run and every machine
// walks them in one order.
void AddFolder(const QString& Folder, const TCliOptions& O, std::vector<TInputFile>& Inputs)
{
    const QDir Root(Folder);
    QStringList Found;
    const QByteArray Start = BytesOfName(Folder);
    const TExcluded Ex = ExcludedOf(O);
    Walk(Start.endsWith('/') && Start.size() > 1 ? Start.chopped(1) : Start, QString(), O.Recursive, Ex, Found);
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

bool IsFolder(const QString& Name)
{
    struct stat St {};
    return ::stat(BytesOfName(Name).constData(), &St) == 0 && S_ISDIR(St.st_mode);
}

void AddNamed(const QString& Name, const TCliOptions& O, std::vector<TInputFile>& Inputs)
{
    if (Name != u"-" && IsFolder(Name))
        AddFolder(Name, O, Inputs);
    else
        Inputs.push_back({Name, QFileInfo(Name).fileName(), Name, {}});
}

QByteArray ReadList(const QString& FileName)
{
    QFile File;
    const bool Opened = FileName == u"-" ? File.open(stdin, QIODevice::ReadOnly)
                                         : (File.setFileName(FileName), File.open(QIODevice::ReadOnly));
    // A list may well be a pipe (a shell's process substitution): it is
    // read to its end, as a list is meant to be.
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
                AddNamed(NameFromBytes(Entry), O, Inputs);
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
