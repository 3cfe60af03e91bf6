// The modal message box. Replaceable, so that tests can read what it says;
// without a GUI (no application, or the offscreen and minimal platforms) it
// writes its text to standard error instead of waiting for a person.
#pragma once

#include <QString>
#include <functional>

namespace pictora {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYes = 0x1;
constexpr TMsgDlgButtons mbNo = 0x2;
constexpr TMsgDlgButtons mbOK = 0x4;
constexpr TMsgDlgButtons mbCancel = 0x8;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// Shows Msg in a modal box titled by its type ("Warning") with the given
// buttons; returns the button pressed (mrOk).
int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);

using TMessageDlgHook = std::function<int(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx)>;
// Replaces what MessageDlg does; an empty hook restores the default. Returns
// the previous hook.
TMessageDlgHook SetMessageDlgHook(TMessageDlgHook Hook);

// True when a person can see windows: a QApplication runs on a real display.
bool InteractiveGui();

}  // namespace pictora
