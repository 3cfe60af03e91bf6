// adjust, effect and convert over a batch: the inputs (folders, lists, a
// shard), the checks made before a file is touched, the work on one file at a
// time in this process or on -j files at once in worker processes, and what
// is told: errors in input order, the report, the progress bar and summary.
#pragma once

#include "cli/CliOptions.h"

#include <ostream>

namespace pictora::cli {

// Returns ExitSuccess, ExitFailure when any file failed, or ExitUsage when
// the inputs could not be listed or the report file cannot be made (nothing
// is then done).
int RunTransformBatch(const TCliOptions& Options, std::ostream& Errors, bool Progress);

// The files at once when Options.Jobs is 0: the processors this process may use.
int DefaultJobs();

}  // namespace pictora::cli
