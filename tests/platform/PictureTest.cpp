// TPicture: the bitmap view, sizes without a graphic, loading by extension,
// and which changes it reports.
#include "platform/DIB.h"
#include "platform/Graphics.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace pictora;

namespace {

QString TempPath(const QString& Name) { return QDir(QString::fromStdString(testing::TempDir())).filePath(Name); }

// A 24-bit BMP file of Width x Height pixels written by the library itself.
void WriteBmp(const QString& Name, int Width, int Height)
{
    TBitmap B;
    B.SetWidth(Width);
    B.SetHeight(Height);
    B.SaveToFile(Name);
}

}  // namespace

TEST(Picture, ExtractFileExtTakesTheLastDotOfTheName)
{
    const std::pair<const char*, const char*> Cases[] = {
        {"photo.JPG", ".JPG"},      {"a.tar.gz", ".gz"},         {"noext", ""},
        {"dir.d/noext", ""},        {"dir.d\\noext", ""},        {"c:noext", ""},
        {"dir/name.bmp", ".bmp"},   {"c:\\a.b\\x.Bmp", ".Bmp"}, {"trailing.", "."},
        {".hidden", ".hidden"},     {"", ""},
    };
    for (auto [Name, Ext] : Cases)
        EXPECT_EQ(ExtractFileExt(QString::fromLatin1(Name)), QString::fromLatin1(Ext)) << Name;
}

TEST(Picture, SizeIsZeroWithoutAGraphic)
{
    TPicture P;
    EXPECT_EQ(P.Graphic(), nullptr);
    EXPECT_EQ(P.Width(), 0);
    EXPECT_EQ(P.Height(), 0);
}

// The bitmap view keeps a bitmap (or derived class) and replaces a missing
// graphic or one of another class by a new empty bitmap.
TEST(Picture, BitmapViewReplacesOnlyWhatIsNoBitmap)
{
    TPicture P;
    int Changes = 0;
    P.SetOnChange([&](TObject*) { ++Changes; });

    TBitmap* B = P.Bitmap();
    ASSERT_NE(B, nullptr);
    EXPECT_TRUE(B->Empty());
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(P.Bitmap(), B);  // kept, no change reported
    EXPECT_EQ(Changes, 1);

    TQtImageBitmap Png("png");
    Png.SetWidth(2);
    Png.SetHeight(3);
    P.Assign(&Png);
    EXPECT_NE(dynamic_cast<TQtImageBitmap*>(P.Bitmap()), nullptr) << "derived bitmaps are bitmaps";
    EXPECT_EQ(P.Width(), 2);

    QImage IconImage(8, 8, QImage::Format_ARGB32);
    IconImage.fill(Qt::red);
    const QString IconName = TempPath(QStringLiteral("picture_view.ico"));
    ASSERT_TRUE(IconImage.save(IconName, "ico"));
    P.LoadFromFile(IconName);
    ASSERT_NE(dynamic_cast<TIcon*>(P.Graphic()), nullptr);
    EXPECT_EQ(P.Width(), 8);
    Changes = 0;
    TBitmap* Fresh = P.Bitmap();
    EXPECT_EQ(typeid(*Fresh), typeid(TBitmap));
    EXPECT_TRUE(Fresh->Empty());
    EXPECT_EQ(P.Width(), 0);
    EXPECT_EQ(Changes, 1);
    QFile::remove(IconName);
}

TEST(Picture, AssignmentCopiesAndTheCallerKeepsItsObject)
{
    TBitmap Source;
    Source.SetWidth(4);
    Source.SetHeight(2);
    TPicture P;
    P.Assign(&Source);
    ASSERT_NE(P.Graphic(), &Source);
    Source.Canvas()->Brush()->SetColor(clRed);
    Source.Canvas()->FillRect(Rect(0, 0, 4, 2));
    EXPECT_EQ(P.Bitmap()->Image().pixel(0, 0), qRgb(255, 255, 255));

    TPicture Q;
    Q.Assign(&P);
    EXPECT_EQ(Q.Width(), 4);
    EXPECT_NE(Q.Graphic(), P.Graphic());
    Q.Assign(static_cast<const TPicture*>(nullptr));
    EXPECT_EQ(Q.Graphic(), nullptr);
    EXPECT_EQ(P.Width(), 4);
}

// The class registered for the extension, whatever its case; an unknown
// extension names itself in the message and leaves the picture alone.
TEST(Picture, LoadFromFileByExtensionCaseInsensitive)
{
    for (const char* Name : {"by_ext.bmp", "by_ext.BMP", "by_ext.bMp"}) {
        SCOPED_TRACE(Name);
        const QString File = TempPath(QString::fromLatin1(Name));
        WriteBmp(File, 6, 4);
        TPicture P;
        P.LoadFromFile(File);
        ASSERT_NE(P.Graphic(), nullptr);
        EXPECT_EQ(typeid(*P.Graphic()), typeid(TBitmap));
        EXPECT_EQ(P.Width(), 6);
        EXPECT_EQ(P.Height(), 4);
        QFile::remove(File);
    }

    const QString Png = TempPath(QStringLiteral("by_ext.PNG"));
    QImage Image(3, 5, QImage::Format_RGB32);
    Image.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(Image.save(Png, "png"));
    TPicture P;
    P.LoadFromFile(Png);
    ASSERT_NE(dynamic_cast<TQtImageBitmap*>(P.Graphic()), nullptr);
    EXPECT_EQ(P.Bitmap()->Image().pixel(2, 4), qRgb(1, 2, 3));
    QFile::remove(Png);

    const TGraphic* Before = P.Graphic();
    const std::pair<const char*, const char*> Unknown[] = {
        {"picture.xyz", "Unknown picture file extension (.xyz)"},
        {"picture.Tmp", "Unknown picture file extension (.Tmp)"},
        // No extension: the format's "%s" is empty.
        {"folder.bmp/picture", "Unknown picture file extension (.)"},
        {"noextension", "Unknown picture file extension (.)"},
    };
    for (auto [Name, Message] : Unknown) {
        SCOPED_TRACE(Name);
        try {
            P.LoadFromFile(TempPath(QString::fromLatin1(Name)));
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidGraphic& E) {
            EXPECT_EQ(E.Message().toStdString(), Message);
        }
        EXPECT_EQ(P.Graphic(), Before);
    }
    // A registered extension of a file that does not exist: the open error.
    EXPECT_THROW(P.LoadFromFile(TempPath(QStringLiteral("missing_file.bmp"))), EFOpenError);
    EXPECT_EQ(P.Graphic(), Before);
}

// OnChange follows every change of the graphic: size, assignment, loading and
// drawing on its canvas; the raw row transfer SetDIBits reports none.
TEST(Picture, OnChangeReportsSizeAssignLoadAndDrawingButNotSetDIBits)
{
    TPicture P;
    int Changes = 0;
    P.SetOnChange([&](TObject* Sender) {
        EXPECT_EQ(Sender, &P);
        ++Changes;
    });
    auto Count = [&](const std::function<void()>& Action) {
        Changes = 0;
        Action();
        return Changes;
    };
    TBitmap* B = P.Bitmap();
    EXPECT_EQ(Count([&] { B->SetWidth(5); }), 1);
    EXPECT_EQ(Count([&] { B->SetHeight(5); }), 1);
    EXPECT_EQ(Count([&] { B->SetHeight(5); }), 0) << "same size";
    EXPECT_EQ(Count([&] { B->Canvas()->FillRect(Rect(0, 0, 2, 2)); }), 1);
    EXPECT_EQ(Count([&] { B->Canvas()->MoveTo(0, 0); }), 0);
    EXPECT_EQ(Count([&] { B->Canvas()->LineTo(4, 4); }), 1);

    BITMAPINFO Info{};
    Info.bmiHeader = {40, 5, 5, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> Rows(16 * 5, 0x11);
    EXPECT_EQ(Count([&] { EXPECT_EQ(SetDIBits(B->Handle(), 0, 5, Rows.data(), &Info, DIB_RGB_COLORS), 5); }), 0);
    EXPECT_EQ(B->Image().pixel(3, 3), qRgb(0x11, 0x11, 0x11));

    TBitmap Other;
    Other.SetWidth(2);
    Other.SetHeight(2);
    EXPECT_EQ(Count([&] { P.Assign(&Other); }), 1);
    const QString File = TempPath(QStringLiteral("onchange.bmp"));
    WriteBmp(File, 3, 3);
    EXPECT_EQ(Count([&] { P.LoadFromFile(File); }), 1);
    QFile::remove(File);
    EXPECT_EQ(Count([&] { P.Assign(static_cast<const TGraphic*>(nullptr)); }), 1);
}
