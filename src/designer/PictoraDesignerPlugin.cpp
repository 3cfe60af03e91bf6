#include "PictoraDesignerPlugin.h"

#include <pictora/pictora.h>

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace pictora {

TPictoraDesignerPlugin::TPictoraDesignerPlugin(QObject* Parent) : QObject(Parent) {}

// The class name a form stores, and the one uic writes into the generated code.
QString TPictoraDesignerPlugin::name() const { return QStringLiteral("pictora::TPictora"); }

QString TPictoraDesignerPlugin::group() const { return QStringLiteral("Pictora"); }

QString TPictoraDesignerPlugin::toolTip() const
{
    return QStringLiteral("Pictora image control: fits a picture into its bounds, adjusts its colours, loads JPEG");
}

QString TPictoraDesignerPlugin::whatsThis() const
{
    return QStringLiteral(
        "TPictora shows one picture fitted into its bounds in five scale styles, changes it in place "
        "(brightness, contrast, saturation, invert, gray, flips), draws its histograms and loads "
        "picture files itself, decoding JPEG directly.");
}

// Generated forms include the umbrella header, which resolves in the tree and
// in an installed prefix alike.
QString TPictoraDesignerPlugin::includeFile() const { return QStringLiteral("pictora/pictora.h"); }

QIcon TPictoraDesignerPlugin::icon() const { return PictoraDesignerIcon(); }

bool TPictoraDesignerPlugin::isContainer() const { return false; }

// A new control on a form: 220 x 165 (a 4:3 picture area), scaled to fit,
// centred, with a border, as the demonstration window places it.
QString TPictoraDesignerPlugin::domXml() const
{
    return QStringLiteral(R"(<ui language="c++">
 <widget class="pictora::TPictora" name="pictora">
  <property name="geometry"><rect><x>0</x><y>0</y><width>220</width><height>165</height></rect></property>
  <property name="Border" stdset="0"><bool>true</bool></property>
  <property name="Center" stdset="0"><bool>true</bool></property>
  <property name="ScaleStyle" stdset="0"><enum>pictora::TPictora::ssScale</enum></property>
 </widget>
 <customwidgets>
  <customwidget>
   <class>pictora::TPictora</class>
   <extends>QWidget</extends>
   <header location="global">pictora/pictora.h</header>
  </customwidget>
 </customwidgets>
</ui>
)");
}

QWidget* TPictoraDesignerPlugin::createWidget(QWidget* Parent)
{
    auto* Control = new TPictora(Parent);
    // Draws the dashed design-time outline, so an empty control stays visible.
    Control->SetDesigning(true);
    return Control;
}

bool TPictoraDesignerPlugin::isInitialized() const { return FInitialized; }

void TPictoraDesignerPlugin::initialize(QDesignerFormEditorInterface*)
{
    // The control loads JPEG files from the first picture a form might set.
    RegisterJPEGFileFormats();
    FInitialized = true;
}

QIcon PictoraDesignerIcon()
{
    QPixmap Pixmap(32, 32);
    Pixmap.fill(Qt::transparent);
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    // Frame and sky.
    Painter.setPen(QPen(QColor(60, 60, 60), 2));
    Painter.setBrush(QColor(150, 200, 240));
    Painter.drawRect(QRectF(2, 4, 28, 24));
    // Sun.
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(250, 200, 40));
    Painter.drawEllipse(QPointF(22, 11), 3.5, 3.5);
    // Hills.
    QPainterPath Hills;
    Hills.moveTo(3, 27);
    Hills.lineTo(11, 15);
    Hills.lineTo(17, 22);
    Hills.lineTo(21, 18);
    Hills.lineTo(29, 27);
    Hills.closeSubpath();
    Painter.setBrush(QColor(70, 140, 70));
    Painter.drawPath(Hills);
    Painter.end();
    return QIcon(Pixmap);
}

}  // namespace pictora
