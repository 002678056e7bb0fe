// A burst of readings from a simulated meter into a record slot.
#include "RecordViewSupport.h"
#include "desk/records/dialogs/MultipleReadingsDialog.h"
#include "desk/records/dialogs/MultipleReadingsLogic.h"
#include "sim/visa/SimBackend.h"
#include "support/ScriptedPrompter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <chrono>

namespace {

using records_test::RecordFolderFixture;
using testing_support::ScriptedPrompter;

TEST(ReadingCount, OneToFiftyThousand) {
    EXPECT_EQ(desk::ParseReadingCount("1"), 1);
    EXPECT_EQ(desk::ParseReadingCount("50000"), 50000);
    EXPECT_EQ(desk::ParseReadingCount(" 7 "), 7);
    for (const char* refused : {"0", "50001", "-1", "", "abc", "12abc", "99999999999999999999"})
        EXPECT_EQ(desk::ParseReadingCount(refused), std::nullopt) << refused;
}

class MultipleReadingsTest : public RecordFolderFixture {
protected:
    void TearDown() override { sim::installSimulatedBench(""); }
    desk::MultipleReadingsLogic& open(const std::string& bench) {
        std::string error;
        EXPECT_NE(sim::installSimulatedBench(bench, &error), nullptr) << error;
        desk::LinkOptions options = desk::MultipleReadingsLogic::DefaultOptions();
        options.timeoutMs = 300;
        logic = std::make_unique<desk::MultipleReadingsLogic>(prompter, options);
        logic->Open();
        return *logic;
    }
    std::vector<std::pair<double, double>> rows(int number) {
        std::vector<std::pair<double, double>> out;
        db::Connection c = records_test::OpenForCheck(path(number));
        for (db::ResultSet rs = c.query("SELECT read_value, read_value_2ND FROM read ORDER BY rowid"); !rs.isEnd();
             rs.moveNext())
            out.emplace_back(*rs.field(0).toDouble(), *rs.field(1).toDouble());
        return out;
    }
    ScriptedPrompter prompter;
    std::unique_ptr<desk::MultipleReadingsLogic> logic;
};

TEST_F(MultipleReadingsTest, ListsTheSlotsAndRefusesWhatIsMissing) {
    auto& m = open("RV-7310,usb=SN1;RV-7320,gpib=7");
    EXPECT_EQ(m.state().meters.size(), 2u);
    ASSERT_EQ(m.state().slotLabels.size(), 10u);
    EXPECT_EQ(m.state().slotLabels[0], "DBSfile 1");
    EXPECT_EQ(m.state().slotLabels[9], "DBSfile 10");
    m.Run("5", {});
    m.SelectSlot(2);
    m.Run("0", {});
    m.Run("50001", {});
    EXPECT_EQ(prompter.texts(),
              (std::vector<std::string>{"Please select a record.", "Please enter an integer between 1 and 50000.",
                                        "Please enter an integer between 1 and 50000."}));
    EXPECT_FALSE(desk::RecordExists(path(3)));
}

TEST_F(MultipleReadingsTest, NoMeterListedIsToldPlainly) {
    auto& m = open("");
    EXPECT_TRUE(m.state().noMeter);
    EXPECT_EQ(m.state().meters, (std::vector<std::string>{"No Device Connected"}));
    // The record list is disabled without a meter: the meter is named first.
    m.Run("3", {});
    m.SelectSlot(0);
    m.Run("3", {});
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{"No Device Connected", "No Device Connected"}));
}

TEST_F(MultipleReadingsTest, ReadingsWithAndWithoutASecondValue) {
    auto& m = open("RV-7310,usb=SN1,seed=3");
    m.SelectSlot(0);
    m.Run("4", {});
    m.link().QueryMeter(0, "FUNC2 \"VOLT:AC\"\n");
    m.SelectSlot(0);
    m.Run("3", {});
    const auto stored = rows(1);
    ASSERT_EQ(stored.size(), 7u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(stored[std::size_t(i)].second, 9.9e21);
    for (int i = 4; i < 7; ++i) EXPECT_NE(stored[std::size_t(i)].second, 9.9e21);
    EXPECT_TRUE(m.state().slotLabels[0].starts_with("DBSfile 1            ( "));
    EXPECT_EQ(m.state().selectedSlot, -1);  // the list is filled again
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(MultipleReadingsTest, RunStopKeepsTheReadingsTaken) {
    auto& m = open("RV-7320,usb=SN2");
    m.SelectSlot(4);
    int turns = 0;
    // The pump stands for the window's events: Run Stop arrives after three readings.
    m.Run("50000", [&] {
        EXPECT_TRUE(m.state().running);
        EXPECT_TRUE(m.state().stopEnabled);
        EXPECT_FALSE(m.Close());  // no closing during a run
        if (++turns == 4) m.Stop();
    });
    EXPECT_EQ(rows(5).size(), 3u);
    EXPECT_EQ(m.state().taken, 3);
    EXPECT_FALSE(m.state().running);
    EXPECT_TRUE(m.state().startEnabled);
    EXPECT_TRUE(m.state().exitEnabled);
    EXPECT_FALSE(m.state().stopEnabled);
    EXPECT_TRUE(m.state().slotLabels[4].starts_with("DBSfile 5            ( "));  // the run's start
    EXPECT_TRUE(m.Close());
}

TEST_F(MultipleReadingsTest, ASilentMeterEndsTheRunWithoutMadeUpReadings) {
    auto& m = open("RV-7320,usb=SN2,drop=4");
    m.SelectSlot(1);
    m.Run("100", {});
    const auto stored = rows(2);
    EXPECT_LT(stored.size(), 4u);
    ASSERT_EQ(prompter.prompts.size(), 1u);
    const std::string& text = prompter.prompts[0].text;
    EXPECT_TRUE(text.starts_with("Check Device Connection")) << text;
    // The condition in words; the status number only on the details line.
    EXPECT_NE(text.find("no reply from the meter (link closed)"), std::string::npos) << text;
    const std::string lastLine = text.substr(text.rfind('\n') + 1);
    EXPECT_EQ(lastLine, "Details: VI_ERROR_CONN_LOST (status 0xBFFF00A6)");
    EXPECT_EQ(text.find("-10"), std::string::npos) << "a raw status number in the message";
    EXPECT_EQ(prompter.prompts[0].caption, "ERROR");
    for (const auto& r : stored) EXPECT_NE(r.first, 0.0);
}

// Opened on a bench with a silent instrument, the dialog shows at once with
// the meters the panel found, instead of searching (and waiting out the
// silent one's time-out) again.
TEST_F(MultipleReadingsTest, TheDialogOpensAtOnceWithTheMetersThePanelKnows) {
    std::string error;
    ASSERT_NE(sim::installSimulatedBench("RV-7320,usb=SN1;RV-7310,gpib=7,silent", &error), nullptr) << error;
    desk::LinkOptions panelOptions;
    panelOptions.timeoutMs = 300;
    desk::InstrumentLink panelLink(panelOptions);
    panelLink.DiscoverMeters();  // the panel's search, done once
    ASSERT_EQ(panelLink.deviceCount(), 1);

    desk::MultipleReadingsDialog dialog(prompter);  // its own 20 s time-out
    dialog.logic().setKnownMeters([&] { return panelLink.knownMeters(); });
    bool shown = false;
    std::string reply;
    std::chrono::steady_clock::duration took{};
    const auto started = std::chrono::steady_clock::now();
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.isVisible();
        took = std::chrono::steady_clock::now() - started;
        // The listed meter answers through the dialog's own session.
        reply = dialog.logic().link().QueryMeter(0, "func?\n");
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(shown);
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(dialog.logic().state().meters,
              (std::vector<std::string>{"RV-7320-USBTMC-SN1", "not answering (GPIB0::7::INSTR)"}));
    EXPECT_EQ(reply, "VOLT");
}

// Refresh inside the open dialog lists a meter plugged in since it opened;
// the silent instrument's line comes after the meters and never takes the
// selection, so rows stay device slots and a run reads the meter chosen.
TEST_F(MultipleReadingsTest, RefreshFindsAMeterThatCameAndTheSilentLineIsNeverChosen) {
    std::string error;
    ASSERT_NE(sim::installSimulatedBench("RV-7320,usb=SN1;RV-7310,gpib=7,silent", &error), nullptr) << error;
    desk::LinkOptions options = desk::MultipleReadingsLogic::DefaultOptions();
    options.timeoutMs = 300;
    desk::MultipleReadingsDialog dialog(prompter, nullptr, options);
    dialog.openRun();
    const auto& c = dialog.controls();
    EXPECT_EQ(c.refreshButton->text(), "Refresh");
    ASSERT_EQ(c.meterList->count(), 2);
    EXPECT_EQ(c.meterList->item(1)->text(), "not answering (GPIB0::7::INSTR)");
    EXPECT_FALSE(c.meterList->item(1)->flags() & Qt::ItemIsSelectable);
    c.meterList->setCurrentRow(1);  // as keys or a script would
    EXPECT_EQ(c.meterList->currentRow(), 0);
    EXPECT_EQ(dialog.logic().state().selectedMeter, 0);

    ASSERT_NE(sim::installSimulatedBench("RV-7320,usb=SN1;RV-7310,usb=SN3;RV-7310,gpib=7,silent", &error), nullptr);
    c.refreshButton->click();
    ASSERT_EQ(c.meterList->count(), 3);
    EXPECT_EQ(c.meterList->item(1)->text(), "RV-7310-USBTMC-SN3");
    EXPECT_EQ(c.meterList->item(2)->text(), "not answering (GPIB0::7::INSTR)");
    EXPECT_EQ(c.meterList->currentRow(), 0);
    EXPECT_TRUE(c.slotList->isEnabled());

    c.meterList->setCurrentRow(1);
    c.slotList->setCurrentIndex(2);
    c.countEdit->setText("3");
    bool refreshOffDuringTheRun = false;
    QTimer::singleShot(0, &dialog, [&] { refreshOffDuringTheRun = !c.refreshButton->isEnabled(); });
    c.startButton->click();
    EXPECT_TRUE(refreshOffDuringTheRun);
    EXPECT_TRUE(c.refreshButton->isEnabled());
    // Three readings of the new meter, none of the silent one's time-outs.
    EXPECT_EQ(rows(3).size(), 3u);
    EXPECT_TRUE(prompter.prompts.empty()) << prompter.texts().front();
    EXPECT_EQ(dialog.logic().link().devices()[1].resourceName, "USB0::0x5256::0x7310::SN3::INSTR");
}

// Only a silent instrument: the dialog is in its no-device state, with the
// instrument named after "No Device Connected".
TEST_F(MultipleReadingsTest, OnlyASilentInstrumentIsNoMeter) {
    auto& m = open("RV-7310,gpib=7,silent");
    EXPECT_TRUE(m.state().noMeter);
    EXPECT_EQ(m.state().meters,
              (std::vector<std::string>{"No Device Connected", "not answering (GPIB0::7::INSTR)"}));
    EXPECT_FALSE(m.state().slotsEnabled);
    m.SelectMeter(1);
    m.SelectSlot(0);
    m.Run("3", {});
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"No Device Connected"});
}

} // namespace
