// The file commands of the window: move to trash, rename, copy and move to
// another folder. Each returns the system's reason when it fails (empty on
// success) and never touches the picture shown; the window decides what a
// user sees.
#pragma once

#include <QString>

// Why NewName cannot become the name of the file OldPath in its folder;
// empty when it can. Refused: an empty name (spaces only included), "." and
// "..", a name with "/" or a NUL character, one longer than 255 bytes in
// UTF-8, the unchanged name, and the name of anything already in the folder.
QString RenameRefusal(const QString& OldPath, const QString& NewName);

// How many characters of Name the rename dialog selects at first: the name
// without its extension (the part before the last "."); all of it when it
// has none or starts with its only "." (a hidden file).
int RenameSelectionLength(const QString& Name);

// Renames OldPath to NewName in its folder after RenameRefusal agreed; the
// refusal or the system's reason when not. NewPath receives the new full path.
QString RenameFile(const QString& OldPath, const QString& NewName, QString* NewPath = nullptr);

// Moves Path to the desktop's trash (the freedesktop trash of the user, or
// of the file's volume); the system's reason when it cannot.
QString TrashFile(const QString& Path);

// Copies or moves Path into Folder under the same name; refuses to replace a
// file there. NewPath receives the new full path.
QString CopyFileTo(const QString& Path, const QString& Folder, QString* NewPath = nullptr);
QString MoveFileTo(const QString& Path, const QString& Folder, QString* NewPath = nullptr);
