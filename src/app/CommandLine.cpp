/*
 * Turns the viewer's arguments into a TViewerCommandLine and builds its help, version and hint
 * texts. ParseViewerCommandLine first runs ParseViewerInfoOptions, which looks only for the help
 * and version options up to a "--", and returns at once when either is set. Otherwise it walks the
 * arguments again and expands each name through AddPictures. The ViewerOptions table is read both
 * by IsOption and by the help text, so an option added there is recognised and listed at once.
 */
#include "app/CommandLine.h"

#include "app/FolderBrowsing.h"
#include "PictoraVersion.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace pictora::app {

namespace {

// The options, as --help shows them and the man page describes them.
struct TViewerOption {
    const char* Long;
    const char* Short;
    const char* Help;
};

constexpr TViewerOption ViewerOptions[] = {
    {"--pictures", nullptr, "open the first picture of the Pictures folder"},
    {"--help", "-h", "show this help"},
    {"--version", nullptr, "show the version"},
};

// True when Argument is the long or the short spelling of the table entry whose long name is Long;
// a Long that is not in the table matches nothing.
bool IsOption(const QString& Argument, const char* Long)
{
    for (const TViewerOption& O : ViewerOptions)
        if (!qstrcmp(O.Long, Long))
            return Argument == QLatin1String(O.Long) || (O.Short && Argument == QLatin1String(O.Short));
    return false;
}

// Adds the pictures Name stands for to Result, or a problem naming the reason.
void AddPictures(const QString& Name, TViewerCommandLine& Result)
{
    struct stat Status {};
    // stat rather than QFileInfo, so that errno carries the system's reason, giving for example
    // "photo.jpg: No such file or directory".
    if (::stat(QFile::encodeName(Name).constData(), &Status) != 0) {
        Result.Problems << QStringLiteral("%1: %2").arg(Name, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    const QFileInfo Info(Name);
    // Anything that is not a folder is kept as given, whatever its extension; only folders are
    // expanded.
    if (!S_ISDIR(Status.st_mode)) {
        Result.Pictures << Info.absoluteFilePath();
        return;
    }
    const QStringList Files = PictureFilesInOrder(Name);
    if (Files.isEmpty()) {
        Result.Problems << QStringLiteral("%1: no pictures in this folder").arg(Name);
        return;
    }
    // Files holds bare names, so each is joined to the folder's absolute path to make a full path.
    const QDir Folder(Info.absoluteFilePath());
    for (const QString& File : Files)
        Result.Pictures << Folder.filePath(File);
}

}  // namespace

TViewerCommandLine ParseViewerInfoOptions(const QStringList& Args)
{
    TViewerCommandLine Result;
    for (const QString& A : Args) {
        // Past "--" every argument is a name, so "-- --help" opens a file called --help instead of
        // showing help.
        if (A == u"--")
            break;
        Result.ShowHelp |= IsOption(A, "--help");
        Result.ShowVersion |= IsOption(A, "--version");
    }
    return Result;
}

TViewerCommandLine ParseViewerCommandLine(const QStringList& Args)
{
    TViewerCommandLine Result = ParseViewerInfoOptions(Args);
    // A help or version option anywhere before "--" wins, so no name is looked at and even an
    // unknown option is not reported.
    if (Result.ShowHelp || Result.ShowVersion)
        return Result;
    bool OnlyNames = false;
    for (const QString& A : Args) {
        if (!OnlyNames && A == u"--") {
            OnlyNames = true;
        } else if (!OnlyNames && IsOption(A, "--pictures")) {
            Result.AnyNamed = true;
            // Each --pictures adds the whole Pictures folder again; repeats are not removed.
            AddPictures(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), Result);
        } else if (!OnlyNames && A.startsWith(u'-') && A.size() > 1) {
            TViewerCommandLine Wrong;
            Wrong.UsageError = QStringLiteral("unknown option '%1'").arg(A);
            return Wrong;
        } else {
            Result.AnyNamed = true;
            AddPictures(A, Result);
        }
    }
    return Result;
}

QString ViewerHelpText()
{
    QString T = QStringLiteral(
        "Usage: pictora-viewer [OPTION]... [FILE|FOLDER]...\n"
        "Show pictures in the Pictora window. The first picture named is opened; a\n"
        "FOLDER stands for its pictures. With several pictures, Next picture (Space)\n"
        "and Previous picture (Backspace) step among them; with one, among the\n"
        "pictures of its folder.\n"
        "\n"
        "Options:\n");
    for (const TViewerOption& O : ViewerOptions) {
        // Options with a short form show as "  -h, --help". The others are indented six spaces so
        // the long names line up, and the label is padded to 20 columns.
        QString Label = O.Short ? QStringLiteral("  %1, %2").arg(QLatin1String(O.Short), QLatin1String(O.Long))
                                : QStringLiteral("      %1").arg(QLatin1String(O.Long));
        T += Label.leftJustified(20) + u' ' + QLatin1String(O.Help) + u'\n';
    }
    T += QStringLiteral("\nExit status: 0 when the window was closed, 1 if no FILE or FOLDER named\n"
                        "could be opened (each one's reason is printed), 2 if the command line was\n"
                        "wrong.\n");
    return T;
}

QString ViewerVersionText()
{
    return QStringLiteral("pictora-viewer " PICTORA_VERSION "\n");
}

QString ViewerTryHelpLine()
{
    return QStringLiteral("Try 'pictora-viewer --help' for more information.\n");
}

}  // namespace pictora::app
