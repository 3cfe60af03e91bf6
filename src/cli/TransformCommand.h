// One file of a transform batch: a JPEG turned or mirrored by moving its
// compressed blocks (jpeg/LosslessTransform.h), never decoded. The batch
// machinery (inputs, -d folders, the input guard, workers, report) is that of
// adjust, effect and convert; only the work on the file differs.
#pragma once

#include "cli/FileJob.h"

namespace pictora::cli {

// Reads Input whole (after the --max-megapixels check of its header),
// refuses it unless its content is JPEG and Output's extension is .jpg or
// .jpeg, transforms it upright by Options.Effect (a turn or a flip), refusing
// a size that does not allow it without Options.Trim, makes Output's folder
// for -d and writes Output atomically. Width and Height of the result are
// the output's. Never raises: a failure is a result.
TFileResult TransformJPEGFile(const TCliOptions& Options, const QString& Input, const QString& Output);

}  // namespace pictora::cli
