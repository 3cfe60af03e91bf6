/*
 * Checks and carries out renames, copies, moves and trashing of files, returning an empty string
 * on success or a readable reason otherwise. Copy and move share IntoFolder, which makes every
 * check on the target and receives the file operation itself as a function. RenameFile runs
 * RenameRefusal first, so the dialog's check and the rename refuse the same names.
 */
#include "app/FileCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Linux's limit on one name's bytes (NAME_MAX).
constexpr qsizetype MaxNameBytes = 255;

bool Occupied(const QString& Path)
{
    const QFileInfo Info(Path);
    // QFileInfo::exists follows links, so a link to nothing reports false, and isSymLink is what
    // catches it.
    return Info.exists() || Info.isSymLink();  // a dangling link occupies the name too
}

QString AlreadyThere(const QString& Name, const QString& Folder)
{
    return QStringLiteral("\"%1\" already exists in %2").arg(Name, QDir::toNativeSeparators(Folder));
}

// Copy or move: the target's name, checked, then Act.
QString IntoFolder(const QString& Path, const QString& Folder, QString* NewPath,
                   bool (*Act)(const QString&, const QString&, QString&))
{
    const QFileInfo Source(Path);
    if (!QFileInfo(Folder).isDir())
        return QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(Folder));
    const QString Target = QDir(Folder).absoluteFilePath(Source.fileName());
    // Comparing absolute paths catches a copy or a move onto the file itself, for instance when
    // Folder is "." and the picture already lies in the current folder.
    if (QFileInfo(Target).absoluteFilePath() == Source.absoluteFilePath())
        return QStringLiteral("The picture is in that folder already");
    // Checked before Act, so a file already in Folder is never replaced.
    if (Occupied(Target))
        return AlreadyThere(Source.fileName(), Folder);
    QString Reason;
    if (!Act(Path, Target, Reason))
        return Reason;
    if (NewPath)
        *NewPath = Target;
    return {};
}

}  // namespace

QString RenameRefusal(const QString& OldPath, const QString& NewName)
{
    const QFileInfo Old(OldPath);
    // The rules are tried in order and the first refusal is returned. The byte limit counts UTF-8,
    // so 127 copies of "é" (254 bytes) pass and 128 copies (256 bytes) are refused.
    const struct {
        bool Refused;
        const char* Reason;
    } Rules[] = {
        {NewName.trimmed().isEmpty(), "The name is empty"},
        {NewName == u"." || NewName == u"..", "\".\" and \"..\" cannot be names"},
        {NewName.contains(u'/'), "A name cannot contain \"/\""},
        {NewName.contains(QChar(0)), "A name cannot contain a NUL character"},
        {NewName.toUtf8().size() > MaxNameBytes, "The name is longer than 255 bytes"},
        {NewName == Old.fileName(), "The name is unchanged"},
    };
    for (const auto& Rule : Rules)
        if (Rule.Refused)
            return QString::fromUtf8(Rule.Reason);
    // The file system is asked only after every rule passed, and the new name is looked up beside
    // the old file.
    if (Occupied(Old.dir().filePath(NewName)))
        return AlreadyThere(NewName, Old.absolutePath());
    return {};
}

int RenameSelectionLength(const QString& Name)
{
    const qsizetype Dot = Name.lastIndexOf(u'.');
    // Dot > 0 leaves out a leading dot: "photo.jpg" selects 5, "a.b.jpg" selects 3 and ".bashrc"
    // selects all 7.
    return Dot > 0 ? int(Dot) : int(Name.size());
}

QString RenameFile(const QString& OldPath, const QString& NewName, QString* NewPath)
{
    if (const QString Refusal = RenameRefusal(OldPath, NewName); !Refusal.isEmpty())
        return Refusal;
    const QString Target = QFileInfo(OldPath).dir().filePath(NewName);
    QFile File(OldPath);
    if (!File.rename(Target))
        return File.errorString();
    if (NewPath)
        *NewPath = Target;
    return {};
}

QString TrashFile(const QString& Path)
{
    QFile File(Path);
    // A missing file is refused before moveToTrash is tried, with a fixed reason.
    if (!File.exists())
        return QStringLiteral("No such file or directory");
    return File.moveToTrash() ? QString() : File.errorString();
}

QString CopyFileTo(const QString& Path, const QString& Folder, QString* NewPath)
{
    // The lambda captures nothing, so it converts to the plain function pointer that IntoFolder
    // takes.
    return IntoFolder(Path, Folder, NewPath, [](const QString& From, const QString& To, QString& Reason) {
        QFile File(From);
        if (File.copy(To))
            return true;
        Reason = File.errorString();
        return false;
    });
}

QString MoveFileTo(const QString& Path, const QString& Folder, QString* NewPath)
{
    // QFile::rename copies and removes when the folder is on another volume.
    return IntoFolder(Path, Folder, NewPath, [](const QString& From, const QString& To, QString& Reason) {
        QFile File(From);
        if (File.rename(To))
            return true;
        Reason = File.errorString();
        return false;
    });
}
