// The command line of the "pictora" tool: what the user asked for, parsed
// from the arguments, and the help texts that describe it.
#pragma once

#include "control/PictoraEffect.h"
#include "jpeg/PictureWriter.h"
#include "platform/SysUtils.h"

#include <QColor>
#include <QString>
#include <QStringList>

namespace pictora::cli {

enum class TCommand { None, Adjust, Effect, Histogram, Convert, Info, Transform };

using TEffect = pictora::TEffect;

// Exit statuses of the tool.
constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;  // at least one file failed
constexpr int ExitUsage = 2;    // the command line was wrong; nothing was done

// Smallest and largest amount of an adjustment, in percent.
constexpr int MinAmount = -100;
constexpr int MaxAmount = 100;
// Size of the graph picture when none is given: the demonstration window's graph boxes.
constexpr int DefaultGraphWidth = 177;
constexpr int DefaultGraphHeight = 61;
// JPEG quality of the outputs when none is given: the control's own.
constexpr int DefaultQuality = 85;
// Largest picture loaded when no --max-megapixels is given, from the size its
// header declares. Above every camera sensor made (the largest is about 150
// megapixels), far below what a tiny file can declare (65535 x 65535 is 4295).
constexpr int DefaultMaxMegapixels = 200;
// The first argument that makes the program a worker of a parallel batch (see
// Workers.h); never typed by a person and not in the help.
inline constexpr char WorkerFlag[] = "--batch-worker";

struct TCliOptions {
    TCommand Command = TCommand::None;
    bool ShowHelp = false;     // --help: print the help of Command (or of the tool)
    bool ShowVersion = false;  // --version
    QStringList Arguments;     // the arguments as parsed (a parallel batch hands them to its workers)
    bool Worker = false;       // run as a worker of a parallel batch (WorkerFlag came first)
    QStringList Inputs;        // as given; folders and lists are expanded by InputList.h

    // Where more inputs come from, and which share of them this run takes.
    bool Recursive = false;     // -r: folders' subfolders too
    QString FilesFrom;          // --files-from: a list file, "-" for standard input
    bool NulSeparated = false;  // -0: the list's names end with NUL, not a line break
    int ShardIndex = 0;         // --shard K/N: this run takes the inputs whose
    int ShardCount = 1;         //   path hash modulo N is K (0 <= K < N)

    // Batches of adjust, effect and convert.
    bool Isolate = false;       // --isolate: worker processes instead of threads
    int Jobs = 0;               // -j: files at once; 0 = the number of processors
    QString ReportFile;         // --report: JSON Lines, one record per input
    bool SkipExisting = false;  // --skip-existing: an output that exists is not made again
    bool Summary = false;       // --summary: the end-of-batch summary even with --quiet
    bool Quiet = false;         // -q: neither the progress bar nor the summary
    int Quality = DefaultQuality;  // --quality: of JPEG outputs, 1..100
    int MaxSeconds = 0;         // --max-seconds: a file that takes longer fails; 0: no limit

    // Refusal of large pictures, in megapixels declared by the header; 0: no
    // limit but the 1 GiB bitmap limit.
    int MaxMegapixels = DefaultMaxMegapixels;
    bool Json = false;  // info --json

    // Loading. Scale and smoothing concern ".jpg" files only (the control
    // decodes them itself); orientation and colour profiles every JPEG.
    int ScaleRatio = 100;  // percent
    bool BlockSmoothing = false;
    bool AutoOrient = true;       // --no-auto-orient turns it off
    bool ColorManagement = true;  // --no-color-management turns it off

    // Output of adjust, effect and convert: exactly one of the two.
    QString Output;  // -o: one input, this file
    QString Folder;  // -d: each input into this folder under its own name
    QString Format;  // --format with -d: extension of the outputs, lower case, no dot
    bool Strip = false;  // --strip: outputs carry none of the input's metadata
    QColor Background = Qt::white;  // --background: under transparent pixels in outputs without alpha

    int Saturation = 0;
    int Contrast = 0;
    int Brightness = 0;

    TEffect Effect = TEffect::Invert;  // effect's, and transform's turn or mirror
    bool Trim = false;  // transform --trim: drop the partial blocks at the edges a turn cannot keep

    int GraphKind = 1;  // 1 brightness, 2 saturation (the control's DrawGraph kinds)
    bool Cumulative = false;
    QString GraphFile;  // --png
    int GraphWidth = DefaultGraphWidth;
    int GraphHeight = DefaultGraphHeight;
};

// A wrong command line. Command says whose help the message points to.
class ECliUsage : public Exception {
public:
    ECliUsage(QString Message, TCommand Command) : Exception(std::move(Message)), FCommand(Command) {}
    TCommand Command() const { return FCommand; }

private:
    TCommand FCommand;
};

// Parses the arguments after the program name. Raises ECliUsage with a message
// that names the wrong argument. "--help" anywhere asks for help and stops the
// checks that need a complete command line.
TCliOptions ParseCommandLine(const QStringList& Args);

// "adjust", "effect", ...; empty for TCommand::None.
QString CommandName(TCommand Command);
// The --help text of a command, or of the tool for TCommand::None.
QString HelpText(TCommand Command);
// The line that follows a usage error: "Try 'pictora adjust --help' ...".
QString TryHelpLine(TCommand Command);
QString VersionText();

}  // namespace pictora::cli
