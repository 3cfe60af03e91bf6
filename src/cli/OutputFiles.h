// Where the tool writes, and how: output names for batches, the identity of
// files (so an input is never overwritten), and what a signal does to the
// files being written (the writer itself is the library's TAtomicFile).
#pragma once

#include "control/AtomicFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace pictora::cli {

// The output of Input in a batch written into Folder: the input's file name,
// with its extension replaced by Format (lower case, no dot) when one is given.
// "a/photo.JPG" into "out" gives "out/photo.JPG", or "out/photo.bmp" with "bmp".
QString FolderOutputPath(const QString& Input, const QString& Folder, const QString& Format);
// The output of a picture found at Relative below a folder argument: the same
// path below Folder, with the extension replaced by Format when one is given.
// "2020/a.JPG" into "out" with "bmp" gives "out/2020/a.bmp".
QString MirroredOutputPath(const QString& Relative, const QString& Folder, const QString& Format);

// What makes two names one file: device and inode (hard links and symbolic
// links included). Empty when the file does not exist.
struct TFileIdentity {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};
std::optional<TFileIdentity> FileIdentity(const QString& FileName);

// The files a run must not write over: its inputs that exist. Every file the
// tool writes (outputs, the report, a graph) is checked against it.
class TInputGuard {
public:
    explicit TInputGuard(const QStringList& Inputs);
    // Raises Exception when Output names an input file (under any name or
    // link): "will not overwrite the input file INPUT (output OUTPUT)".
    void Check(const QString& Output) const;

private:
    struct THash {
        size_t operator()(const TFileIdentity& Id) const { return std::hash<uint64_t>()(Id.Device * 1000003u ^ Id.Inode); }
    };
    std::unordered_map<TFileIdentity, QString, THash> FInputs;
};

// Makes Folder and its parents when missing. Raises EFCreateError
// "cannot make the folder FOLDER: REASON".
void MakeFolders(const QString& Folder);

// Installs handlers for SIGINT, SIGTERM and SIGHUP that remove the temporary
// files of the TAtomicFiles being written (RemovePendingTemporaries), put a
// report kept on signal in place, end the worker processes registered
// below (whose own handlers remove theirs) and wait for them, then end the
// process as the signal would have.
void RemoveTemporaryFilesOnSignals();

// Worker processes the signal handlers end with this process (at most 1024).
void RegisterWorkerProcess(long long Pid);
void UnregisterWorkerProcess(long long Pid);

}  // namespace pictora::cli
