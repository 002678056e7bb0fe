// The panel window: texts, commands, keys and painting, with real widgets.
#include "WindowFixture.h"

#include "desk/app/LanguageText.h"
#include "desk/panel/GraphView.h"
#include "desk/panel/PanelDialog.h"
#include "desk/panel/PanelWidgets.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include <optional>

namespace {

using namespace desk::panel;
using testing_support::ScopedEnv;
using testing_support::TempFolder;

class PanelWindow : public panel_test::PanelWindowOnBench {
protected:
    // The language is reset after the base teardown, so a test that switches language does not
    // leave the other tests running in it.
    void TearDown() override {
        PanelWindowOnBench::TearDown();
        desk::SetLanguageName("English(U.S)");
    }
    // Returns the window's QAction with this object name, or null if there is none.
    QAction* action(const char* name) const { return window->findChild<QAction*>(name); }
};

TEST_F(PanelWindow, MenuToolbarAndCaptionWithoutALanguageFile) {
    TempFolder folder;  // no RV_DESK.ini in it
    // RV_SYSTEM_DIR points at the empty folder for the rest of the test, so only the built-in
    // English texts can be shown.
    ScopedEnv system("RV_SYSTEM_DIR", folder.path());
    auto& w = openWindow("RV-7320,usb=W1");
    EXPECT_EQ(w.windowTitle(), "RV-7310/7320_AP");
    EXPECT_EQ(action("runStartAction")->text(), "Run Start");
    EXPECT_EQ(action("runStopAction")->text(), "Run Stop");
    EXPECT_EQ(action("readingManagerAction")->text(), "Reading manager");
    EXPECT_EQ(action("refreshAction")->text(), "Refresh");
    EXPECT_EQ(w.findChild<QMenu*>("helpMenu")->title(), "Help");
    EXPECT_EQ(action("startAction")->toolTip(), "START");
    EXPECT_EQ(action("stopAction")->toolTip(), "STOP");
    EXPECT_EQ(action("setDeviceAction")->toolTip(), "Set Device");
    EXPECT_EQ(w.findChild<QLabel*>("dotsLabel")->text(), "Dots");
}

TEST_F(PanelWindow, ASectionWithOneKeyChangesJustThatItemAndLongTooltipsStayWhole) {
    TempFolder folder;
    const std::string longTip(40, 'x');
    // The "Test" section sets only keys 22 and 61. The test expects key 22 to rename Run Start and
    // key 61 to set the START tooltip to 40 characters.
    folder.write("RV_DESK.ini", "[Test]\n22=Go\n61=" + longTip + "\n");
    ScopedEnv system("RV_SYSTEM_DIR", folder.path());
    auto& w = openWindow("RV-7320,usb=W2");
    w.applyPanelTexts("Test");
    EXPECT_EQ(action("runStartAction")->text(), "Go");
    // Items missing from the section keep their default text, and the long tooltip is not
    // shortened.
    EXPECT_EQ(action("runStopAction")->text(), "Run Stop");
    EXPECT_EQ(action("startAction")->toolTip().toStdString(), longTip);
}

TEST_F(PanelWindow, AfterAboutTheNewLanguageShowsAtOnceAndTheNoDeviceTextIsFetchedAgain) {
    TempFolder folder;
    // The "Test" section also sets key 1000, which the test expects to replace the "No Device
    // Connected" row.
    folder.write("RV_DESK.ini", "[English(U.S)]\n[Test]\n22=Los\n1000=Kein Gerät\n");
    ScopedEnv system("RV_SYSTEM_DIR", folder.path());
    auto& w = openWindow("");
    // About runs a handler that switches the language. The window is then expected to redraw its
    // texts, including the no-device row, straight away.
    w.setCommandHandler(PanelCommand::About, [] { desk::SetLanguageName("Test"); });
    action("aboutAction")->trigger();
    EXPECT_EQ(action("runStartAction")->text(), "Los");
    EXPECT_EQ(w.findChild<QListWidget*>("deviceList")->item(0)->text(), QString::fromUtf8("Kein Gerät"));
}

TEST_F(PanelWindow, SetDeviceButtonWithoutAMeterRunsTheDialogButReadsNothing) {
    auto& w = openWindow("");
    int runs = 0;
    w.setCommandHandler(PanelCommand::SettingDevice, [&] { ++runs; });
    ASSERT_TRUE(action("setDeviceAction")->isEnabled());
    bus->sent.clear();
    // The toolbar's Set Device action and the menu's Setting Device action both run the
    // SettingDevice handler, which accounts for two runs. With no meter, nothing is sent.
    action("setDeviceAction")->trigger();
    action("settingDeviceAction")->trigger();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(bus->sent.empty());
}

TEST_F(PanelWindow, UnpluggedCommandsStayDisabledUntilAHandlerArrives) {
    auto& w = openWindow("RV-7320,usb=W3");
    QAction* viewRecord = action("viewRecordAction");
    // Commands with no handler stay disabled, while Refresh has its own behaviour and is enabled.
    EXPECT_FALSE(viewRecord->isEnabled());
    EXPECT_FALSE(action("settingDeviceAction")->isEnabled());
    EXPECT_FALSE(action("setDeviceAction")->isEnabled());
    EXPECT_TRUE(action("refreshAction")->isEnabled());

    int runs = 0;
    // Registering a handler is what enables the action.
    w.setCommandHandler(PanelCommand::ViewRecord, [&] { ++runs; });
    ASSERT_TRUE(viewRecord->isEnabled());
    viewRecord->trigger();
    EXPECT_EQ(runs, 1);

    action("startAction")->trigger();
    // While the panel runs, View Record and START are disabled and Run Stop is enabled. After
    // stopping, View Record returns, but Setting Device stays off because it still has no handler.
    EXPECT_FALSE(viewRecord->isEnabled());
    EXPECT_FALSE(action("startAction")->isEnabled());
    EXPECT_TRUE(action("runStopAction")->isEnabled());
    action("runStopAction")->trigger();
    EXPECT_TRUE(viewRecord->isEnabled());
    EXPECT_FALSE(action("settingDeviceAction")->isEnabled());
}

TEST_F(PanelWindow, EnterNeverClosesThePanelAndAppliesTheOffsetInItsBox) {
    auto& w = openWindow("RV-7320,usb=W4");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Neither Return on the window nor Enter in the list may close the panel.
    QTest::keyClick(&w, Qt::Key_Return);
    QTest::keyClick(w.findChild<QListWidget*>("deviceList"), Qt::Key_Enter);
    EXPECT_TRUE(w.isVisible());

    auto* offset = w.findChild<QLineEdit*>("offsetBox");
    offset->setFocus();
    offset->selectAll();
    QTest::keyClicks(offset, "2.500");
    // Return in the offset box applies the value. "2.500" is rewritten as "2.5", and trace 0's
    // offset becomes 2.5.
    QTest::keyClick(offset, Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(offset->text(), "2.5");
    EXPECT_DOUBLE_EQ(w.controller().traces().offset(0), 2.5);
}

TEST_F(PanelWindow, EscapeClosesThePanelAndEverySession) {
    auto& w = openWindow("RV-7320,usb=W5");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    action("startAction")->trigger();
    // Escape closes the panel, stops the poll timer and ends the meter session. A later query then
    // returns empty text with a failed status.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.controller().timerActive());
    EXPECT_EQ(bus->query(0, "func?\n"), "");
    EXPECT_TRUE(visa::failed(bus->lastStatus()));
}

TEST_F(PanelWindow, NoMeterShowsTheDisabledListAndTheBareGrid) {
    auto& w = openWindow("");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* list = w.findChild<QListWidget*>("deviceList");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "No Device Connected");
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->toolTip(), "No Device Connected");
    EXPECT_FALSE(w.findChild<DisplayText*>("reading1")->isVisible());

    // Painting before any START shows the bare grid.
    auto* graph = w.findChild<GraphView*>("graphView");
    // grab() returns device pixels, so points inside graphRect are scaled by devicePixelRatio
    // before they are sampled. One point is expected to be white and the other grey, the two
    // colours of the bare grid.
    const QImage shot = graph->grab().toImage();
    const QRect area = graph->graphRect();
    const qreal ratio = shot.devicePixelRatio();
    auto at = [&](int x, int y) { return shot.pixelColor(QPoint(static_cast<int>((area.left() + x) * ratio),
                                                                static_cast<int>((area.top() + y) * ratio))); };
    EXPECT_EQ(at(30, 20), QColor(255, 255, 255));
    EXPECT_EQ(at(30, 169), QColor(192, 192, 192));
}

TEST_F(PanelWindow, RunningShowsTheReadingOnTheDisplay) {
    auto& w = openWindow("RV-7320,usb=W6");
    // Sets the input of the simulated meter behind slot 0.
    backend->meter(bus->devices()[0].resourceName)->setInput("VOLT:DC", -3.25);
    action("startAction")->trigger();
    w.controller().tick();
    const QString shown = w.findChild<DisplayText*>("reading1")->text();
    EXPECT_NEAR(shown.toDouble(), -3.25, 1e-3) << shown.toStdString();
    // The reading is printed with fifteen decimals, so "-3.25" becomes eighteen characters.
    EXPECT_EQ(shown.size(), QString("-3.250000000000000").size());
    // The device list is locked while the panel runs.
    EXPECT_FALSE(w.findChild<QListWidget*>("deviceList")->isEnabled());
}

// A silent instrument is named after the meters and can never be chosen:
// the rows before it stay the device slots, and nothing is sent to it.
// With it alone the panel is in its no-device state.
TEST_F(PanelWindow, ASilentInstrumentIsListedAfterTheMetersAndNeverChosen) {
    // The silent instrument comes first in the bench string but is listed after the answering
    // meters, under "not answering" and its resource name.
    auto& w = openWindow("RV-7310,gpib=7,silent;RV-7320,usb=W7;RV-7310,gpib=9");
    auto* list = w.findChild<QListWidget*>("deviceList");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "RV-7320-USBTMC-W7");
    EXPECT_EQ(list->item(1)->text(), "RV-7310-GPIB-9");
    EXPECT_EQ(list->item(2)->text(), "not answering (GPIB0::7::INSTR)");
    EXPECT_FALSE(list->item(2)->flags() & Qt::ItemIsSelectable);
    list->setCurrentRow(1);
    EXPECT_EQ(w.controller().selectedIndex(), 1);
    // Picking the silent row changes nothing: the selection and the current row both stay on the
    // GPIB-9 meter.
    list->setCurrentRow(2);
    EXPECT_EQ(w.controller().selectedIndex(), 1);
    EXPECT_EQ(list->currentRow(), 1);
    bus->sent.clear();
    action("startAction")->trigger();
    w.controller().tick();
    action("stopAction")->trigger();
    ASSERT_FALSE(bus->sent.empty());
    // Every command sent during the run went to slot 1, the selected meter.
    for (const auto& [slot, command] : bus->sent) EXPECT_EQ(slot, 1) << command;
    EXPECT_TRUE(prompter.prompts.empty());

    // With only the silent instrument present, the list shows the placeholder row above it and
    // stays disabled.
    backend = sim::installSimulatedBench("RV-7310,gpib=7,silent");
    action("refreshAction")->trigger();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "No Device Connected");
    EXPECT_EQ(list->item(1)->text(), "not answering (GPIB0::7::INSTR)");
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(w.controller().selectedIndex(), PanelController::kNoDevice);
    EXPECT_FALSE(w.findChild<DisplayText*>("reading1")->isVisible());
}

} // namespace

namespace {

using namespace desk::panel;

class PanelWindowShape : public panel_test::PanelWindowOnBench {};

// Finding the meters again shows the wait cursor while it runs, and puts the
// cursor back afterwards.
TEST_F(PanelWindowShape, RefreshShowsTheWaitCursor) {
    auto& w = openWindow("RV-7320,usb=C1");
    std::optional<Qt::CursorShape> during;
    // The hook runs while discovery is in progress and records the override cursor at that moment,
    // or the arrow cursor if none is set.
    bus->onDiscover = [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        during = cursor ? cursor->shape() : Qt::ArrowCursor;
    };
    w.findChild<QAction*>("refreshAction")->trigger();
    ASSERT_TRUE(during.has_value());
    EXPECT_EQ(*during, Qt::WaitCursor);
    // Once discovery ends, no override cursor may remain.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The panel keeps its size: a larger window would leave the graph in a corner.
TEST_F(PanelWindowShape, ThePanelKeepsItsSize) {
    auto& w = openWindow("RV-7320,usb=C2;RV-7310,usb=C3");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QSize size = w.size();
    // The panel's minimum size equals its maximum size, so the attempt to resize it below has no
    // effect.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    w.resize(size + QSize(300, 200));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.size(), size);
}

} // namespace
