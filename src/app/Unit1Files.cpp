// TForm1's browsing through a folder (skipping what cannot be read, stopping
// at the ends), the question about unsaved edits, and the recent pictures.
#include "app/FolderBrowsing.h"
#include "app/Real48.h"
#include "app/Unit1.h"
#include "jpeg/JPEGFit.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

using namespace pictora;

namespace {

// The last line of the status warnings when browsing finds nothing more to show. When no start
// index exists (index -1), the loop in BrowseFrom never runs and the notice stands alone.
const QString LastNotice = QStringLiteral("last picture in the folder");
const QString FirstNotice = QStringLiteral("first picture in the folder");
const QString NoneNotice = QStringLiteral("no picture in the folder can be read");

}  // namespace

// The question about unsaved edits is asked once, before any file is tried. Names are then tried
// from Index in steps of Step until one loads. An Index outside Names, such as -1, shows only
// AtEnd.
void TForm1::BrowseFrom(const QString& Folder, const QStringList& Names, qsizetype Index, int Step,
                        const QString& AtEnd)
{
    if (!ConfirmDroppingEdits())
        return;
    QStringList Skipped;
    for (; Index >= 0 && Index < Names.size(); Index += Step) {
        // LoadQuietly returns null on success, and no error box appears for files that fail.
        const std::exception_ptr Failure = LoadQuietly(QDir(Folder).filePath(Names[Index]));
        if (!Failure) {
            // The skipped files are listed ahead of the warnings of the load that succeeded, which
            // that load has just set.
            if (!Skipped.isEmpty())
                ShowWarnings(Skipped + FWarnings);
            return;
        }
        // For example, "skipped a.jpg: " followed by the failure's message.
        Skipped << QStringLiteral("skipped %1: %2").arg(Names[Index], ExceptionMessage(Failure));
    }
    // Every remaining name failed, so the skips are shown with the end notice last.
    ShowWarnings(Skipped << AtEnd);
}

void TForm1::BrowseFolder(int Step)
{
    // The start-up picture has no file name, so there is no folder to browse.
    if (FFileName.isEmpty() || Step == 0)
        return;
    // Among the files the command line named, while the picture is one of them.
    if (const qsizetype Place = FBrowseList.indexOf(FFileName); Place >= 0) {
        // QStringList::value gives an empty string past either end of the list. At the first or
        // last listed file, nothing loads and no notice is shown.
        if (const QString Next = FBrowseList.value(Place + Step); !Next.isEmpty())
            LoadPicture(Next);
        return;
    }
    const QFileInfo Info(FFileName);
    const QStringList Names = PictureFilesInOrder(Info.absolutePath());
    const QString Next = NeighbourPicture(FFileName, Step);
    const qsizetype Index = Next.isEmpty() ? -1 : Names.indexOf(QFileInfo(Next).fileName());
    // Only the sign of Step is kept, so unreadable files are skipped one at a time in that
    // direction.
    BrowseFrom(Info.absolutePath(), Names, Index, Step > 0 ? 1 : -1, Step > 0 ? LastNotice : FirstNotice);
}

void TForm1::BrowseToEnd(bool Last)
{
    if (FFileName.isEmpty())
        return;
    const QString Folder = QFileInfo(FFileName).absolutePath();
    const QStringList Names = PictureFilesInOrder(Folder);
    // In an empty folder the start index is -1 for Last and 0 for First. Both are outside the
    // list, so only NoneNotice is shown.
    BrowseFrom(Folder, Names, Last ? Names.size() - 1 : 0, Last ? -1 : 1, NoneNotice);
}

void TForm1::OpenFolder(const QString& Folder)
{
    BrowseFrom(Folder, PictureFilesInOrder(Folder), 0, 1, NoneNotice);
}

// A picture with no effects and all sliders at 0 never counts as edited. Otherwise it counts as
// edited unless a save recorded exactly these effects and these three amounts.
bool TForm1::HasUnsavedEdits() const
{
    const TAdjustment Amounts = SliderAmounts();
    if (FEffects.Applied().empty() && Amounts.IsNone())
        return false;
    return !(FSavedValid && FSavedEffects == FEffects.Applied() && FSavedAmounts.Saturation == Amounts.Saturation &&
             FSavedAmounts.Contrast == Amounts.Contrast && FSavedAmounts.Brightness == Amounts.Brightness);
}

bool TForm1::ConfirmDroppingEdits()
{
    // With no AskToSave function set, edits are dropped without asking.
    if (!HasUnsavedEdits() || !AskToSave)
        return true;
    const QString Name = FFileName.isEmpty() ? QStringLiteral("the picture") : QFileInfo(FFileName).fileName();
    switch (AskToSave(QStringLiteral("Save changes to %1?").arg(Name))) {
    case TSaveAnswer::Save: return SaveThroughDialog();
    case TSaveAnswer::Discard: return true;
    // Cancel, or any other answer, tells the caller to stop.
    default: return false;
    }
}

void TForm1::RememberPicture(const QString& FileName)
{
    const QFileInfo Info(FileName);
    const QStringList Names = PictureFilesInOrder(Info.absolutePath());
    // indexOf gives -1 for a file not among the folder's pictures, so the position is 0 and the
    // count is set to 0 as well.
    FPosition = int(Names.indexOf(Info.fileName()) + 1);
    FCount = FPosition > 0 ? int(Names.size()) : 0;
    FSettings.Recent = WithRecent(FSettings.Recent, FileName);
    FSettings.LastFolder = Info.absolutePath();
    // Written once browsing pauses: the settings file is synced to disk on
    // every write, which took longer than showing a picture decoded ahead.
    FSettingsWrite.start();
    RebuildRecentMenu();
}

void TForm1::RebuildRecentMenu()
{
    FRecentMenu->clear();
    int Number = 0;
    for (const QString& Path : FSettings.Recent) {
        QAction* Item = FRecentMenu->addAction(
            QStringLiteral("&%1 %2").arg(++Number % 10).arg(QFileInfo(Path).fileName()));
        Item->setToolTip(Path);
        Item->setStatusTip(Path);
        // Path is captured by value, so each item keeps its own file even after the list is
        // rebuilt.
        connect(Item, &QAction::triggered, this, [this, Path] { LoadPicture(Path); });
    }
    FRecentMenu->setEnabled(!FSettings.Recent.isEmpty());
}

void TForm1::ShowQuickPreview(const QString& FileName)
{
    // The preview uses temp's orientation and colour settings, so it is turned and coloured like
    // the full load.
    TPictora Quick(nullptr);
    Quick.SetAutoOrient(temp->AutoOrient());
    Quick.SetColorManagement(temp->ColorManagement());
    Quick.SetScaleRatio(Interval100(ScaleRatioForDenominator(8)));
    try {
        Quick.LoadJPEGFile(FileName);
    } catch (...) {
        return;  // the full load reports what is wrong
    }
    const QImage& Small = Quick.Picture()->Bitmap()->Image();
    if (Small.isNull())
        return;
    // Eight times the 1/8 decode approximates the full size that is fitted into original.
    const TFittedSize Fit = FitPictureSize(original->Width(), original->Height(), Small.width() * 8, Small.height() * 8);
    const QSize Size(Fit.Width, Fit.Height);
    // For example, with a small width of 500, a fit of 1100 is skipped, a fit of 900 is enlarged,
    // and a fit of 400 is reduced through a pyramid.
    if (Size.width() > 2 * Small.width())
        return;  // too coarse: the full picture comes soon enough
    TBitmap Shown;
    if (Size.width() <= Small.width()) {
        TPyramid Levels;
        Levels.Build(Small);
        Shown.FromQImage(Levels.Render(Small, QRectF(0, 0, Small.width(), Small.height()), Size));
    } else {
        // A little short of the fitted size: smoothly enlarged for the moment
        // the full decode takes.
        Shown.FromQImage(Small.scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    for (TPictora* Control : {img, original})
        Control->SetOverSize(true);
    img->Picture()->SetBitmap(&Shown);
    // The sliders' amounts are applied, but the effects are not.
    if (const TAdjustment A = SliderAmounts(); !A.IsNone())
        img->AdjustColors(A.Saturation, A.Contrast, A.Brightness);
    // repaint draws immediately, rather than waiting for a later pass of the event loop.
    img->repaint();
}
