// Writes the man page and the shell completions of "pictora" at build time:
//   pictora_make_cli_docs VERSION FOLDER
// makes FOLDER/pictora.1, FOLDER/pictora.bash, FOLDER/_pictora and
// FOLDER/pictora.fish.
#include "cli/CliDocs.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <iostream>

namespace {

bool Write(const QDir& Folder, const char* Name, const QString& Text)
{
    QSaveFile File(Folder.filePath(QLatin1String(Name)));
    if (File.open(QIODevice::WriteOnly) && File.write(Text.toUtf8()) >= 0 && File.commit())
        return true;
    std::cerr << "pictora_make_cli_docs: " << File.fileName().toStdString() << ": "
              << File.errorString().toStdString() << std::endl;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // The platform's image writers (for --format's values) need the application.
    QCoreApplication App(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: pictora_make_cli_docs VERSION FOLDER" << std::endl;
        return 2;
    }
    const QString Version = QString::fromLocal8Bit(argv[1]);
    const QDir Folder(QString::fromLocal8Bit(argv[2]));
    using namespace pictora::cli;
    const bool Ok = Write(Folder, "pictora.1", ManPage(Version)) && Write(Folder, "pictora.bash", BashCompletion()) &&
                    Write(Folder, "_pictora", ZshCompletion()) && Write(Folder, "pictora.fish", FishCompletion());
    return Ok ? 0 : 1;
}
