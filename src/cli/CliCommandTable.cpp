/*
 * Defines the command line's fixed tables: the words that follow effect, transform and histogram,
 * one row per command with its texts and option groups, one row per option group with its heading
 * and notes, and the exit-status paragraph. The accessors hand these arrays out as spans, or find
 * one row by linear search and throw std::logic_error when an enum value has no row. That error
 * comes from the tables themselves, never from user input. Groups folds a command's Sections into
 * the bit mask that help, man page and completion generators test each option's group against.
 */
#include "cli/CliOptionTable.h"

#include <algorithm>
#include <stdexcept>

namespace pictora::cli {

namespace {

// Each row maps a name to a TEffect stored as int. The "grey" row shares "gray"'s value, but with
// a null Help it is left out of help, the man page and fish completion. Bash and zsh still offer
// it, since their word lists take every row.
constexpr TWordSpec EffectWords[] = {
    {"invert", "colour negative", int(TEffect::Invert)},
    {"gray", "gray picture from each pixel's luminance", int(TEffect::Gray)},
    {"grey", nullptr, int(TEffect::Gray)},
    {"flip-horizontal", "mirror left to right", int(TEffect::FlipHorizontal)},
    {"flip-vertical", "mirror top to bottom", int(TEffect::FlipVertical)},
    {"rotate-left", "turn 90 degrees anticlockwise", int(TEffect::RotateLeft)},
    {"rotate-right", "turn 90 degrees clockwise", int(TEffect::RotateRight)},
    {"rotate-180", "turn 180 degrees", int(TEffect::Rotate180)},
};

// The turns and mirrors that move a JPEG's blocks without decoding them.
constexpr TWordSpec TransformWords[] = {
    {"rotate-left", "turn 90 degrees anticlockwise", int(TEffect::RotateLeft)},
    {"rotate-right", "turn 90 degrees clockwise", int(TEffect::RotateRight)},
    {"rotate-180", "turn 180 degrees", int(TEffect::Rotate180)},
    {"flip-horizontal", "mirror left to right", int(TEffect::FlipHorizontal)},
    {"flip-vertical", "mirror top to bottom", int(TEffect::FlipVertical)},
};

// The control's DrawGraph kinds.
constexpr TWordSpec HistogramWords[] = {
    {"brightness", "each pixel's luminance", 1},
    {"saturation", "each pixel's HSV saturation", 2},
};

// The first row, TCommand::None, is the tool itself, with an empty Name and no Summary. Sections
// lists groups in the order the command's help prints them. Its unlisted entries are zero-filled:
// HelpText stops at the first 0 and ManPage skips zeros. A group left out of Sections also drops
// its options from that command's completions and from the man page's per-option command lists,
// since both come from Groups.
constexpr TCommandSpec CommandSpecs[] = {
    {TCommand::None, "", "COMMAND [OPTION]... INPUT...", nullptr,
     "Apply the Pictora image control's colour adjustments and effects to picture files, one file or whole batches, "
     "with or without a display. 'pictora COMMAND --help' shows the help of one command.\n"
     "Pictures are read by their content (JPEG, BMP and what the platform reads), whatever their extension says; "
     "JPEG photos are turned upright and their colour profiles applied. A folder INPUT means the pictures in it; "
     "batches run on all processors.",
     nullptr, nullptr, {}, {ogHelp, ogVersion},
     "pictora adjust --brightness 20 --contrast 10 photo.jpg -o bright.jpg\n"
     "pictora effect gray holiday/*.jpg -d gray\n"
     "pictora effect gray -r holiday -d gray -j 4\n"
     "pictora convert scans/*.bmp -d jpeg --format jpg\n"
     "pictora histogram brightness --cumulative photo.jpg --png graph.png\n"
     "pictora info photo.jpg\n"
     "pictora transform rotate-left photo.jpg -o turned.jpg"},
    {TCommand::Adjust, "adjust", "[OPTION]... INPUT... (-o OUTPUT | -d FOLDER)",
     "change saturation, contrast and brightness",
     "Change the saturation, contrast and brightness of each INPUT, in that order, in one pass, as the "
     "demonstration window's sliders do.",
     nullptr, nullptr, {}, {ogAmounts, ogOutput, ogEncode, ogLoad, ogLimit, ogInputs, ogBatch, ogHelp},
     "pictora adjust --brightness 20 photo.jpg -o bright.jpg\n"
     "pictora adjust --saturation -30 --contrast 15 *.jpg -d muted\n"
     "find photos -name '*.jpg' -print0 | pictora adjust --brightness 10 --files-from - -0 -d bright "
     "--skip-existing --report bright.jsonl"},
    {TCommand::Effect, "effect", "EFFECT [OPTION]... INPUT... (-o OUTPUT | -d FOLDER)",
     "invert, gray, flip-horizontal, flip-vertical or rotate-*",
     "Apply one whole-picture effect to each INPUT. The turns and flips decode and encode the picture again; "
     "'pictora transform' does them to JPEG files without losing anything.",
     "Effects:",
     "effect", EffectWords, {ogOutput, ogEncode, ogLoad, ogLimit, ogInputs, ogBatch, ogHelp},
     "pictora effect invert scan.bmp -o negative.bmp\n"
     "pictora effect flip-horizontal *.jpg -d mirrored --format png"},
    {TCommand::Histogram, "histogram", "brightness|saturation [OPTION]... INPUT",
     "print or draw a brightness or saturation histogram",
     "Count the pixels of INPUT in 256 bins of luminance or saturation and print one line per bin, \"bin count\", "
     "or draw the graph the control draws into a picture file.",
     "Kinds:", "histogram kind", HistogramWords, {ogHistogram, ogLoad, ogLimit, ogHelp},
     "pictora histogram brightness photo.jpg\n"
     "pictora histogram saturation --cumulative photo.jpg --png sat.png --size 256x100"},
    {TCommand::Convert, "convert", "[OPTION]... INPUT... (-o OUTPUT | -d FOLDER)",
     "write pictures in another format",
     "Load each INPUT as the control does (JPEG photos upright and in sRGB) and write it otherwise unchanged in the "
     "output's format.",
     nullptr, nullptr, {}, {ogOutput, ogEncode, ogLoad, ogLimit, ogInputs, ogBatch, ogHelp},
     "pictora convert photo.jpg -o photo.bmp\n"
     "pictora convert --scale 25 -r photos -d thumbs --quality 70\n"
     "pictora convert -r photos -d small --shard 0/4 --skip-existing"},
    {TCommand::Info, "info", "[OPTION]... INPUT...",
     "show size, format, orientation, colour profile and JPEG details of pictures",
     "Print, for each INPUT, its size in pixels (as stored) and its format; for JPEG files also the number of "
     "components, the colour space, whether it is progressive, its Exif orientation, its colour profile and its "
     "comments. Every format is recognised by its content, whatever the extension says, as the other commands load "
     "it. Only headers are read; a picture whose header does not tell its size is loaded (so --max-megapixels "
     "concerns those).",
     nullptr, nullptr, {}, {ogInfo, ogLimit, ogInputs, ogHelp},
     "pictora info photo.jpg scan.bmp\n"
     "pictora info --json -r photos > photos.jsonl"},
    {TCommand::Transform, "transform", "TRANSFORM [OPTION]... INPUT... (-o OUTPUT | -d FOLDER)",
     "turn or mirror JPEG files losslessly",
     "Turn or mirror each JPEG INPUT without decoding it: the compressed blocks move to their new places, so the "
     "picture loses nothing. The result is upright: the Exif orientation is applied as well and set to 1; every "
     "other metadata segment is copied as it is. Outputs are JPEG files (.jpg or .jpeg).",
     "Transforms:", "transform", TransformWords, {ogOutput, ogTrim, ogLimit, ogInputs, ogBatch, ogHelp},
     "pictora transform rotate-right portrait.jpg -o upright.jpg\n"
     "pictora transform flip-horizontal --trim -r photos -d mirrored"},
};

// Rows follow the order in which the man page's OPTIONS section prints groups; a command's help
// follows its Sections instead. ogVersion has a null Heading, so in the tool's help its rows run
// on under "Other options:" after ogHelp's, and the man page gives it no subsection. Every
// TOptionGroup that some command lists needs a row, or GroupSpec throws.
constexpr TGroupSpec GroupSpecs[] = {
    {ogAmounts, "Amounts, in percent from -100 to 100 (default 0: unchanged):", nullptr, nullptr},
    {ogOutput, "Output (one of -o and -d):", nullptr,
     "An input file is never overwritten; each output is written to a temporary file in its folder and renamed "
     "when complete. Temporary files that runs on this host left behind when they were killed are removed at the "
     "start. Only regular files are read: a FIFO or a device is refused."},
    {ogEncode, "Encoding:", nullptr,
     "The output's extension picks its format: .jpg and .jpeg are baseline JPEG, .bmp is a 24-bit bitmap, .heic and .avif "
     "are written with libheif, others as the platform writes them. A JPEG output of a JPEG input keeps the input's Exif block (its orientation set to 1 "
     "when the picture was turned upright), XMP packet and comments, and its colour profile unless the colours were "
     "converted to sRGB."},
    {ogTrim, "Partial blocks:",
     "Blocks are 8 to 16 pixels wide and high (by the file's chroma subsampling). A picture whose side is not a "
     "whole number of blocks where the transform needs one is refused, naming its size, unless:",
     nullptr},
    {ogHistogram, "Graph:", nullptr, nullptr},
    {ogInfo, "Output:", nullptr, nullptr},
    {ogLoad, "Loading:", nullptr,
     "Warnings about a damaged file that still loads are printed on standard error as \"pictora: FILE: warning: "
     "TEXT\", once per file."},
    {ogLimit, "Limits:", nullptr, nullptr},
    {ogInputs, "Inputs:",
     "An INPUT that is a folder means the pictures in it (by extension; other files and hidden ones are left out), "
     "sorted by name.",
     nullptr},
    {ogBatch, "Batches:", nullptr,
     "On a terminal a progress bar shows the files done, elapsed and remaining time. The batch ends with a summary "
     "on standard error: \"pictora: 16 done, 1 failed, 2 skipped in 0:42\"."},
    {ogHelp, "Other options:", nullptr, nullptr},
    {ogVersion, nullptr, nullptr, nullptr},
};

}  // namespace

// Ends every --help text and fills the man page's EXIT STATUS section, so both state the same
// statuses.
const char* const ExitStatusHelp =
    "Exit status: 0 if every file was done, 1 if any failed (the others are still done), 2 if the command line was "
    "wrong (nothing is done).";

// A span over the static array, valid for the whole run.
std::span<const TGroupSpec> GroupTable()
{
    return GroupSpecs;
}

// Row order becomes the order of commands in the tool's help, the man page and every completion
// script.
std::span<const TCommandSpec> CommandTable()
{
    return CommandSpecs;
}

const TCommandSpec& CommandSpec(TCommand Command)
{
    // The first row whose Command matches wins, so a duplicate row would never be found.
    const auto* It = std::find_if(std::begin(CommandSpecs), std::end(CommandSpecs),
                                  [Command](const TCommandSpec& C) { return C.Command == Command; });
    // Reached only when a TCommand value exists without a row; throwing surfaces that table
    // mistake instead of returning a dangling reference.
    if (It == std::end(CommandSpecs))
        throw std::logic_error("a command without a row in the command table");
    return *It;
}

const TGroupSpec& GroupSpec(TOptionGroup Group)
{
    // Called for every nonzero Sections entry by HelpText and ManPage, with the same first-match
    // search as CommandSpec.
    const auto* It = std::find_if(std::begin(GroupSpecs), std::end(GroupSpecs),
                                  [Group](const TGroupSpec& G) { return G.Group == Group; });
    if (It == std::end(GroupSpecs))
        throw std::logic_error("an option group without a row in the group table");
    return *It;
}

unsigned Groups(TCommand Command)
{
    // Each Sections entry is one TOptionGroup bit, so ORing gives the mask, and the zero padding
    // adds nothing. For example, histogram lists ogHistogram, ogLoad, ogLimit and ogHelp:
    // 8|1|64|1024 = 1097. An option is accepted when its Group ANDs nonzero with this mask. The
    // tool row gives 1024|2048 = 3072.
    unsigned Mask = 0;
    for (unsigned G : CommandSpec(Command).Sections)
        Mask |= G;
    return Mask;
}

}  // namespace pictora::cli
