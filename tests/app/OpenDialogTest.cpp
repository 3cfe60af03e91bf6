// The open-file dialog of the Load picture command: its filter entries, its
// settings, and that its patterns match names in any letter case.
#include "app/OpenDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>


namespace {

// Each pair is a name and its patterns, split by '|', with the patterns of one entry joined by
// ';'. The patterns are upper case; the last test shows they still match lower-case names.
const QString DemoFilter = QStringLiteral("JPEG files|*.JPG|BMP files|*.BMP|Graphic files|*.JPG;*.BMP|Any file|*.*");

// Each name|patterns pair becomes "name (patterns)". A ';' and the spaces around it become one
// space, and both "*.*" and an empty pattern become "*". An empty filter gives no entries.
TEST(OpenDialog, FilterBecomesFourNameFilters)
{
    const struct {
        QString Filter;
        QStringList Expected;
    } Cases[] = {
        {DemoFilter,
         {"JPEG files (*.JPG)", "BMP files (*.BMP)", "Graphic files (*.JPG *.BMP)", "Any file (*)"}},
        {"Pictures|*.png ; *.gif", {"Pictures (*.png *.gif)"}},
        {"Odd|", {"Odd (*)"}},
        {"", {}},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(DialogNameFilters(C.Filter), C.Expected) << C.Filter.toStdString();
}

TEST(OpenDialog, DialogIsConfiguredFromTheProperties)
{
    QTemporaryDir Dir;
    TOpenDialog Dialog(nullptr);
    Dialog.SetFilter(DemoFilter);
    Dialog.SetDefaultExt("jpg");
    Dialog.SetInitialDir(Dir.path());
    const std::unique_ptr<QFileDialog> D = Dialog.CreateDialog();
    EXPECT_EQ(D->nameFilters().size(), 4);
    EXPECT_EQ(D->selectedNameFilter(), "JPEG files (*.JPG)");
    EXPECT_EQ(D->defaultSuffix(), "jpg");
    EXPECT_EQ(D->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(D->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(D->testOption(QFileDialog::DontUseNativeDialog));
    // Matching ignores letter case, which is why "*.JPG" lists "photo.jpg" in the last test.
    EXPECT_FALSE(D->filter().testFlag(QDir::CaseSensitive));
    EXPECT_EQ(QDir(D->directory()).canonicalPath(), QDir(Dir.path()).canonicalPath());

    // The index counts from 1: 3 selects the third entry, not the fourth.
    Dialog.SetFilterIndex(3);
    EXPECT_EQ(Dialog.CreateDialog()->selectedNameFilter(), "Graphic files (*.JPG *.BMP)");
}

TEST(OpenDialog, ExecuteReportsTheChoiceOrACancel)
{
    TOpenDialog Dialog(nullptr);
    // The hook supplies the name the run would return. A non-empty name makes Execute true and
    // becomes FileName.
    Dialog.SetExecuteHook([](const TOpenDialog&) { return QStringLiteral("/pictures/a.jpg"); });
    EXPECT_TRUE(Dialog.Execute());
    EXPECT_EQ(Dialog.FileName(), "/pictures/a.jpg");
    // An empty name counts as a cancel.
    Dialog.SetExecuteHook([](const TOpenDialog&) { return QString(); });
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_EQ(Dialog.FileName(), "/pictures/a.jpg");  // unchanged by the cancel
}

// The names the real dialog lists under each filter entry.
TEST(OpenDialog, PatternsMatchEveryLetterCase)
{
    QTemporaryDir Dir;
    for (const char* Name : {"photo.jpg", "Photo2.Jpg", "P3.JPG", "x.bmp", "y.BMP", "noext", "z.png", "w.jpeg"}) {
        QFile F(Dir.filePath(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    TOpenDialog Dialog(nullptr);
    Dialog.SetFilter(DemoFilter);
    Dialog.SetInitialDir(Dir.path());
    const std::unique_ptr<QFileDialog> D = Dialog.CreateDialog();
    // The dialog is not native, so its list is a QFileSystemModel child that can be found.
    auto* Model = D->findChild<QFileSystemModel*>();
    ASSERT_NE(Model, nullptr);

    QEventLoop Loop;
    QObject::connect(Model, &QFileSystemModel::directoryLoaded, &Loop, &QEventLoop::quit);
    // The timer caps the wait at 5 s in case directoryLoaded never arrives. The rows are then
    // checked all the same.
    QTimer::singleShot(5000, &Loop, &QEventLoop::quit);
    D->show();
    Loop.exec();

    auto Listed = [&](int Entry) {
        D->selectNameFilter(D->nameFilters().at(Entry));
        // The model applies a new filter on its next pass of the event loop.
        QCoreApplication::processEvents();
        QSet<QString> Names;
        // The path is resolved first, as in the directory comparison of the earlier test.
        const QModelIndex Root = Model->index(QDir(Dir.path()).canonicalPath());
        for (int Row = 0; Row < Model->rowCount(Root); ++Row)
            Names << Model->fileName(Model->index(Row, 0, Root));
        return Names;
    };
    using S = QSet<QString>;
    EXPECT_EQ(Listed(0), (S{"photo.jpg", "Photo2.Jpg", "P3.JPG"}));
    EXPECT_EQ(Listed(1), (S{"x.bmp", "y.BMP"}));
    EXPECT_EQ(Listed(2), (S{"photo.jpg", "Photo2.Jpg", "P3.JPG", "x.bmp", "y.BMP"}));
    // "Any file" became "*", so it lists names with no extension and with other extensions.
    EXPECT_EQ(Listed(3), (S{"photo.jpg", "Photo2.Jpg", "P3.JPG", "x.bmp", "y.BMP", "noext", "z.png", "w.jpeg"}));
    D->hide();
}

}  // namespace
