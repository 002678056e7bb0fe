/*
 * Gives Qt Designer what it needs to offer the picker in its widget box: the class name and header
 * written into generated code, a group, tips, the connected-meter icon, and a new DmmPickCtl for
 * each placement.
 */
#include "meterlist/designer/DmmPickCtlPlugin.h"

#include "meterlist/DmmPickCtl.h"
#include "meterlist/PickerIcons.h"

namespace meterlist {

DmmPickCtlPlugin::DmmPickCtlPlugin(QObject* parent) : QObject(parent) {}

// Must be the fully qualified class, the same as in domXml, so the generated form code names a
// class that exists.
QString DmmPickCtlPlugin::name() const { return QStringLiteral("meterlist::DmmPickCtl"); }
QString DmmPickCtlPlugin::group() const { return QStringLiteral("RV bench meters"); }
QString DmmPickCtlPlugin::toolTip() const { return QStringLiteral("Identified instruments, one to connect"); }
QString DmmPickCtlPlugin::whatsThis() const {
    return QStringLiteral("Lists the identified meters; Connect marks one and sets mark_Address.");
}
QString DmmPickCtlPlugin::includeFile() const { return QStringLiteral("meterlist/DmmPickCtl.h"); }
QIcon DmmPickCtlPlugin::icon() const { return ConnectedRowIcon(); }
bool DmmPickCtlPlugin::isContainer() const { return false; }
// The new widget is parented to the form widget Designer passes in.
QWidget* DmmPickCtlPlugin::createWidget(QWidget* parent) { return new DmmPickCtl(parent); }
bool DmmPickCtlPlugin::isInitialized() const { return initialized_; }
// The flag only records that initialize has run; no other set-up happens.
void DmmPickCtlPlugin::initialize(QDesignerFormEditorInterface*) { initialized_ = true; }

// A newly placed picker starts at 542 by 244 pixels.
QString DmmPickCtlPlugin::domXml() const {
    return QStringLiteral(
        "<ui language=\"c++\">\n"
        " <widget class=\"meterlist::DmmPickCtl\" name=\"dmmPickCtl\">\n"
        "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>542</width><height>244</height></rect></property>\n"
        " </widget>\n"
        "</ui>\n");
}

} // namespace meterlist
