// The dialog's widgets on a simulated bench, used as a user does.
#include "desk/scanner/ScannerDialog.h"
#include "sim/visa/SimBackend.h"
#include "support/ScriptedPrompter.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test installs a simulated bench from its description and opens the real dialog on it. All
// prompts go to a scripted prompter, so they can be read back afterwards.
class ScannerDialogTest : public ::testing::Test {
protected:
    void open(const std::string& bench) {
        std::string error;
        backend = sim::installSimulatedBench(bench, &error);
        ASSERT_NE(backend, nullptr) << error;
        dialog = std::make_unique<desk::ScannerDialog>(prompter);
        dialog->show();
    }
    // The dialog is destroyed first, while its bench is still installed. The empty description
    // then removes the bench before the next test.
    void TearDown() override {
        dialog.reset();
        sim::installSimulatedBench("");
    }
    template <typename Widget>
    Widget* find(const char* name) {
        // Finds a child widget by object name. A missing widget records a failure, and null is
        // returned.
        auto* widget = dialog->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    std::shared_ptr<sim::SimBackend> backend;
    testing_support::ScriptedPrompter prompter;
    std::unique_ptr<desk::ScannerDialog> dialog;
};

TEST_F(ScannerDialogTest, ListsTheCardsChannelsAndFollowsTheFourWireRule) {
    // Of the two meters, only the one with a card is listed. The dialog shows its 20 channels, 8
    // functions and a default scan count of 20. Export is off until a grid exists.
    open("RV-7310,usb=A10;RV-7320,usb=A20,scanner=20");
    EXPECT_EQ(dialog->windowTitle(), "Setting Scan");
    auto* devices = find<QListWidget>("deviceList");
    ASSERT_EQ(devices->count(), 1);
    EXPECT_EQ(devices->item(0)->text(), "RV-7320-USBTMC-A20");
    auto* channels = find<QComboBox>("channelList");
    auto* functions = find<QComboBox>("functionList");
    EXPECT_EQ(channels->count(), 20);
    EXPECT_EQ(functions->count(), 8);
    EXPECT_EQ(find<QLineEdit>("scanCountEdit")->text(), "20");
    EXPECT_FALSE(find<QPushButton>("exportButton")->isEnabled());

    // Setting 4W on CH1 makes CH11 its sense pair. When CH11 is shown, the function list has one
    // entry fewer and is disabled. CH1 itself still shows 4W and stays editable.
    functions->setCurrentIndex(7);  // CH1: 4W
    channels->setCurrentIndex(10);  // CH11, its sense pair
    EXPECT_EQ(functions->count(), 7);
    EXPECT_FALSE(functions->isEnabled());
    channels->setCurrentIndex(0);
    EXPECT_EQ(functions->currentText(), "4W");
    EXPECT_TRUE(functions->isEnabled());

    functions->setCurrentIndex(3);  // DCI shows the shunt fields
    auto* shunt = find<QLineEdit>("shuntEdit");
    EXPECT_TRUE(shunt->isVisible());
    shunt->setFocus();
    shunt->selectAll();
    // The text is inserted as typed input, so the check runs on it. The bad value prompts once,
    // and the field ends up reading "1.20".
    shunt->insert("1.2.3");  // typed: textEdited
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"The value of \"R\" is error."});
    EXPECT_EQ(shunt->text(), "1.20");
}

TEST_F(ScannerDialogTest, AScanFillsTheGridAndExitStopsTheNext) {
    open("RV-7320,usb=A20,scanner=10");
    std::vector<std::vector<std::string>> exported;
    // The handler copies the grid's cells and reports success, so the test can check the export.
    dialog->setExportHandler([&exported](const desk::scanner::ScanGrid& grid) {
        exported = grid.cells();
        return true;
    });
    auto* functions = find<QComboBox>("functionList");
    functions->setCurrentIndex(1);  // CH1: DCV
    auto* count = find<QLineEdit>("scanCountEdit");
    count->selectAll();
    count->insert("3");
    // A running scan disables Start and the channel list inside the setting group.
    find<QPushButton>("startButton")->click();
    EXPECT_FALSE(find<QPushButton>("startButton")->isEnabled());
    EXPECT_FALSE(find<QGroupBox>("settingGroup")->findChild<QComboBox*>("channelList")->isEnabled());

    // The scan takes about 1.7 s, then a second's pause before the fetch.
    auto* model = find<QTableView>("resultGrid")->model();
    // Waits up to 6 s for the grid model to be reset with the result. By then it holds three rows
    // headed CH1(DCV), and Start is usable again.
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    ASSERT_TRUE(reset.wait(6000));
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "CH1(DCV)");
    EXPECT_TRUE(find<QPushButton>("startButton")->isEnabled());
    EXPECT_EQ(dialog->grid().cells()[0][2], "CH1(DCV)");
    auto* exportButton = find<QPushButton>("exportButton");
    ASSERT_TRUE(exportButton->isEnabled());
    // The export holds four rows, the heading and rows 1..3. Export turns off once it has
    // succeeded.
    exportButton->click();
    ASSERT_EQ(exported.size(), 4u);
    EXPECT_EQ(exported[3][0], "3");
    EXPECT_FALSE(exportButton->isEnabled());

    // A long scan, then Exit: the card is told to stop.
    count->selectAll();
    count->insert("500");
    find<QPushButton>("startButton")->click();
    find<QPushButton>("exitButton")->click();
    EXPECT_FALSE(dialog->isVisible());
    // A fresh link to the same simulated meter queries the card after Exit. The state is unchanged
    // after 700 ms, so the card stopped.
    desk::InstrumentLink link;
    link.DiscoverMeters();
    const std::string taken = link.QueryMeter(0, "Rout:scan:state?\n");
    QTest::qWait(700);
    EXPECT_EQ(link.QueryMeter(0, "Rout:scan:state?\n"), taken);
}

// Refresh inside the open dialog finds a card meter plugged in since it
// opened. A silent instrument is named after the meters and never chosen:
// choosing around it reads only real meters' cards. No search runs while a
// scan does.
TEST_F(ScannerDialogTest, RefreshFindsACardMeterThatCameAndNeverChoosesTheSilentLine) {
    std::string error;
    backend = sim::installSimulatedBench("RV-7320,usb=A10,scanner=10;RV-7320,gpib=7,silent", &error);
    ASSERT_NE(backend, nullptr) << error;
    // The scanner's own link options are used with only the timeout lowered to 300 ms.
    desk::LinkOptions options = desk::scanner::ScanLinkOptions();
    options.timeoutMs = 300;
    dialog = std::make_unique<desk::ScannerDialog>(prompter, nullptr, options);
    dialog->show();
    auto* devices = find<QListWidget>("deviceList");
    auto* refresh = find<QPushButton>("refreshButton");
    auto* channels = find<QComboBox>("channelList");
    EXPECT_EQ(refresh->text(), "Refresh");
    ASSERT_EQ(devices->count(), 2);
    EXPECT_EQ(devices->item(1)->text(), "not answering (GPIB0::7::INSTR)");
    // The silent line cannot be selected, so asking for row 1 leaves row 0 current with its 10
    // channels.
    EXPECT_FALSE(devices->item(1)->flags() & Qt::ItemIsSelectable);
    devices->setCurrentRow(1);
    EXPECT_EQ(devices->currentRow(), 0);
    EXPECT_EQ(channels->count(), 10);

    // After the second card meter is plugged in, Refresh lists it before the silent line and keeps
    // the first meter current.
    backend = sim::installSimulatedBench(
        "RV-7320,usb=A10,scanner=10;RV-7320,usb=A20,scanner=20;RV-7320,gpib=7,silent", &error);
    refresh->click();
    ASSERT_EQ(devices->count(), 3);
    EXPECT_EQ(devices->item(1)->text(), "RV-7320-USBTMC-A20");
    EXPECT_EQ(devices->item(2)->text(), "not answering (GPIB0::7::INSTR)");
    EXPECT_EQ(devices->currentRow(), 0);
    devices->setCurrentRow(1);
    EXPECT_EQ(channels->count(), 20);  // the new meter's card was read
    EXPECT_EQ(find<QLineEdit>("scanCountEdit")->text(), "10");
    EXPECT_TRUE(prompter.prompts.empty());

    // During a scan the list stays as it is.
    find<QComboBox>("functionList")->setCurrentIndex(1);
    find<QPushButton>("startButton")->click();
    EXPECT_FALSE(refresh->isEnabled());
    backend = sim::installSimulatedBench("", &error);
    dialog->refresh();
    EXPECT_EQ(devices->count(), 3);
    find<QPushButton>("stopScanButton")->click();
    EXPECT_TRUE(refresh->isEnabled());

    // With only the silent instrument left: the no-device state, the
    // instrument named after it, every setting off, Refresh still on.
    backend = sim::installSimulatedBench("RV-7320,gpib=7,silent", &error);
    refresh->click();
    ASSERT_EQ(devices->count(), 2);
    EXPECT_EQ(devices->item(0)->text(), "No Device Connected");
    EXPECT_EQ(devices->item(1)->text(), "not answering (GPIB0::7::INSTR)");
    EXPECT_FALSE(devices->isEnabled());
    EXPECT_FALSE(find<QGroupBox>("settingGroup")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("startButton")->isEnabled());
    EXPECT_TRUE(refresh->isEnabled());
}

} // namespace
