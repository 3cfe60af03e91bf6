// TGraphicControl: a windowless-style control drawn through a TCanvas in
// Paint, realised as a QWidget.
#pragma once

#include "platform/Graphics.h"
#include "platform/Types.h"

#include <QWidget>
#include <cstdint>
#include <memory>

namespace pictora {

// Control style flags.
constexpr uint32_t csOpaque = 0x1;  // the control covers its area: no background erase under it
// Component state flags.
constexpr uint32_t csDesigning = 0x1;

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;

class PICTORA_EXPORT TGraphicControl : public QWidget, public TObject {
    Q_OBJECT
public:
    enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
    Q_ENUM(TAlign)
    enum TDragMode { dmManual, dmAutomatic };
    Q_ENUM(TDragMode)

    explicit TGraphicControl(QWidget* Owner);
    ~TGraphicControl() override;

    // The canvas on the control's surface; valid during Paint only.
    TCanvas* Canvas() { return FCanvas; }

    // Bounds in pixels, relative to the parent (16-bit values).
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetLeft(int Value) { SetBounds(Value, Top(), Width(), Height()); }
    void SetTop(int Value) { SetBounds(Left(), Value, Width(), Height()); }
    void SetWidth(int Value) { SetBounds(Left(), Top(), Value, Height()); }
    void SetHeight(int Value) { SetBounds(Left(), Top(), Width(), Value); }
    // Does nothing when all four are unchanged; otherwise moves and resizes,
    // which repaints the old and the new area.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

    void Invalidate();  // a later repaint
    void Repaint();     // drawn before it returns (when visible)

    uint32_t ControlStyle() const { return FControlStyle; }
    void SetControlStyle(uint32_t Value);
    uint32_t ComponentState() const { return FComponentState; }
    void SetDesigning(bool Value);

    // The palette the control needs realised; nullptr for none. A true-colour
    // display never realises one.
    virtual HPALETTE GetPalette() { return nullptr; }

    // Plain stored properties of the platform's controls. Each setter emits
    // the property's ...Changed signal when the value changed.
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value) { Store(FAlign, Value, &TGraphicControl::AlignChanged); }
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor Value) { Store(FDragCursor, Value, &TGraphicControl::DragCursorChanged); }
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode Value) { Store(FDragMode, Value, &TGraphicControl::DragModeChanged); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool Value)
    {
        const bool Was = Enabled();
        setEnabled(Value);
        if (Enabled() != Was)
            emit EnabledChanged();
    }
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value) { Store(FParentShowHint, Value, &TGraphicControl::ParentShowHintChanged); }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { Store(FShowHint, Value, &TGraphicControl::ShowHintChanged); }
    bool Visible() const { return isVisibleTo(parentWidget()); }
    void SetVisible(bool Value)
    {
        const bool Was = Visible();
        setVisible(Value);
        if (Visible() != Was)
            emit VisibleChanged();
    }
    QWidget* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QWidget* Value) { Store(FPopupMenu, Value, &TGraphicControl::PopupMenuChanged); }

signals:
    // The NOTIFY signals of the properties above.
    void AlignChanged();
    void DragCursorChanged();
    void DragModeChanged();
    void EnabledChanged();
    void ParentShowHintChanged();
    void ShowHintChanged();
    void VisibleChanged();
    void PopupMenuChanged();

    void OnClick();
    void OnDblClick();
    void OnDragDrop();
    void OnDragOver();
    void OnEndDrag();
    void OnMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void OnMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void OnMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

protected:
    template <class T>
    void Store(T& Field, T Value, void (TGraphicControl::*Signal)())
    {
        if (Field == Value)
            return;
        Field = Value;
        emit(this->*Signal)();
    }

    // Draws the control on Canvas(). The default draws nothing. An exception
    // ends the paint and is reported on standard error; it never reaches Qt.
    virtual void Paint() {}

    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    TCanvas* FCanvas = nullptr;
    uint32_t FControlStyle = 0;
    uint32_t FComponentState = 0;
    TAlign FAlign = alNone;
    TCursor FDragCursor = crDrag;
    TDragMode FDragMode = dmManual;
    bool FParentShowHint = true;
    bool FShowHint = false;
    bool FPressed = false;
    QWidget* FPopupMenu = nullptr;
};

}  // namespace pictora
