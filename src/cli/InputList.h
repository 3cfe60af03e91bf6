// The inputs of a run: the files named on the command line, the pictures in
// named folders (their subfolders too with -r) and the names in a --files-from
// list; then the share of them a --shard K/N run takes.
#pragma once

#include "cli/CliOptions.h"

#include <cstdint>
#include <vector>

namespace pictora::cli {

struct TInputFile {
    QString Path;      // as given, or the folder argument joined with the path below it
    QString Relative;  // where its output goes below a -d folder: the file name of a
                       // named file, the path below the folder argument of a found one
    QString ShardKey;  // what --shard hashes: the path as given, or Relative for a found one
    QString Problem;   // why it cannot be an input (a named folder without pictures); empty when it can
};

// True when FileName's extension names a picture format this tool reads
// (jpg, jpeg, bmp and what the platform's image readers offer). Files in a
// folder without one are not inputs; a named file is tried whatever its name.
bool IsPictureFileName(const QString& FileName);

// FNV-1a, 64 bits, of the UTF-8 bytes of Key: the same on every machine and
// in every run, whatever the order of the inputs.
uint64_t ShardHash(const QString& Key);
// Whether Key belongs to share Index of Count (0 <= Index < Count).
bool InShard(const QString& Key, int Index, int Count);

// The inputs of Options in order: named ones in their order, each folder's
// pictures sorted by path (hidden files and folders left out, and so is the
// -d folder when it lies inside; a folder without any is one input whose
// Problem says so), then the list's names in its order. Raises
// Exception when the list cannot be read. All of them, before --shard.
std::vector<TInputFile> CollectInputs(const TCliOptions& Options);

// The ones of Inputs in Options' share.
std::vector<TInputFile> TakeShard(std::vector<TInputFile> Inputs, const TCliOptions& Options);

}  // namespace pictora::cli
