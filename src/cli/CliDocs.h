// The man page and the shell completions of "pictora", made from the same
// tables as its --help (CliOptionTable.h), so none of them can fall behind an
// option. The build writes them with tools/MakeCliDocs.cpp.
#pragma once

#include <QString>

namespace pictora::cli {

// pictora(1) in roff (man macros); Version goes into its title line.
QString ManPage(const QString& Version);
// Completions: a bash script for bash-completion's folder, a zsh #compdef
// function (_pictora) and a fish script.
QString BashCompletion();
QString ZshCompletion();
QString FishCompletion();

}  // namespace pictora::cli
