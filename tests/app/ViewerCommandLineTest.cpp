// The window program's command line: what its arguments open, and browsing
// among the files it was given.
#include "AppTestFiles.h"

#include "app/CommandLine.h"
#include "app/Unit1.h"

#include <QDir>
#include <QFileInfo>

using namespace pictora::app;

namespace {

class ViewerCommandLine : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Make(const QString& Name)
    {
        QImage Image(24, 16, QImage::Format_RGB32);
        Image.fill(Qt::darkCyan);
        QDir().mkpath(QFileInfo(Dir.filePath(Name)).absolutePath());
        EXPECT_TRUE(Image.save(Dir.filePath(Name), "BMP"));
        return QFileInfo(Dir.filePath(Name)).absoluteFilePath();
    }
};

TEST_F(ViewerCommandLine, NamesBecomePicturesAndFailuresTheirReasons)
{
    const QString A = Make("b/a 10.bmp"), B = Make("b/a 9.bmp"), C = Make("c.bmp");
    QDir().mkpath(Dir.filePath("empty"));
    const struct {
        QStringList Args;
        QStringList Pictures;
        const char* Problem;  // in the one problem, or nullptr for none
    } Cases[] = {
        {{C}, {C}, nullptr},
        {{Dir.filePath("b")}, {B, A}, nullptr},  // a folder: its pictures in browsing order
        {{C, Dir.filePath("b")}, {C, B, A}, nullptr},
        {{Dir.filePath("gone.jpg"), C}, {C}, "gone.jpg: No such file or directory"},
        {{Dir.filePath("empty")}, {}, "empty: no pictures in this folder"},
        {{"--", "-odd.bmp"}, {}, "-odd.bmp: No such file or directory"},
        {{}, {}, nullptr},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Args.join(u' ').toStdString());
        const TViewerCommandLine Line = ParseViewerCommandLine(Case.Args);
        EXPECT_TRUE(Line.UsageError.isEmpty());
        EXPECT_EQ(Line.Pictures, Case.Pictures);
        EXPECT_EQ(Line.Problems.size(), Case.Problem ? 1 : 0);
        if (Case.Problem)
            EXPECT_TRUE(Line.Problems.value(0).endsWith(QLatin1String(Case.Problem))) << Line.Problems.value(0).toStdString();
    }
    EXPECT_EQ(ParseViewerCommandLine({"--bogus", C}).UsageError, "unknown option '--bogus'");
    EXPECT_TRUE(ParseViewerCommandLine({C, "--version"}).ShowVersion);
    EXPECT_TRUE(ParseViewerInfoOptions({"-h"}).ShowHelp);
    EXPECT_FALSE(ParseViewerInfoOptions({"--", "--help"}).ShowHelp);
}

TEST_F(ViewerCommandLine, SeveralFilesAreBrowsedInTheOrderGiven)
{
    // Three pictures from two folders; the folder of the first holds another
    // picture that browsing among the given files must skip.
    const QString First = Make("x/3.bmp"), Second = Make("y/1.bmp"), Third = Make("x/1.bmp");
    Make("x/2.bmp");
    TForm1 Form;
    Form.BrowseAmong({First, Second, Third});
    Form.LoadPicture(First);
    for (const QString& Expected : {Second, Third, Third}) {
        Form.Nextpicture1->trigger();
        EXPECT_EQ(Form.FileName(), Expected);
    }
    Form.Previouspicture1->trigger();
    EXPECT_EQ(Form.FileName(), Second);
    // Away from the list, the folder again.
    Form.BrowseAmong({});
    Form.LoadPicture(Third);
    Form.Nextpicture1->trigger();
    EXPECT_EQ(QFileInfo(Form.FileName()).fileName(), "2.bmp");
}

}  // namespace
