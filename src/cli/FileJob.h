// One file of an adjust, effect or convert batch: what is asked, what came of
// it, and the work itself, the same whether a batch runs in this process or in
// worker processes (so the results are the same bytes either way).
#pragma once

#include "cli/CliOptions.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace pictora::cli {

enum class TFileStatus { Done, Failed, Skipped };

// "done", "failed", "skipped".
QString StatusName(TFileStatus Status);

struct TFileResult {
    int Index = -1;  // the input's place in the batch
    TFileStatus Status = TFileStatus::Failed;
    QString Error;   // why it failed or was skipped; empty when done
    int Width = 0;   // of the loaded picture; 0 when it was not loaded
    int Height = 0;
    int64_t Milliseconds = 0;
    QStringList Warnings = {};  // the load's, in plain words, each once (a failed load's too)
};

// Loads Input as the control does (after the --max-megapixels check of its
// header; upright and in sRGB unless Options say otherwise), applies the
// command, makes Output's folder and writes Output atomically at Options'
// JPEG quality, a JPEG output with the input's metadata unless Options.Strip.
// The libraries' messages meanwhile become the file's warnings. Past
// Options.MaxSeconds it gives up (StoppedResult) where the work can stop: in
// a JPEG decode, and between loading, changing and saving. Never raises: a
// failure is a result.
TFileResult TransformFile(const TCliOptions& Options, const QString& Input, const QString& Output);

// The result of a file given up at the --max-seconds limit, the same however
// it was stopped (by itself on a thread, or its worker process ended): failed,
// "stopped after N seconds (--max-seconds)", no size and no warnings.
TFileResult StoppedResult(const TCliOptions& Options, int64_t Milliseconds);

// A result as the workers hand it back, and back again.
QJsonObject ResultToJson(const TFileResult& Result);
TFileResult ResultFromJson(const QJsonObject& Json);

// The report's record: input, output, status, error, width, height, ms,
// warnings (error, width and height are null when there is none; warnings
// an array of texts, empty when there are none).
QJsonObject ReportRecord(const QString& Input, const QString& Output, const TFileResult& Result);

}  // namespace pictora::cli
