// The tool's commands, run on files through a picture object (no widget).
#pragma once

#include "cli/CliOptions.h"

#include <ostream>

namespace pictora::cli {

// Runs a parsed command line: writes results (histogram counts, information)
// on Out and reports on Errors. Needs a QGuiApplication. Returns the exit status:
// ExitSuccess, or ExitFailure when any file failed. Progress asks for the
// progress bar on Errors during batches.
int RunCommand(const TCliOptions& Options, std::ostream& Out, std::ostream& Errors, bool Progress);

// Handles the parts of a command line that need no pictures: help, version and
// usage errors. Returns -1 when Options must be run, the exit status otherwise.
// Sets Options from Args.
int PrepareCommandLine(const QStringList& Args, TCliOptions& Options, std::ostream& Out, std::ostream& Errors);

// Flushes Out and returns Status, or ExitFailure with a message on Errors when
// anything written to Out was lost (a full disk, a closed pipe): printed
// results that never arrived must not end in success.
int FinishStandardOutput(int Status, std::ostream& Out, std::ostream& Errors);

}  // namespace pictora::cli
