// TGraphicControl on a QWidget: repaint now or later, bounds that change only
// when they differ, the canvas during Paint, mouse events as signals, and a
// failing Paint that does not take the event loop down.
#include "platform/Controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace pictora;

namespace {

// A control that counts its Paint calls and notes whether a canvas existed during them; setting
// Fail makes Paint throw before it draws, so the tests can check how a failing paint is handled.
class TProbe : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int Paints = 0;
    bool HadCanvas = false;
    bool Fail = false;

protected:
    void Paint() override
    {
        ++Paints;
        HadCanvas = Canvas() != nullptr;
        if (Fail)
            throw EOutOfMemory(QStringLiteral("no room for the scratch bitmap"));
        Canvas()->Brush()->SetColor(clLime);
        Canvas()->FillRect(Rect(0, 0, Width(), Height()));
    }
};

// One probe at (10, 20), 50 x 40, in a shown 200 x 200 parent; the constructor flushes events so
// the first paint is done before a test resets Paints and counts only its own.
struct TStage {
    QWidget Parent;
    TProbe* Control;
    TStage()
    {
        Parent.resize(200, 200);
        Control = new TProbe(&Parent);
        Control->SetBounds(10, 20, 50, 40);
        Parent.show();
        Flush();
    }
    // Events are processed three times so that work posted while handling earlier events also
    // runs.
    static void Flush()
    {
        for (int I = 0; I < 3; ++I)
            QApplication::processEvents();
    }
    void Send(QEvent::Type Type, QPoint At)
    {
        // Positions are local to the control, with the global point from mapToGlobal; a release
        // has no button still held, and Shift is held so the modifier can be checked on the
        // signal.
        QMouseEvent E(Type, QPointF(At), Control->mapToGlobal(QPointF(At)), Qt::LeftButton,
                      Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::ShiftModifier);
        // sendEvent delivers at once, so the connected handlers have run when Send returns.
        QApplication::sendEvent(Control, &E);
    }
};

}  // namespace

TEST(Controls, RepaintDrawsBeforeReturningInvalidateLater)
{
    TStage S;
    TProbe& C = *S.Control;
    EXPECT_EQ(C.Canvas(), nullptr) << "no canvas outside Paint";
    C.Paints = 0;
    // Invalidate only schedules a paint, so Paints stays 0 until events are flushed.
    C.Invalidate();
    EXPECT_EQ(C.Paints, 0);
    S.Flush();
    EXPECT_GE(C.Paints, 1);
    C.Paints = 0;
    // Repaint paints before returning, exactly once, with a canvas that is gone afterwards.
    C.Repaint();
    EXPECT_EQ(C.Paints, 1);
    EXPECT_TRUE(C.HadCanvas);
    EXPECT_EQ(C.Canvas(), nullptr);
}

TEST(Controls, SetBoundsDoesNothingWhenUnchanged)
{
    TStage S;
    TProbe& C = *S.Control;
    C.Paints = 0;
    // The same bounds as the constructor's cause no repaint.
    C.SetBounds(10, 20, 50, 40);
    S.Flush();
    EXPECT_EQ(C.Paints, 0);
    C.SetBounds(11, 20, 50, 40);
    S.Flush();
    EXPECT_GE(C.Paints, 1);
    EXPECT_EQ(C.Left(), 11);
    EXPECT_EQ(C.Top(), 20);
    // Width and height change while left and top stay, giving 11, 20, 70 x 30.
    C.SetWidth(70);
    C.SetHeight(30);
    EXPECT_EQ(C.geometry(), QRect(11, 20, 70, 30));
}

TEST(Controls, OpaqueFlagAndDesignState)
{
    TStage S;
    TProbe& C = *S.Control;
    // The csOpaque style bit is mirrored by Qt's WA_OpaquePaintEvent attribute, both on and off.
    C.SetControlStyle(C.ControlStyle() | csOpaque);
    EXPECT_TRUE(C.testAttribute(Qt::WA_OpaquePaintEvent));
    C.SetControlStyle(C.ControlStyle() & ~csOpaque);
    EXPECT_FALSE(C.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(C.ComponentState() & csDesigning, 0u);
    C.SetDesigning(true);
    EXPECT_NE(C.ComponentState() & csDesigning, 0u);
    EXPECT_EQ(C.GetPalette(), nullptr);
}

TEST(Controls, MouseEventsAreSignalsAndAClickNeedsPressAndReleaseInside)
{
    TStage S;
    TProbe& C = *S.Control;
    int Clicks = 0;
    QPoint Down, Up;
    Qt::KeyboardModifiers DownShift;
    QObject::connect(&C, &TGraphicControl::OnClick, [&] { ++Clicks; });
    QObject::connect(&C, &TGraphicControl::OnMouseDown, [&](Qt::MouseButton, Qt::KeyboardModifiers Shift, int X, int Y) {
        Down = {X, Y};
        DownShift = Shift;
    });
    QObject::connect(&C, &TGraphicControl::OnMouseUp,
                     [&](Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) { Up = {X, Y}; });
    // Press at (5, 6) and release at (7, 8) both lie inside the 50 x 40 control, so they make one
    // click.
    S.Send(QEvent::MouseButtonPress, {5, 6});
    S.Send(QEvent::MouseButtonRelease, {7, 8});
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Down, QPoint(5, 6));
    EXPECT_EQ(Up, QPoint(7, 8));
    EXPECT_TRUE(DownShift & Qt::ShiftModifier);
    S.Send(QEvent::MouseButtonPress, {5, 6});
    // x = 500 is outside the control's width of 50, so no click follows.
    S.Send(QEvent::MouseButtonRelease, {500, 8});
    EXPECT_EQ(Clicks, 1) << "released outside: no click";
}

TEST(Controls, AFailingPaintIsReportedAndTheNextPaintWorks)
{
    TStage S;
    TProbe& C = *S.Control;
    C.Fail = true;
    // The failure is reported on standard error, so that stream is captured.
    testing::internal::CaptureStderr();
    C.Repaint();
    const std::string Err = testing::internal::GetCapturedStderr();
    EXPECT_NE(Err.find("no room for the scratch bitmap"), std::string::npos) << Err;
    EXPECT_EQ(C.Canvas(), nullptr);
    C.Fail = false;
    C.Paints = 0;
    // After the failure the control is not left broken: the next Repaint paints once.
    C.Repaint();
    EXPECT_EQ(C.Paints, 1);
}
