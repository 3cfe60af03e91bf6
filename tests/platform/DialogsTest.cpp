// The warning box and the screen cursor: usable without a person at the
// screen, replaceable in tests, and the cursor restored however a scope ends.
#include "platform/Dialogs.h"
#include "platform/Forms.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace pictora;

// On the offscreen platform the box writes its caption and text to standard
// error and answers OK at once.
TEST(Dialogs, WarningBoxWithoutADisplayWritesToStandardError)
{
    // The expected text below holds only without an interactive GUI, so the test stops if one is
    // present.
    ASSERT_FALSE(InteractiveGui());
    testing::internal::CaptureStderr();
    const int Answer = MessageDlg(QStringLiteral("Error reading /tmp/x.bmp"), mtWarning, mbOK, 0);
    const std::string Text = testing::internal::GetCapturedStderr();
    // The type's caption and ": " come before the message, and a newline ends it.
    EXPECT_EQ(Answer, mrOk);
    EXPECT_EQ(Text, "Warning: Error reading /tmp/x.bmp\n");
}

TEST(Dialogs, HookReplacesTheBoxAndCanBeRestored)
{
    QString Seen;
    TMsgDlgType SeenType = mtCustom;
    TMsgDlgButtons SeenButtons = 0;
    // SetMessageDlgHook returns the hook it replaces; while installed, the hook's answer mrCancel
    // becomes MessageDlg's result.
    TMessageDlgHook Previous = SetMessageDlgHook([&](const QString& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int) {
        Seen = Msg;
        SeenType = Type;
        SeenButtons = Buttons;
        return mrCancel;
    });
    EXPECT_EQ(MessageDlg(QStringLiteral("Can't open a.jpg"), mtWarning, mbOK, 0), mrCancel);
    EXPECT_EQ(Seen, QStringLiteral("Can't open a.jpg"));
    EXPECT_EQ(SeenType, mtWarning);
    EXPECT_EQ(SeenButtons, mbOK);
    // Putting the previous hook back hands ours back, and the next box again writes to standard
    // error.
    const TMessageDlgHook Ours = SetMessageDlgHook(Previous);
    EXPECT_TRUE(bool(Ours));

    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageDlg(QStringLiteral("back"), mtWarning, mbOK, 0), mrOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: back\n");
}

TEST(Dialogs, CursorGuardRestoresThePreviousShapeAlsoOnException)
{
    std::vector<TCursor> Seen;
    // The hook records every cursor shape set on the screen, in order.
    auto Previous = Screen()->SetCursorHook([&](TCursor C) { Seen.push_back(C); });
    const TCursor Start = Screen()->Cursor();
    {
        TCursorGuard Busy(crHourGlass);
        EXPECT_EQ(Screen()->Cursor(), crHourGlass);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            TCursorGuard Nested(crHourGlass);
        }
        EXPECT_EQ(Screen()->Cursor(), crHourGlass) << "an inner guard puts back the busy shape";
    }
    EXPECT_EQ(Screen()->Cursor(), Start);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        TCursorGuard Busy(crHourGlass);
        throw std::runtime_error("load failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Screen()->Cursor(), Start);
    // Outer guard sets busy, nested guard sets busy and puts busy back, outer guard puts Start
    // back; then the guard in the try block sets busy and puts Start back while the exception
    // unwinds.
    EXPECT_EQ(Seen, (std::vector<TCursor>{crHourGlass, crHourGlass, crHourGlass, Start, crHourGlass, Start}));
    Screen()->SetCursorHook(Previous);
}
