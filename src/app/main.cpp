// pictora-viewer (pictora-demo in the build) [OPTION]... [FILE|FOLDER]...:
// the window. See CommandLine.h for the arguments.
#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "PictoraVersion.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QStringList>
#include <QTimer>

#include <cstdio>

using namespace pictora;
using namespace pictora::app;

namespace {

void Print(std::FILE* Stream, const QString& Text)
{
    std::fputs(Text.toLocal8Bit().constData(), Stream);
}

}  // namespace

int main(int argc, char** argv)
{
    // Help and version need no display.
    QStringList RawArguments;
    for (int i = 1; i < argc; ++i)
        RawArguments << QString::fromLocal8Bit(argv[i]);
    if (const TViewerCommandLine Info = ParseViewerInfoOptions(RawArguments); Info.ShowHelp || Info.ShowVersion) {
        Print(stdout, Info.ShowHelp ? ViewerHelpText() : ViewerVersionText());
        return std::fflush(stdout) == 0 ? ViewerExitSuccess : ViewerExitNothingToOpen;
    }

    QApplication Application(argc, argv);
    // The application's title. Not the display name, which Qt would append to
    // the window's caption; as the application name it is the class the
    // window manager groups and lists the program by (WM_CLASS).
    QApplication::setApplicationName(QStringLiteral("TPictora DEMO"));
    QApplication::setApplicationVersion(QStringLiteral(PICTORA_VERSION));
    // Ties the window to its desktop entry (the Wayland application id) and
    // takes the installed icon when there is one.
    QGuiApplication::setDesktopFileName(QStringLiteral(PICTORA_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(PICTORA_APP_ID)));
    // The desktop's font at 8 points, menus and dialogs included.
    QFont Font = QApplication::font();
    Font.setPointSize(8);
    QApplication::setFont(Font);

    // Qt's own options (-platform, -style, ...) are gone from arguments().
    const TViewerCommandLine Line = ParseViewerCommandLine(QApplication::arguments().mid(1));
    if (!Line.UsageError.isEmpty()) {
        Print(stderr, QStringLiteral("pictora-viewer: %1\n").arg(Line.UsageError) + ViewerTryHelpLine());
        return ViewerExitUsage;
    }
    for (const QString& Problem : Line.Problems)
        Print(stderr, QStringLiteral("pictora-viewer: %1\n").arg(Problem));
    if (Line.AnyNamed && Line.Pictures.isEmpty())
        return ViewerExitNothingToOpen;

    TForm1 Form1;
    Form1.show();
    if (!Line.Pictures.isEmpty()) {
        if (Line.Pictures.size() > 1)
            Form1.BrowseAmong(Line.Pictures);
        // Once the window is up, so that a warning box has its window.
        const QString First = Line.Pictures.first();
        QTimer::singleShot(0, &Form1, [&Form1, First] { Form1.LoadPicture(First); });
    }
    return QApplication::exec();
}
