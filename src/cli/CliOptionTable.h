// The one description of the "pictora" command line: its commands, the words
// some of them take (effects, histogram kinds) and its options. The parser,
// --help, the man page and the shell completions are all made from these
// tables, so a new option is one row of OptionTable() and nothing else.
#pragma once

#include "cli/CliOptions.h"

#include <QString>

#include <span>

namespace pictora::cli {

// Which commands accept an option; a command lists the groups it takes, in the
// order its help shows them.
enum TOptionGroup : unsigned {
    ogLoad = 1,         // --scale, --block-smoothing, --no-auto-orient, --no-color-management
    ogOutput = 2,       // -o, -d, --format
    ogAmounts = 4,      // --saturation, --contrast, --brightness
    ogHistogram = 8,    // --cumulative, --png, --size
    ogInputs = 16,      // -r, --files-from, -0, --shard
    ogBatch = 32,       // -j, --report, --skip-existing, --summary, -q
    ogLimit = 64,       // --max-megapixels
    ogInfo = 128,       // --json
    ogEncode = 256,     // --quality, --strip
    ogTrim = 512,       // --trim
    ogHelp = 1024,      // -h, --help (every command)
    ogVersion = 2048,   // --version (the tool alone)
};

struct TParseState;
// Applies an option's value (empty for a flag) to the options being parsed;
// raises ECliUsage on a wrong value. Name is the option's long name.
using TApply = void (*)(TParseState& State, const QString& Name, const QString& Value);

// How a shell completes an option's value.
enum class TValueKind { None, File, Folder, Extension, Word };

struct TOptionSpec {
    const char* Long;
    const char* Short;  // nullptr: none
    const char* Value;  // its value's name in the help ("FILE", "N"); nullptr: a flag
    TValueKind Kind;
    TOptionGroup Group;
    const char* Help;  // one paragraph, wrapped by whoever prints it
    TApply Apply;      // nullptr: handled before the command's options (--help, --version)
    bool TakesValue() const { return Value != nullptr; }
};

// A word that follows a command: an effect's or a histogram kind's name.
struct TWordSpec {
    const char* Word;
    const char* Help;  // nullptr: another spelling of the row above, left out of help
    int Value;         // the TEffect, or the histogram kind
};

// A heading and notes around the options of one group.
struct TGroupSpec {
    TOptionGroup Group;
    const char* Heading;  // nullptr: the rows continue the section above
    const char* Before;   // paragraph above the rows, or nullptr
    const char* After;    // paragraph below the rows, or nullptr
};

struct TCommandSpec {
    TCommand Command;  // TCommand::None: the tool itself
    const char* Name;
    const char* Synopsis;     // what follows "pictora NAME" on the usage line
    const char* Summary;      // one line in the tool's list of commands
    const char* Description;  // paragraphs, wrapped by whoever prints them
    const char* WordsHeading; // heading of Words, or nullptr
    const char* WordName;     // what a word is, for messages: "effect"
    std::span<const TWordSpec> Words;
    unsigned Sections[10];    // option groups in help order, ended by 0
    const char* Examples;     // one command per line
};

std::span<const TOptionSpec> OptionTable();
std::span<const TGroupSpec> GroupTable();
// The tool first, then each command.
std::span<const TCommandSpec> CommandTable();
const TCommandSpec& CommandSpec(TCommand Command);
const TGroupSpec& GroupSpec(TOptionGroup Group);
// The groups Command accepts, as a mask of TOptionGroup.
unsigned Groups(TCommand Command);

// The exit statuses, as the help and the man page describe them.
extern const char* const ExitStatusHelp;

}  // namespace pictora::cli
