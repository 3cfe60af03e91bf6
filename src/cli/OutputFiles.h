// Where the tool writes, and how: output names for batches, the identity of
// files (so an input is never overwritten), and the atomic writer that puts a
// picture under its final name only once it is complete.
#pragma once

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

// A file written under a temporary name in the target's own folder and renamed
// over the target by Commit(), so the target is either absent, its old content,
// or the complete new content. Destroying the object before Commit() removes
// the temporary file. The temporary name is hidden (it begins with a dot) and
// holds the host name, the process id and a random number, so that writers on
// several machines sharing one folder never collide:
// ".NAME.HOST.PID.RANDOM.part" (see TemporaryPrefix).
//
// Errors name the target, never the temporary, with the system's reason:
// "out/a.png: No space left on device".
class TAtomicFile {
public:
    // Creates the temporary file (permissions as for a new file, under the
    // umask). Raises EFCreateError when the folder does not take it.
    explicit TAtomicFile(const QString& Target);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    const QString& Target() const { return FTarget; }
    const QString& TempName() const { return FTempName; }
    // Appends Size bytes to the temporary file. Raises EWriteError.
    void Write(const void* Data, int64_t Size);
    // Flushes the temporary file to the disk and renames it to the target.
    // Raises EWriteError when either fails (the temporary is then removed).
    void Commit();
    // A signal that ends the process renames the temporary file to the
    // target instead of removing it: what has been written is kept (a
    // report of the files done so far).
    void KeepOnSignal();

private:
    void Create();

    QString FTarget;
    QString FTempName;
    int FSlot;  // where a signal handler finds the temporary's name (-1: nowhere)
    int FDescriptor = -1;
    bool FCommitted = false;
    bool FKept = false;
};

// The start of the temporary names that process Pid on this machine gives
// Target's temporaries, folder included; they end with ".part". A batch uses
// it to remove what a worker that died could not.
QString TemporaryPrefix(const QString& Target, long long Pid);
// Removes the temporaries process Pid left for Target.
void RemoveTemporariesOf(const QString& Target, long long Pid);
// Removes the temporaries in Folder that processes of this host left behind
// and that no longer run (killed with SIGKILL, or the machine restarted).
// Returns how many were removed.
int RemoveStaleTemporaries(const QString& Folder);

// Installs handlers for SIGINT, SIGTERM and SIGHUP that remove the temporary
// file of the TAtomicFile being written, end the worker processes registered
// below (whose own handlers remove theirs) and wait for them, then end the
// process as the signal would have.
void RemoveTemporaryFilesOnSignals();

// Worker processes the signal handlers end with this process (at most 1024).
void RegisterWorkerProcess(long long Pid);
void UnregisterWorkerProcess(long long Pid);

}  // namespace pictora::cli
