// The one atomic file writer: a file is written under a temporary name in its
// target's own folder and renamed over the target once complete, so readers
// only ever see the old file or the whole new one. The window's saves, the
// picture object's Save and every file the command-line tool writes (outputs,
// the report, graphs) go through it.
#pragma once

#include <pictora/pictora_export.h>

#include <QString>

#include <cstdint>

namespace pictora {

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
class PICTORA_EXPORT TAtomicFile {
public:
    // Creates the temporary file, with the permissions of a new file (under
    // the umask), or with KeepMode those of the target when it exists (a
    // saved-over picture keeps its mode). Raises EFCreateError, naming the
    // target with the system's reason, when the folder does not take it.
    explicit TAtomicFile(const QString& Target, bool KeepMode = false);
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
    void Create(bool KeepMode);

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

// Removes the temporary files of the TAtomicFiles being written and puts a
// file kept on signal (KeepOnSignal) in place. Safe in a signal handler: it
// only unlinks and renames; the program's handler calls it, then ends.
PICTORA_EXPORT void RemovePendingTemporaries() noexcept;

}  // namespace pictora
