/*
 * Declares the Designer plugin object. Q_PLUGIN_METADATA with the custom-widget interface
 * identifier lets Designer load it from a plugin library, and Q_INTERFACES lets it be cast to that
 * interface. Each override answers one of Designer's questions about the picker.
 */
#pragma once
// Lets Qt Designer place the picker on forms, as the add-in's forms placed it.
#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace meterlist {

class DmmPickCtlPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit DmmPickCtlPlugin(QObject* parent = nullptr);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget* createWidget(QWidget* parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface* core) override;
    QString domXml() const override;

private:
    // Set by initialize and reported by isInitialized.
    bool initialized_ = false;
};

} // namespace meterlist
