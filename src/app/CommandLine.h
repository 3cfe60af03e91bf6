// The command line of the window program:
//   pictora-viewer [OPTION]... [FILE|FOLDER]...
// A FOLDER stands for its pictures in the order of the window's browsing; the
// window opens the first picture named and, when several were named, Next and
// Previous picture step among them.
#pragma once

#include <QString>
#include <QStringList>

namespace pictora::app {

// Exit statuses of the program.
constexpr int ViewerExitSuccess = 0;
constexpr int ViewerExitNothingToOpen = 1;  // every FILE or FOLDER given failed
constexpr int ViewerExitUsage = 2;          // the command line was wrong

struct TViewerCommandLine {
    bool ShowHelp = false;
    bool ShowVersion = false;
    QString UsageError;     // non-empty: a wrong command line, nothing else is set
    QStringList Pictures;   // full paths, in the order given, folders expanded
    QStringList Problems;   // "NAME: REASON" for each argument that gave no picture
    bool AnyNamed = false;  // a FILE, FOLDER or --pictures was given
};

// Only --help, -h and --version, looked for before anything needs a display.
TViewerCommandLine ParseViewerInfoOptions(const QStringList& Args);
// The whole command line (the arguments after the program's name, Qt's own
// options already taken out). A name that cannot be read gets the system's
// reason ("No such file or directory"); a folder without pictures says so.
TViewerCommandLine ParseViewerCommandLine(const QStringList& Args);

QString ViewerHelpText();
QString ViewerVersionText();
QString ViewerTryHelpLine();

}  // namespace pictora::app
