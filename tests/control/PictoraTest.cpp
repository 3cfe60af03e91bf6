// The control itself: defaults, setters that react and those that only
// store, auto-size with border, the opaque flag, the palette answer, picture
// ownership and the properties a form description sets by name.
#include "ControlTestUtil.h"

#include <QBuffer>
#include <QImageWriter>
#include <QMetaProperty>
#include <gtest/gtest.h>

using namespace pictora;

using namespace controltest;

namespace {

// Paints caused by Change, once the pending ones are done.
int PaintsCausedBy(TStage<TCountingPictora>& Stage, const std::function<void()>& Change)
{
    // The first Flush delivers repaints already queued, so only those posted by Change are
    // counted. The second Flush makes sure the repaints Change queued have run before Paints is
    // read.
    Stage.Flush();
    Stage.Control->Paints = 0;
    Change();
    Stage.Flush();
    return Stage.Control->Paints;
}

// A bitmap class that counts its live instances, to see who frees what.
class TCountedBitmap : public TBitmap {
public:
    // One counter shared by every TCountedBitmap. Tests read it against the value it had on entry.
    static inline int Live = 0;
    TCountedBitmap() { ++Live; }
    ~TCountedBitmap() override { --Live; }
    // Returns a TCountedBitmap, so any copy made through Clone is counted as well. The ownership
    // test depends on this to see the control's copy.
    std::unique_ptr<TGraphic> Clone() const override
    {
        auto Copy = std::make_unique<TCountedBitmap>();
        Copy->Assign(this);
        return Copy;
    }
};

// The stream is rewound after the write so that a reader starts at the first encoded byte instead
// of at the end.
std::unique_ptr<TMemoryStream> StreamOf(const QByteArray& Bytes)
{
    auto Stream = std::make_unique<TMemoryStream>();
    Stream->WriteBuffer(Bytes.constData(), int32_t(Bytes.size()));
    Stream->SetPosition(0);
    return Stream;
}

// A failed write is a non-fatal expectation that reports the writer's error. The bytes are still
// returned, possibly empty, and the caller's own checks then fail.
QByteArray Encode(const QImage& Image, const char* Format)
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, Format);
    EXPECT_TRUE(Writer.write(Image)) << Writer.errorString().toStdString();
    return Bytes;
}

// Encodes a solid opaque image as an icon and loads it back through LoadFromStream, so the icon
// comes from real icon data.
std::unique_ptr<TIcon> MakeIcon(int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_ARGB32);
    Image.fill(qRgba(10, 120, 200, 255));
    auto Icon = std::make_unique<TIcon>();
    Icon->LoadFromStream(*StreamOf(Encode(Image, "ico")));
    return Icon;
}

}  // namespace

TEST(Pictora, NewControlHasTheDefaults)
{
    QWidget Parent;
    TPictora Control(&Parent);
    EXPECT_EQ(Control.Width(), 105);
    EXPECT_EQ(Control.Height(), 105);
    EXPECT_EQ(Control.ScaleStyle(), ssNormal);
    EXPECT_EQ(Control.Quality(), 80);
    EXPECT_EQ(Control.ScaleRatio(), 100);
    EXPECT_TRUE(Control.Optimize());
    EXPECT_EQ(Control.Smoothing(), 0);
    // Every one of these flags starts false on a new control.
    for (bool Value : {Control.AutoSize(), Control.BlockSmoothing(), Control.Border(), Control.Center(),
                       Control.ForceGray(), Control.ForceOpaque(), Control.OverSize(), Control.ShowProgress(),
                       Control.Transparent()})
        EXPECT_FALSE(Value);
    // The picture object exists even on a fresh control. It holds no graphic and reports a size of
    // 0 by 0.
    ASSERT_NE(Control.Picture(), nullptr);
    EXPECT_EQ(Control.Picture()->Graphic(), nullptr);
    EXPECT_EQ(Control.Picture()->Width(), 0);
    EXPECT_EQ(Control.Picture()->Height(), 0);
    // Matches the opaque table's first row: no graphic, AutoSize off and ForceOpaque off give no
    // csOpaque.
    EXPECT_EQ(Control.ControlStyle() & csOpaque, 0u);
    EXPECT_EQ(Control.GetPalette(), nullptr);
    // The platform's own properties keep the platform's defaults.
    EXPECT_EQ(Control.Align(), TGraphicControl::alNone);
    EXPECT_EQ(Control.DragCursor(), crDrag);
    EXPECT_EQ(Control.DragMode(), TGraphicControl::dmManual);
    EXPECT_TRUE(Control.Enabled());
    EXPECT_TRUE(Control.ParentShowHint());
    // A control made without a parent works too.
    TPictora Orphan(nullptr);
    EXPECT_EQ(Orphan.Width(), 105);
}

TEST(Pictora, AutoSizeFollowsPictureAndBorderAtTheSamePosition)
{
    TStage<> Stage(17, 23);
    TPictora& C = *Stage.Control;
    C.SetAutoSize(true);
    C.SetBorder(true);
    // The stage's starting bounds stay put while the picture is empty, even with AutoSize and
    // Border both on.
    EXPECT_EQ(C.geometry(), QRect(17, 23, 220, 165)) << "an empty picture leaves the size";
    C.Picture()->Assign(SolidBitmap(100, 50, qRgb(1, 2, 3)).get());
    // Border adds one pixel on each side: a 100 by 50 bitmap gives 102 by 52. The position stays
    // at 17, 23.
    EXPECT_EQ(C.geometry(), QRect(17, 23, 102, 52));
    C.SetBorder(false);
    EXPECT_EQ(C.geometry(), QRect(17, 23, 100, 50));
    // The natural size whatever the scale style.
    C.SetScaleStyle(ssStretchXY);
    EXPECT_EQ(C.geometry(), QRect(17, 23, 100, 50));
    // Emptying the picture leaves the size as it was.
    C.Picture()->Assign(static_cast<const TGraphic*>(nullptr));
    EXPECT_EQ(C.geometry(), QRect(17, 23, 100, 50));
    // AutoSize off: a new picture leaves the bounds alone.
    C.SetAutoSize(false);
    C.Picture()->Assign(SolidBitmap(30, 40, qRgb(1, 2, 3)).get());
    EXPECT_EQ(C.geometry(), QRect(17, 23, 100, 50));
    // Switching it on sizes the control at once.
    C.SetAutoSize(true);
    EXPECT_EQ(C.geometry(), QRect(17, 23, 30, 40));
    // A change of the picture itself (drawing on its bitmap) reacts too.
    C.Picture()->Bitmap()->SetWidth(45);
    EXPECT_EQ(C.geometry(), QRect(17, 23, 45, 40));
}

// Setters that react compare first; AutoSize reacts every time; plain stores
// never repaint.
TEST(Pictora, SettersRepaintOnlyOnChangeExceptAutoSize)
{
    TStage<TCountingPictora> Stage;
    TCountingPictora& C = *Stage.Control;
    // A non-empty picture, so that a repaint has something to draw.
    C.Picture()->Assign(SolidBitmap(30, 20, qRgb(9, 9, 9)).get());

    struct Reacting {
        const char* Name;
        std::function<void(bool)> Set;
    };
    // Each entry takes a bool so that the same four steps work for all of them. ScaleStyle maps
    // false to ssNormal, its default, and true to ssStretchY.
    const Reacting Setters[] = {
        {"Border", [&](bool V) { C.SetBorder(V); }},
        {"Center", [&](bool V) { C.SetCenter(V); }},
        {"ForceOpaque", [&](bool V) { C.SetForceOpaque(V); }},
        {"OverSize", [&](bool V) { C.SetOverSize(V); }},
        {"Transparent", [&](bool V) { C.SetTransparent(V); }},
        {"ScaleStyle", [&](bool V) { C.SetScaleStyle(V ? ssStretchY : ssNormal); }},
    };
    for (const Reacting& S : Setters) {
        SCOPED_TRACE(S.Name);
        // The steps go equal, changed, equal, back again. Each setter ends at its default, so the
        // next entry starts from a known state.
        EXPECT_EQ(PaintsCausedBy(Stage, [&] { S.Set(false); }), 0) << "equal value";
        EXPECT_GE(PaintsCausedBy(Stage, [&] { S.Set(true); }), 1);
        EXPECT_EQ(PaintsCausedBy(Stage, [&] { S.Set(true); }), 0) << "equal value";
        EXPECT_GE(PaintsCausedBy(Stage, [&] { S.Set(false); }), 1);
    }
    // false is already AutoSize's value, yet a repaint still follows.
    EXPECT_GE(PaintsCausedBy(Stage, [&] { C.SetAutoSize(false); }), 1) << "AutoSize reacts to an equal value";
    C.SetAutoSize(true);
    EXPECT_GE(PaintsCausedBy(Stage, [&] { C.SetAutoSize(true); }), 1) << "AutoSize reacts to an equal value";
    C.SetAutoSize(false);
    // AutoSize on had sized the control to the 30 by 20 picture. Explicit bounds give a known
    // geometry for the unchanged-bounds check below.
    C.SetBounds(10, 10, 220, 165);

    // The render taken before the stores shows that they change neither pixels, bounds nor paint
    // count.
    const QImage Before = Stage.Render();
    const QRect Bounds = C.geometry();
    EXPECT_EQ(PaintsCausedBy(Stage,
                             [&] {
                                 C.SetQuality(3);
                                 C.SetSmoothing(77);
                                 C.SetOptimize(false);
                                 C.SetForceGray(true);
                                 C.SetScaleRatio(50);
                                 C.SetBlockSmoothing(true);
                                 C.SetShowProgress(true);
                             }),
              0);
    EXPECT_EQ(C.geometry(), Bounds);
    EXPECT_EQ(Stage.Render(), Before);
    EXPECT_EQ(C.Quality(), 3);
    EXPECT_EQ(C.Smoothing(), 77);
    EXPECT_FALSE(C.Optimize());
    EXPECT_TRUE(C.ForceGray());
    EXPECT_EQ(C.ScaleRatio(), 50);
    EXPECT_TRUE(C.BlockSmoothing());
    EXPECT_TRUE(C.ShowProgress());
    // One byte, stored without a range test.
    C.SetQuality(200);
    EXPECT_EQ(C.Quality(), 200);
}

TEST(Pictora, OpaqueFlagFollowsBitmapAutoSizeAndForceOpaque)
{
    enum Kind { None, Bitmap, DerivedBitmap, Icon, EmptyBitmap };
    struct Row {
        Kind Graphic;
        bool AutoSize, ForceOpaque, Opaque;
    };
    // csOpaque is expected when ForceOpaque is on, or when AutoSize is on and the graphic is a
    // bitmap, whether derived or empty. An icon with AutoSize alone stays non-opaque, as does a
    // missing graphic.
    const Row Rows[] = {
        {None, false, false, false},         {None, true, false, false},          {None, false, true, true},
        {Bitmap, true, false, true},         {Bitmap, false, false, false},       {Bitmap, false, true, true},
        {DerivedBitmap, true, false, true},  {DerivedBitmap, false, false, false}, {Icon, true, false, false},
        {Icon, false, true, true},           {Icon, true, true, true},            {EmptyBitmap, true, false, true},
    };
    for (const Row& R : Rows) {
        // Graphic is printed as the enum's number, which is its index in Kind.
        SCOPED_TRACE(testing::Message() << "graphic " << R.Graphic << " AutoSize " << R.AutoSize << " ForceOpaque "
                                        << R.ForceOpaque);
        TStage<> Stage;
        TPictora& C = *Stage.Control;
        switch (R.Graphic) {
        case None:
            break;
        case Bitmap:
            C.Picture()->Assign(SolidBitmap(8, 8, qRgb(1, 1, 1)).get());
            break;
        case DerivedBitmap: {
            // The assertion below checks that the picture kept the derived class after Assign.
            TQtImageBitmap Png("png");
            Png.Assign(SolidBitmap(8, 8, qRgb(1, 1, 1)).get());
            C.Picture()->Assign(&Png);
            ASSERT_NE(dynamic_cast<TQtImageBitmap*>(C.Picture()->Graphic()), nullptr);
            break;
        }
        case Icon:
            C.Picture()->Assign(MakeIcon(16, 16).get());
            ASSERT_NE(dynamic_cast<TIcon*>(C.Picture()->Graphic()), nullptr);
            ASSERT_EQ(C.Picture()->Width(), 16);
            break;
        case EmptyBitmap:
            // Bitmap() is called only for its effect on the empty picture. The row still expects
            // opaque with AutoSize, as for a filled bitmap.
            C.Picture()->Bitmap();
            break;
        }
        // AutoSize is set before ForceOpaque in every row.
        C.SetAutoSize(R.AutoSize);
        C.SetForceOpaque(R.ForceOpaque);
        EXPECT_EQ((C.ControlStyle() & csOpaque) != 0, R.Opaque);
        // The style bit is mirrored in WA_OpaquePaintEvent, which tells Qt the widget paints all
        // of its own pixels.
        EXPECT_EQ(C.testAttribute(Qt::WA_OpaquePaintEvent), R.Opaque);
        // Other style bits are left alone.
        C.SetControlStyle(C.ControlStyle() | 0x100);
        C.PictureChanged(nullptr);
        EXPECT_EQ(C.ControlStyle() & 0x100, 0x100u);
        EXPECT_EQ((C.ControlStyle() & csOpaque) != 0, R.Opaque);
    }
}

TEST(Pictora, PaletteQueryAnswersTheBitmapsPalette)
{
    QWidget Parent;
    TPictora C(&Parent);
    EXPECT_EQ(C.GetPalette(), nullptr) << "empty picture";

    // An 8-bit BMP keeps its colour table.
    QImage Indexed(4, 3, QImage::Format_Indexed8);
    // Four entries, the last one distinctive, to check that the table survives the BMP round trip.
    Indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(1, 2, 3)});
    // Every pixel uses index 2 of the colour table.
    Indexed.fill(2);
    C.Picture()->Bitmap()->LoadFromStream(*StreamOf(Encode(Indexed, "bmp")));
    ASSERT_EQ(C.Picture()->Width(), 4);
    const HPALETTE Palette = C.GetPalette();
    ASSERT_NE(Palette, nullptr);
    // The same handle as the bitmap's own palette, so the answer is the bitmap's palette itself.
    EXPECT_EQ(Palette, C.Picture()->Bitmap()->Palette());
    EXPECT_EQ(Palette->Entries.value(3), qRgb(1, 2, 3));

    // A true-colour bitmap has none.
    C.Picture()->Assign(SolidBitmap(4, 4, qRgb(1, 1, 1)).get());
    EXPECT_EQ(C.GetPalette(), nullptr);

    // An icon has no bitmap palette to answer with.
    C.Picture()->Assign(MakeIcon(16, 16).get());
    EXPECT_EQ(C.GetPalette(), nullptr) << "non-bitmap graphic";
}

// The control copies what it is given and frees only its own copy.
TEST(Pictora, PictureOwnership)
{
    // Counts are taken relative to the value on entry, so the checks do not depend on earlier
    // state.
    const int LiveBefore = TCountedBitmap::Live;
    {
        TPicture Callers;
        {
            TCountedBitmap Source;
            Source.SetWidth(5);
            Source.SetHeight(6);
            Callers.Assign(&Source);
        }
        // Source is gone, yet one counted bitmap is alive: the copy that Callers holds.
        ASSERT_EQ(TCountedBitmap::Live, LiveBefore + 1);
        {
            QWidget Parent;
            // Made with new so the test chooses the moment of deletion and can count right after
            // it.
            auto* C = new TPictora(&Parent);
            C->SetAutoSize(true);
            C->SetPicture(&Callers);
            EXPECT_EQ(C->Width(), 5);
            EXPECT_EQ(C->Height(), 6);
            // A second live instance means SetPicture copied the graphic rather than sharing the
            // caller's.
            EXPECT_EQ(TCountedBitmap::Live, LiveBefore + 2) << "the control holds a copy";
            EXPECT_NE(C->Picture()->Graphic(), Callers.Graphic());
            // The Picture property hands out the control's own picture object, the same one the
            // getter returns.
            EXPECT_EQ(C->property("Picture").value<TPicture*>(), C->Picture());
            // The copy is independent of the caller's picture.
            Callers.Bitmap()->SetWidth(9);
            EXPECT_EQ(C->Picture()->Width(), 5);
            delete C;
            EXPECT_EQ(TCountedBitmap::Live, LiveBefore + 1) << "destroying the control frees its graphic";
        }
        // The caller's picture is alive and whole.
        EXPECT_EQ(Callers.Width(), 9);
        EXPECT_EQ(Callers.Height(), 6);
    }
    // Once the caller's picture is destroyed, every counted bitmap made here has been freed.
    EXPECT_EQ(TCountedBitmap::Live, LiveBefore);

    // Nothing clears the picture and, with AutoSize, leaves the size.
    QWidget Parent;
    TPictora C(&Parent);
    C.SetAutoSize(true);
    C.Picture()->Assign(SolidBitmap(7, 8, 0).get());
    // A null picture clears the graphic. Under AutoSize the width stays at 7, as with any emptied
    // picture.
    C.SetPicture(nullptr);
    EXPECT_EQ(C.Picture()->Graphic(), nullptr);
    EXPECT_EQ(C.Width(), 7);
}

// The published properties, in order, set by name as a form description does.
TEST(Pictora, PublishedPropertiesByName)
{
    // Only properties declared by TPictora itself are listed, starting at propertyOffset, in
    // declaration order.
    const QMetaObject& Meta = TPictora::staticMetaObject;
    QStringList Names;
    for (int I = Meta.propertyOffset(); I < Meta.propertyCount(); ++I)
        Names << QString::fromLatin1(Meta.property(I).name());
    EXPECT_EQ(Names, QStringList({"Align", "AutoOrient", "AutoSize", "BlockSmoothing", "Border", "Center",
                                  "ColorManagement", "DragCursor", "DragMode",
                                  "Enabled", "ForceGray", "ForceOpaque", "Optimize", "OverSize", "ParentShowHint",
                                  "Picture", "PopupMenu", "Quality", "ScaleRatio", "ShowProgress", "ShowHint",
                                  "ScaleStyle", "Smoothing", "Transparent", "Visible", "SmoothScaling", "Checkerboard"}));
    // Parameterless signals are found by their normalized signature.
    for (const char* Signal : {"OnClick()", "OnDblClick()", "OnDragDrop()", "OnDragOver()", "OnEndDrag()"})
        EXPECT_GE(Meta.indexOfSignal(Signal), 0) << Signal;
    // Mouse signals are matched by name only, so their parameter lists are not fixed here.
    for (const char* Signal : {"OnMouseDown", "OnMouseMove", "OnMouseUp"}) {
        bool Found = false;
        for (int I = 0; I < Meta.methodCount(); ++I)
            Found |= Meta.method(I).methodType() == QMetaMethod::Signal && Meta.method(I).name() == Signal;
        EXPECT_TRUE(Found) << Signal;
    }

    TStage<> Stage;
    TPictora& C = *Stage.Control;
    // The enum as itself, as an int and as its key.
    EXPECT_TRUE(C.setProperty("ScaleStyle", QVariant::fromValue(TPictora::ssScale)));
    EXPECT_EQ(C.ScaleStyle(), ssScale);
    EXPECT_TRUE(C.setProperty("ScaleStyle", 3));
    EXPECT_EQ(C.ScaleStyle(), ssStretchX);
    EXPECT_TRUE(C.setProperty("ScaleStyle", QStringLiteral("ssStretchY")));
    EXPECT_EQ(C.ScaleStyle(), ssStretchY);
    EXPECT_TRUE(C.setProperty("ScaleStyle", QByteArray("ssNormal")));
    EXPECT_EQ(C.ScaleStyle(), ssNormal);
    EXPECT_EQ(C.property("ScaleStyle").value<TPictora::TScaleStyle>(), ssNormal);

    // One-byte values from an int.
    for (const char* Name : {"Quality", "ScaleRatio", "Smoothing"}) {
        // Each property written from an int reads back as 42.
        EXPECT_TRUE(C.setProperty(Name, 42)) << Name;
        EXPECT_EQ(C.property(Name).toInt(), 42) << Name;
    }
    EXPECT_EQ(C.Quality(), 42);

    // Booleans go through the same setters, reactions included.
    C.Picture()->Assign(SolidBitmap(100, 50, 0).get());
    EXPECT_TRUE(C.setProperty("AutoSize", true));
    EXPECT_TRUE(C.setProperty("Border", true));
    EXPECT_EQ(C.Width(), 102);
    for (const char* Name : {"BlockSmoothing", "Center", "ForceGray", "ForceOpaque", "OverSize", "ShowProgress",
                             "Transparent"}) {
        EXPECT_TRUE(C.setProperty(Name, true)) << Name;
        EXPECT_TRUE(C.property(Name).toBool()) << Name;
    }
    EXPECT_TRUE(C.setProperty("Optimize", false));
    EXPECT_FALSE(C.Optimize());
    EXPECT_TRUE(C.Center());
    // ForceOpaque, set to true in the loop above, alone is enough for csOpaque.
    EXPECT_NE(C.ControlStyle() & csOpaque, 0u);

    // The platform's own properties are readable and writable too.
    EXPECT_TRUE(C.setProperty("DragCursor", QVariant::fromValue<short>(crArrow)));
    EXPECT_EQ(C.DragCursor(), crArrow);
    EXPECT_TRUE(C.setProperty("Align", QVariant::fromValue(TGraphicControl::alNone)));
    EXPECT_TRUE(C.property("Enabled").toBool());

    // A picture set by name is copied.
    TPicture Given;
    Given.Assign(SolidBitmap(3, 4, 0).get());
    // With Border and AutoSize still on, the 3-wide copy gives width 5. The control's picture
    // stays a separate object from Given.
    EXPECT_TRUE(C.setProperty("Picture", QVariant::fromValue(&Given)));
    EXPECT_EQ(C.Width(), 5);
    EXPECT_NE(C.Picture(), &Given);
}
