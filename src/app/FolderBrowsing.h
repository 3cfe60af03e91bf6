// The picture files of a folder in the order a person reads their names, for
// the Next and Previous picture commands and the load dialog's filters.
#pragma once

#include <QString>
#include <QStringList>

// Extensions (lower case, no dot) of every format the window reads: the
// control's own JPEG path and every format the picture machinery reads into
// a bitmap (not icons). Sorted, without repeats.
QStringList ReadablePictureExtensions();

// True when FileName's extension (any letter case) is one of them.
bool IsPictureFileName(const QString& FileName);

// The picture files of Folder (names only), in natural order: letter case
// aside, and runs of digits compared by their value ("photo 9" before
// "photo 10").
QStringList PictureFilesInOrder(const QString& Folder);

// The picture Step places after (Step > 0) or before (Step < 0) Current in
// its folder's natural order, as a full path; empty when there is none in
// that direction. Current need not exist any more: its place in the order is
// where its name would sort.
QString NeighbourPicture(const QString& Current, int Step);
