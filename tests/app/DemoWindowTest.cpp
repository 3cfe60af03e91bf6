// The built program in a real X server (Xvfb): its window appears with its
// title, size and place, is screenshotted, and closes with exit status 0 when
// its Close button is pressed.
#include "platform/Graphics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictora;

namespace {

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
// The content's height, and the status line's under it (the menu bar is above).
constexpr int ContentHeight = 340;
constexpr int StatusLineHeight = 20;

struct TWindowRun {
    QString Description;  // what xwininfo says about the window
    QString Class;        // what xprop says of its WM_CLASS
    QImage Screenshot;
    QString Status;  // "exit N" or "killed"
    std::string Log;  // what the program printed
};

QString Missing()
{
    for (const char* Tool : {"xvfb-run", "xauth", "xwininfo", "xprop", "import"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(Tool)).isEmpty())
            return QString::fromLatin1(Tool);
    return {};
}

// Runs the program (with Arguments) under xvfb-run through the window script;
// the files it leaves are named after Name in the build tree.
TWindowRun RunInXvfb(const QString& Name, const QStringList& Arguments = {})
{
    const QString OutputDir = QStringLiteral(PICTORA_APP_TEST_OUTPUT);
    QDir().mkpath(OutputDir);
    const QString Prefix = OutputDir + QLatin1Char('/') + Name;
    for (const char* Suffix : {".png", ".xwininfo", ".xprop", ".status", ".log"})
        QFile::remove(Prefix + QLatin1String(Suffix));

    QProcess Run;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // In a sanitizer build the program's exit status also tells of leaks;
    // those of the desktop's libraries are not the program's.
    const QString Suppressions = QFileInfo(QStringLiteral(PICTORA_DEMO_WINDOW_SCRIPT)).dir().filePath("demo-window.lsan");
    const QString LsanOptions = Env.value(QStringLiteral("LSAN_OPTIONS"));
    Env.insert(QStringLiteral("LSAN_OPTIONS"),
               (LsanOptions.isEmpty() ? QString() : LsanOptions + QLatin1Char(':')) +
                   QStringLiteral("suppressions=") + Suppressions + QStringLiteral(":print_suppressions=0"));
    Run.setProcessEnvironment(Env);
    Run.setProcessChannelMode(QProcess::MergedChannels);
    // Test programs run side by side: two xvfb-run that look for a free
    // display from the same number can both take it. Each run starts its
    // search at a number of its own.
    static int Runs = 0;
    const int FirstDisplay = 100 + int((QCoreApplication::applicationPid() * 8 + Runs++) % 800);
    auto StartOn = [&](int Display) {
        Run.start(QStringLiteral("xvfb-run"),
                  QStringList{"-a", "-n", QString::number(Display), "-s",
                              QStringLiteral("-screen 0 %1x%2x24").arg(ScreenWidth).arg(ScreenHeight), "sh",
                              QStringLiteral(PICTORA_DEMO_WINDOW_SCRIPT), QStringLiteral(PICTORA_DEMO_PROGRAM), Prefix} +
                      Arguments);
    };
    StartOn(FirstDisplay);
    bool Finished = Run.waitForFinished(90000);
    // A server that two runs started on the same display at once, or one
    // that never answered, is the machine's fault, not the program's: such a
    // run (the script's status 4, or the program unable to reach its
    // display) is tried once more on another display.
    auto ServerFailed = [&] {
        QFile Log(Prefix + ".log");
        return Finished && (Run.exitCode() == 4 ||
                            (Run.exitCode() == 3 && Log.open(QIODevice::ReadOnly) &&
                             Log.readAll().contains("could not connect to display")));
    };
    if (ServerFailed()) {
        StartOn(FirstDisplay + 400);
        Finished = Run.waitForFinished(90000);
    }
    EXPECT_TRUE(Finished) << "the window script did not finish";
    if (!Finished)
        Run.kill();
    EXPECT_EQ(Run.exitCode(), 0) << Run.readAll().toStdString();

    TWindowRun Result;
    QFile Info(Prefix + ".xwininfo");
    if (Info.open(QIODevice::ReadOnly))
        Result.Description = QString::fromUtf8(Info.readAll());
    QFile Class(Prefix + ".xprop");
    if (Class.open(QIODevice::ReadOnly))
        Result.Class = QString::fromUtf8(Class.readAll());
    Result.Screenshot.load(Prefix + ".png");
    QFile Log(Prefix + ".log");
    if (Log.open(QIODevice::ReadOnly))
        Result.Log = Log.readAll().toStdString();
    QFile Status(Prefix + ".status");
    if (Status.open(QIODevice::ReadOnly))
        Result.Status = QString::fromUtf8(Status.readAll()).trimmed();
    return Result;
}

int Field(const QString& Description, const QString& Name)
{
    const QRegularExpression Pattern(QStringLiteral("^\\s*%1:\\s*(-?\\d+)").arg(QRegularExpression::escape(Name)),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch M = Pattern.match(Description);
    return M.hasMatch() ? M.captured(1).toInt() : -1;
}

TEST(DemoWindow, OpensCentredWithItsTitleAndSizeAndClosesWithStatusZero)
{
    if (const QString Tool = Missing(); !Tool.isEmpty())
        GTEST_SKIP() << "The real-window test needs " << Tool.toStdString()
                     << " (Debian packages xvfb, xauth, x11-utils, imagemagick); skipped.";

    const TWindowRun Run = RunInXvfb(QStringLiteral("demo-window"));
    ASSERT_FALSE(Run.Description.isEmpty()) << "no window description";
    // The caption alone; the application's title is the window's class.
    EXPECT_TRUE(Run.Description.contains(QStringLiteral("\"TPictora component DEMO\"")))
        << Run.Description.toStdString();
    EXPECT_TRUE(Run.Class.contains(QStringLiteral("\"TPictora DEMO\""))) << Run.Class.toStdString();
    const int Width = Field(Run.Description, "Width"), Height = Field(Run.Description, "Height");
    EXPECT_EQ(Width, 488);
    EXPECT_GT(Height, ContentHeight + StatusLineHeight) << "a menu bar above the content, a status line below";
    EXPECT_LT(Height, 400);
    // Centred: the room left over is split evenly, an odd pixel going right
    // and down ((1024 - 488) div 2 = 268).
    EXPECT_EQ(Field(Run.Description, "Absolute upper-left X"), (ScreenWidth - Width) / 2);
    EXPECT_EQ(Field(Run.Description, "Absolute upper-left Y"), (ScreenHeight - Height) / 2);

    ASSERT_FALSE(Run.Screenshot.isNull()) << "no screenshot";
    EXPECT_EQ(Run.Screenshot.size(), QSize(Width, Height));
    // The adjusted picture shows the colourful start-up picture.
    const int MenuBar = Height - ContentHeight - StatusLineHeight;
    QSet<QRgb> Colours;
    for (int Y = MenuBar + 10; Y < MenuBar + 160; Y += 3)
        for (int X = 10; X < 220; X += 3)
            Colours.insert(Run.Screenshot.pixel(X, Y));
    EXPECT_GT(Colours.size(), 200);

    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        std::printf("xdotool (Debian package xdotool) is not installed: the Close button was not pressed, the exit status not checked\n");
    else
        EXPECT_EQ(Run.Status, "exit 0");
}

TEST(DemoWindow, LoadsThePictureGivenOnTheCommandLine)
{
    if (const QString Tool = Missing(); !Tool.isEmpty())
        GTEST_SKIP() << "The real-window test needs " << Tool.toStdString()
                     << " (Debian packages xvfb, xauth, x11-utils, imagemagick); skipped.";

    QTemporaryDir Dir;
    QImage Blue(320, 240, QImage::Format_RGB32);
    Blue.fill(qRgb(0, 0, 200));
    TBitmap Picture;
    Picture.FromQImage(Blue);
    const QString Path = Dir.filePath("blue.bmp");
    Picture.SaveToFile(Path);

    const TWindowRun Run = RunInXvfb(QStringLiteral("demo-window-with-file"), {Path});
    ASSERT_FALSE(Run.Screenshot.isNull()) << "no screenshot";
    const int MenuBar = Run.Screenshot.height() - ContentHeight - StatusLineHeight;
    // Both pictures, at the centres of img and original, are the blue file.
    EXPECT_EQ(Run.Screenshot.pixel(114, MenuBar + 86) & 0xFFFFFF, 0x0000C8u) << Run.Log;
    EXPECT_EQ(Run.Screenshot.pixel(114, MenuBar + 254) & 0xFFFFFF, 0x0000C8u) << Run.Log;
    if (!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        EXPECT_EQ(Run.Status, "exit 0") << Run.Log;
}

}  // namespace
