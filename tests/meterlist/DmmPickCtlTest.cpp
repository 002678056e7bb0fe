// The picker widget as a host and a user meet it: members called by name,
// rows clicked with the mouse, and the Designer module loaded from disk.
#include "meterlist/DmmPickCtl.h"

#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <QGroupBox>
#include <QPluginLoader>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace meterlist {
namespace {

// Members are initialised in declaration order, so picker exists before the findChild lookups. A
// child missing by name leaves a null pointer, which SetUp catches.
struct DmmPickCtlTest : ::testing::Test {
    DmmPickCtl picker;
    QTreeWidget* list = picker.findChild<QTreeWidget*>("lvwDmm");
    QPushButton* connectButton = picker.findChild<QPushButton*>("cmdConnect");
    QPushButton* disconnectButton = picker.findChild<QPushButton*>("cmdDisconnect");

    void SetUp() override {
        ASSERT_TRUE(list && connectButton && disconnectButton);
        picker.show();
        // Waiting until the window is exposed makes the geometry and column widths checked later
        // the laid-out ones, not the sizes before showing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    }
    void callIdn(const char* reply, const char* address) {
        // The call goes through the meta-object by name, as a host would. It fails if IDN is not
        // invokable with two QString arguments, and the ASSERT ends only this helper.
        ASSERT_TRUE(QMetaObject::invokeMethod(&picker, "IDN", Q_ARG(QString, reply), Q_ARG(QString, address)));
    }
    void clickRow(int row) {
        auto* item = list->topLevelItem(row);
        // The click lands at the centre of the row's visual rectangle, in viewport coordinates, so
        // selection goes through the same mouse handling a user triggers.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
};

TEST_F(DmmPickCtlTest, StartsEmptyWithItsColumnsAndButtonsOff) {
    EXPECT_EQ(picker.findChild<QGroupBox*>("Frame1")->title(), "Identified Instruments on My Computer");
    // The serial number follows the four columns the host's forms know.
    ASSERT_EQ(list->columnCount(), 5);
    const QStringList expected{"Instrument", "Name", "Manufacturer", "Address", "Serial"};
    for (int column = 0; column < 5; ++column) EXPECT_EQ(list->headerItem()->text(column), expected[column]);
    // The Address column takes what is left: the list width minus the other four columns, minus 4
    // more pixels.
    EXPECT_EQ(list->columnWidth(3), list->width() - list->columnWidth(0) - list->columnWidth(1) -
                                        list->columnWidth(2) - list->columnWidth(4) - 4);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(connectButton->isEnabled());
    EXPECT_FALSE(disconnectButton->isEnabled());
    // lvw_now is 0 with no row marked. Later tests read 3 for the third row and 1 for the first,
    // so marked rows count from one.
    EXPECT_EQ(picker.property("lvw_now").toInt(), 0);
    EXPECT_EQ(picker.property("mark_Address").toString(), "");
}

// Long addresses and serials are shown whole: the control asks for the width
// they need, and at that width its list neither cuts nor scrolls.
TEST_F(DmmPickCtlTest, ColumnsFitTheirTextsAndTheControlAsksForTheWidth) {
    const QSize drawn = picker.size();
    // With an empty list the size hint equals the drawn size, so any growth later comes from the
    // rows' texts alone.
    EXPECT_EQ(picker.minimumSizeHint(), drawn);
    picker.IDN("MAKER,RV-7310,SERIAL-0000000001,1.0", "TCPIP0::bench-meter-17.lab.example.org::5025::SOCKET");
    picker.IDN("MAKER,RV-7310,SERIAL-0000000002,1.0", "GPIB0::7::INSTR");
    EXPECT_GT(picker.minimumSizeHint().width(), drawn.width());
    picker.resize(picker.minimumSizeHint());
    QTest::qWait(50);
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < 2; ++row)
            EXPECT_GT(list->columnWidth(column), list->fontMetrics().horizontalAdvance(list->topLevelItem(row)->text(column)))
                << column;
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(list->topLevelItem(0)->text(4), "SERIAL-0000000001");
    // The buttons stay at the list's bottom right corner.
    EXPECT_EQ(disconnectButton->geometry().right(), list->geometry().right());
    // Both edges are checked: the Disconnect button's right edge lines up with the list's, and the
    // button sits below it.
    EXPECT_GT(disconnectButton->geometry().top(), list->geometry().bottom());

    picker.ListClear();
    EXPECT_EQ(picker.minimumSizeHint(), drawn);
}

TEST_F(DmmPickCtlTest, HostSequenceRestoresTheMarkAndUserSwitchesIt) {
    short result = -1;
    ASSERT_TRUE(QMetaObject::invokeMethod(&picker, "ListClear"));
    callIdn("MAKER,RV-7310,SN1,1.0", "USB0::0x1::0x7310::SN1::INSTR");
    callIdn("", "GPIB0::3::INSTR");
    callIdn("MAKER,RV-7320,SN2,1.0", "GPIB0::7::INSTR");
    // A row whose IDN reply is empty shows "NA:COMMAND ERR" in its Manufacturer column.
    EXPECT_EQ(list->topLevelItem(1)->text(2), "NA:COMMAND ERR");
    ASSERT_TRUE(picker.setProperty("mark_Address", QString("GPIB0::7::INSTR")));
    // selmark marks the row whose address equals mark_Address and returns 0. The third row is then
    // selected, iconed and current, and Disconnect is enabled.
    ASSERT_TRUE(QMetaObject::invokeMethod(&picker, "selmark", Q_RETURN_ARG(short, result)));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(picker.property("lvw_now").toInt(), 3);
    EXPECT_TRUE(list->topLevelItem(2)->isSelected());
    EXPECT_FALSE(list->topLevelItem(2)->icon(0).isNull());
    EXPECT_TRUE(disconnectButton->isEnabled());

    clickRow(0);
    EXPECT_TRUE(connectButton->isEnabled());
    EXPECT_FALSE(disconnectButton->isEnabled());
    // Connect moves the mark to the selected row. Its address becomes mark_Address, lvw_now
    // becomes 1, and the previously marked row goes back to the idle icon.
    QTest::mouseClick(connectButton, Qt::LeftButton);
    EXPECT_EQ(picker.property("mark_Address").toString(), "USB0::0x1::0x7310::SN1::INSTR");
    EXPECT_EQ(picker.property("lvw_now").toInt(), 1);
    EXPECT_EQ(picker.state().rows()[2].icon, RowIcon::Idle);
    EXPECT_EQ(picker.state().rows()[0].icon, RowIcon::Connected);
    // The rows show the pictures of ImageList2: 1 connected, 2 idle; ImageList1 is carried unused.
    ASSERT_EQ(picker.smallIcons().size(), 2u);
    EXPECT_TRUE(picker.spareImages().empty());
    // Icons are compared as 16×16 images, because comparing QIcon objects would not compare their
    // pictures.
    const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    EXPECT_EQ(image(list->topLevelItem(0)->icon(0)), image(picker.smallIcons()[0]));
    EXPECT_EQ(image(list->topLevelItem(2)->icon(0)), image(picker.smallIcons()[1]));
    EXPECT_NE(image(picker.smallIcons()[0]), image(picker.smallIcons()[1]));

    QTest::mouseClick(disconnectButton, Qt::LeftButton);
    EXPECT_EQ(picker.property("mark_Address").toString(), "");
    // Disconnect clears the mark and the selection but leaves Connect enabled.
    EXPECT_FALSE(list->topLevelItem(0)->isSelected());
    EXPECT_TRUE(connectButton->isEnabled());
    // The deselected row is still current, but Connect wants a selected one.
    QTest::mouseClick(connectButton, Qt::LeftButton);
    EXPECT_EQ(picker.property("mark_Address").toString(), "");
}

TEST_F(DmmPickCtlTest, IdnFailureReachesTheHostAndShowsABareRow) {
    // A reply with no comma throws PickerError, yet a row is still added. It shows "Multimeter"
    // with an empty Address cell, even though an address was given.
    EXPECT_THROW(picker.IDN("NOCOMMA", "GPIB0::9::INSTR"), PickerError);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Multimeter");
    EXPECT_EQ(list->topLevelItem(0)->text(3), "");
}

TEST(DmmPickCtlDesigner, PluginModuleCreatesThePicker) {
    // The plugin is loaded from the path RV_DESIGNER_PLUGIN gives. On failure, errorString says
    // why.
    QPluginLoader loader(QStringLiteral(RV_DESIGNER_PLUGIN));
    QObject* instance = loader.instance();
    ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
    auto* plugin = qobject_cast<QDesignerCustomWidgetInterface*>(instance);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->includeFile(), "meterlist/DmmPickCtl.h");
    EXPECT_TRUE(plugin->domXml().contains("meterlist::DmmPickCtl"));
    // The widget is created with no parent, so the unique_ptr alone owns and deletes it.
    std::unique_ptr<QWidget> widget(plugin->createWidget(nullptr));
    ASSERT_NE(qobject_cast<DmmPickCtl*>(widget.get()), nullptr);
    EXPECT_TRUE(widget->property("mark_Address").isValid());
}

} // namespace
// Programs link the picker as libdmmpick; the library built as rvmeterlist
// keeps that file name.
TEST(PickerLibrary, KeepsItsInstalledFileName) {
    // rfind with position 0 is a starts-with test, so "libdmmpick.so" followed by any suffix, such
    // as a version, passes.
    EXPECT_EQ(std::string(RV_PICKER_LIBRARY).rfind("libdmmpick.so", 0), 0u) << RV_PICKER_LIBRARY;
}

} // namespace meterlist
