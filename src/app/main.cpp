// pictora-demo [FILE]: the demonstration window. FILE, when given, is loaded
// at start-up as the File menu's Load picture command would load it.
#include "app/Unit1.h"

#include <QApplication>
#include <QFont>
#include <QStringList>
#include <QTimer>

using namespace pictora;

int main(int argc, char** argv)
{
    QApplication Application(argc, argv);
    // The application's title. Not the display name, which Qt would append to
    // the window's caption; as the application name it is the class the
    // window manager groups and lists the program by (WM_CLASS).
    QApplication::setApplicationName(QStringLiteral("TPictora DEMO"));
    // The desktop's font at 8 points, menus and dialogs included.
    QFont Font = QApplication::font();
    Font.setPointSize(8);
    QApplication::setFont(Font);

    TForm1 Form1;
    Form1.show();
    const QStringList Arguments = QApplication::arguments();
    if (Arguments.size() > 1) {
        const QString FileName = Arguments.at(1);
        // Once the window is up, so that a warning box has its window.
        QTimer::singleShot(0, &Form1, [&Form1, FileName] { Form1.LoadPicture(FileName); });
    }
    return QApplication::exec();
}
