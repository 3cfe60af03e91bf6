// The Qt Designer plugin: offers TPictora in the widget box's "Pictora" group.
// Designer builds the property editor from the control's Q_PROPERTYs, so every
// published property is there; the scale style is its Q_ENUM.
#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace pictora {

class TPictoraDesignerPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit TPictoraDesignerPlugin(QObject* Parent = nullptr);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QString domXml() const override;
    QWidget* createWidget(QWidget* Parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface* Core) override;

private:
    bool FInitialized = false;
};

// The widget-box icon, drawn rather than shipped: a framed landscape, 32 x 32.
QIcon PictoraDesignerIcon();

}  // namespace pictora
