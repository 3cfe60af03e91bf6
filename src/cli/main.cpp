// pictora: the image control's adjustments and effects on picture files.
#include "cli/Cli.h"
#include "cli/Warnings.h"
#include "platform/NameBytes.h"
#include "cli/OutputFiles.h"

#include <QGuiApplication>

#include <iostream>
#include <unistd.h>

using namespace pictora;

namespace {

// Qt's own diagnostics (platform plug-in notes and the like) would mix with
// the tool's output: those that come while a file is read or written are that
// file's warnings, and of the others only the critical ones are shown.
void QuietMessages(QtMsgType Type, const QMessageLogContext&, const QString& Message)
{
    if (pictora::cli::KeepQtMessage(Type, Message))
        return;
    if (Type == QtCriticalMsg || Type == QtFatalMsg)
        std::cerr << "pictora: " << Message.toStdString() << std::endl;
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList Args;
    for (int i = 1; i < argc; ++i)
        Args << pictora::NameFromBytes(argv[i]);  // names as the bytes they are

    pictora::cli::TCliOptions Options;
    const int Early = pictora::cli::PrepareCommandLine(Args, Options, std::cout, std::cerr);
    if (Early >= 0)
        return pictora::cli::FinishStandardOutput(Early, std::cout, std::cerr);

    // The tool uses no widget (a picture object per file), so it runs on Qt's
    // offscreen platform even where there is a display: a display it cannot reach would end the
    // process, and the results (the graph's background is the palette's button
    // face) do not depend on where it runs. The user's own choice is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("PICTORA_QT_MESSAGES"))
        qInstallMessageHandler(QuietMessages);
    // Qt sees only the program name, so that none of the user's arguments is
    // taken as a Qt option.
    int QtArgc = 1;
    char* QtArgv[] = {argv[0], nullptr};
    QGuiApplication App(QtArgc, QtArgv);
    QGuiApplication::setApplicationName(QStringLiteral("pictora"));

    pictora::cli::RemoveTemporaryFilesOnSignals();
    const int Status = pictora::cli::RunCommand(Options, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    return pictora::cli::FinishStandardOutput(Status, std::cout, std::cerr);
}
