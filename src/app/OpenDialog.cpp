/*
 * Turns TOpenDialog's properties into a running Qt file dialog and takes the user's choice back
 * into FileName. Execute either asks the installed hook or builds a dialog with CreateDialog, runs
 * it modally and keeps its first selected file. DialogNameFilters supplies the filter list
 * CreateDialog installs, and FilterIndex picks the entry shown first. FileName changes only when a
 * non-empty path comes back, so a cancel keeps the proposed name for the next run.
 */
#include "app/OpenDialog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>


QStringList DialogNameFilters(const QString& Filter)
{
    QStringList Result;
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    // Parts are walked two at a time, so a trailing description without patterns is dropped: "JPEG
    // files|*.JPG;*.JPEG|Any file|*.*" gives "JPEG files (*.JPG *.JPEG)" and "Any file (*)".
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        QStringList Patterns;
        for (QString Pattern : Parts[I + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            Pattern = Pattern.trimmed();
            if (Pattern == QLatin1String("*.*"))
                Pattern = QStringLiteral("*");
            if (!Pattern.isEmpty())
                Patterns << Pattern;
        }
        // A pair whose patterns are all blank still gets an entry, matching any file.
        if (Patterns.isEmpty())
            Patterns << QStringLiteral("*");
        Result << QStringLiteral("%1 (%2)").arg(Parts[I].trimmed(), Patterns.join(QLatin1Char(' ')));
    }
    return Result;
}

TOpenDialog::TOpenDialog(QWidget* Owner) : QObject(Owner), FOwner(Owner) {}

TOpenDialog::~TOpenDialog() = default;

std::unique_ptr<QFileDialog> TOpenDialog::CreateDialog() const
{
    auto Dialog = std::make_unique<QFileDialog>(FOwner, FTitle);
    Dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (FForSaving) {
        Dialog->setAcceptMode(QFileDialog::AcceptSave);
        Dialog->setFileMode(QFileDialog::AnyFile);
        Dialog->setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        Dialog->setAcceptMode(QFileDialog::AcceptOpen);
        Dialog->setFileMode(QFileDialog::ExistingFile);
    }
    const QStringList Filters = DialogNameFilters(FFilter);
    if (!Filters.isEmpty()) {
        Dialog->setNameFilters(Filters);
        // FilterIndex is 1-based; 0, a negative value or one past the list falls back to the first
        // entry.
        const int Index = FFilterIndex >= 1 && FFilterIndex <= Filters.size() ? FFilterIndex : 1;
        Dialog->selectNameFilter(Filters[Index - 1]);
    }
    // The widget dialog matches name filters without regard to letter case
    // unless told otherwise; keep it that way explicitly.
    Dialog->setFilter(Dialog->filter() & ~QDir::CaseSensitive);
    Dialog->setDefaultSuffix(FDefaultExt);
    if (!FInitialDir.isEmpty())
        Dialog->setDirectory(FInitialDir);
    if (!FFileName.isEmpty())
        Dialog->selectFile(FFileName);
    // The default size leaves the name column a few characters wide at the
    // window's small font.
    Dialog->resize(Dialog->sizeHint().expandedTo(QSize(760, 460)));
    // These views exist only because the non-native dialog is used; section 0 is the name column.
    for (QTreeView* Details : Dialog->findChildren<QTreeView*>()) {
        Details->header()->setMinimumSectionSize(60);
        Details->header()->resizeSection(0, 320);
    }
    return Dialog;
}

bool TOpenDialog::Execute()
{
    QString Chosen;
    if (FExecuteHook) {
        Chosen = FExecuteHook(*this);
    } else {
        const std::unique_ptr<QFileDialog> Dialog = CreateDialog();
        if (Dialog->exec() == QDialog::Accepted && !Dialog->selectedFiles().isEmpty())
            Chosen = Dialog->selectedFiles().constFirst();
    }
    // An empty result, from the hook or a cancelled dialog, leaves FFileName as it was.
    if (Chosen.isEmpty())
        return false;
    FFileName = Chosen;
    return true;
}

TOpenDialog::TExecuteHook TOpenDialog::SetExecuteHook(TExecuteHook Hook)
{
    // Handing back the old hook lets a caller put it back afterwards.
    TExecuteHook Previous = std::move(FExecuteHook);
    FExecuteHook = std::move(Hook);
    return Previous;
}
