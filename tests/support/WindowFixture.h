// The demonstration window under test: a folder of its own for the pictures a
// test writes, message boxes answered and kept instead of shown, settings in
// a temporary folder, and the window itself. Included by the window's tests
// only (it needs src/app).
#pragma once

#include "app/AppTestFiles.h"
#include "app/Unit1.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGRegistration.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// The settings of the whole test program live in one temporary folder and
// are cleared before every test, so no test sees the user's or another
// test's.
class TTemporarySettings : public ::testing::EmptyTestEventListener {
public:
    TTemporarySettings() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder.path()); }
    void OnTestStart(const ::testing::TestInfo&) override
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Pictora"), QStringLiteral("pictora-demo"))
            .clear();
    }

private:
    QTemporaryDir Folder;
};

inline const bool TemporarySettingsInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TTemporarySettings);
    return true;
}();

class TWindowTest : public ::testing::Test {
protected:
    // Registers the JPEG formats, makes the folder and takes over the message
    // boxes; the window itself comes with StartWindow().
    void SetUp() override
    {
        pictora::RegisterJPEGFileFormats();
        ASSERT_TRUE(Dir.isValid());
        // Closing a window must not post a quit to the test program's loop.
        QApplication::setQuitOnLastWindowClosed(false);
        PreviousHook = pictora::SetMessageDlgHook(
            [this](const QString& Msg, pictora::TMsgDlgType Type, pictora::TMsgDlgButtons Buttons, int Help) {
                return Answer(Msg, Type, Buttons, Help);
            });
    }
    void TearDown() override
    {
        Form.reset();
        pictora::SetMessageDlgHook(PreviousHook);
    }

    // A message box: kept in Messages and answered OK, unless a test answers
    // otherwise.
    virtual int Answer(const QString& Msg, pictora::TMsgDlgType, pictora::TMsgDlgButtons, int)
    {
        Messages << Msg;
        return pictora::mrOk;
    }

    // The window, shown so that its paint boxes really paint.
    void StartWindow()
    {
        Form = std::make_unique<TForm1>();
        Form->show();
    }

    static QImage Pixels(pictora::TPictora* Control) { return Control->Picture()->Bitmap()->Image(); }
    QString WriteBmp(const QString& Name, const QImage& Image)
    {
        return apptest::SavePicture(Dir, Name, pictora::TBitmap(), Image);
    }
    QString WriteJpeg(const QString& Name, const QImage& Image)
    {
        return apptest::SavePicture(Dir, Name, pictora::TJPEGBitmap(), Image);
    }
    QString Write(const QString& Name, const QByteArray& Bytes) { return apptest::WriteBytes(Dir, Name, Bytes); }

    QTemporaryDir Dir;
    QStringList Messages;
    pictora::TMessageDlgHook PreviousHook;
    std::unique_ptr<TForm1> Form;
};

}  // namespace testsupport
