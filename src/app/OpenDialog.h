// TOpenDialog: the file dialog of the demonstration window (loading, or with
// ForSaving, saving), configured by properties and run by Execute. The dialog itself can be replaced (tests
// choose a file or cancel without a person).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>


class QFileDialog;
class QWidget;

// Turns a filter of "Description|patterns" pairs ("JPEG files|*.JPG|Any
// file|*.*") into Qt's name filters ("JPEG files (*.JPG)", "Any file (*)").
// Patterns separated by ";" become one space-separated list; "*.*" becomes
// "*", so that names without a dot count as any file.
QStringList DialogNameFilters(const QString& Filter);

class TOpenDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenDialog(QWidget* Owner);
    ~TOpenDialog() override;

    // Description|pattern pairs, separated by "|".
    const QString& Filter() const { return FFilter; }
    void SetFilter(const QString& Value) { FFilter = Value; }
    // 1-based index of the entry selected when the dialog opens.
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int Value) { FFilterIndex = Value; }
    // Added (without the dot) to a typed name that has no extension.
    const QString& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& Value) { FDefaultExt = Value; }
    // The folder the dialog starts in; empty for the platform's default.
    const QString& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString& Value) { FInitialDir = Value; }
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }
    // A dialog for choosing where to save: any name may be given, and the
    // caller asks before replacing a file. False (the default): existing
    // files only.
    bool ForSaving() const { return FForSaving; }
    void SetForSaving(bool Value) { FForSaving = Value; }
    // The full path chosen by the last successful Execute; set beforehand, the
    // name the dialog proposes.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& Value) { FFileName = Value; }

    // Runs the dialog modally. True with FileName set when the user chose a
    // file; false, with FileName unchanged, when cancelled.
    bool Execute();

    // The dialog Execute runs, configured from the properties: Qt's own
    // (not the desktop's) file dialog, so that the name filters match every
    // letter case on case-sensitive file systems. Large enough, with the name
    // column widened, that names, sizes and dates read in full.
    std::unique_ptr<QFileDialog> CreateDialog() const;

    // Replaces the modal dialog: the hook returns the chosen path, or an empty
    // string for a cancel. An empty hook restores the real dialog. Returns the
    // previous hook.
    using TExecuteHook = std::function<QString(const TOpenDialog& Dialog)>;
    TExecuteHook SetExecuteHook(TExecuteHook Hook);

private:
    QWidget* FOwner;
    QString FFilter;
    int FFilterIndex = 1;
    QString FDefaultExt;
    QString FInitialDir;
    QString FTitle;
    QString FFileName;
    bool FForSaving = false;
    TExecuteHook FExecuteHook;
};
