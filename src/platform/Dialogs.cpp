/*
 * Each message box goes to a replaceable hook when one is set. Without one, it prints to standard
 * error when nobody can see windows, or else shows a modal QMessageBox and maps the pressed button
 * to a result code.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace pictora {

namespace {
TMessageDlgHook& Hook()
{
    // A single process-wide hook, empty until SetMessageDlgHook stores one.
    static TMessageDlgHook Instance;
    return Instance;
}

QString Caption(TMsgDlgType Type)
{
    switch (Type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    // mtCustom and any other type take the application's display name as the title.
    default: return QApplication::applicationDisplayName();
    }
}
}  // namespace

bool InteractiveGui()
{
    // A QCoreApplication without widgets counts as no GUI, just like no application at all.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString Platform = QGuiApplication::platformName();
    return Platform != u"offscreen" && Platform != u"minimal";
}

TMessageDlgHook SetMessageDlgHook(TMessageDlgHook NewHook)
{
    // The old hook is moved out before the new one is stored, so the caller gets it back intact.
    TMessageDlgHook Old = std::move(Hook());
    Hook() = std::move(NewHook);
    return Old;
}

int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx)
{
    if (Hook())
        return Hook()(Msg, DlgType, Buttons, HelpCtx);
    // With nobody to answer, the text goes to standard error and the call reports OK at once.
    if (!InteractiveGui()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(Caption(DlgType)), qPrintable(Msg));
        return mrOk;
    }
    QMessageBox Box(DlgType == mtWarning ? QMessageBox::Warning
                    : DlgType == mtError ? QMessageBox::Critical
                    : DlgType == mtConfirmation ? QMessageBox::Question
                                                : QMessageBox::Information,
                    Caption(DlgType), Msg, QMessageBox::NoButton, QApplication::activeWindow());
    if (Buttons & mbYes)
        Box.addButton(QMessageBox::Yes);
    if (Buttons & mbNo)
        Box.addButton(QMessageBox::No);
    // A request with no buttons still gets OK, so the box can always be closed.
    if (Buttons & mbOK || Buttons == 0)
        Box.addButton(QMessageBox::Ok);
    if (Buttons & mbCancel)
        Box.addButton(QMessageBox::Cancel);
    // Cancel gives mrCancel, and Yes and No give 6 and 7. Anything else, OK included, gives mrOk.
    switch (Box.exec()) {
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Yes: return 6;
    case QMessageBox::No: return 7;
    default: return mrOk;
    }
}

}  // namespace pictora
