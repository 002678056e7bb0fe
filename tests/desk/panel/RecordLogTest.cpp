// The reading logger: the panel's runs on simulated meters writing real
// record files in a temporary program folder.
#include "PanelFixture.h"

#include "desk/link/MeterIdentity.h"
#include "desk/panel/RecordLog.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/RecordTestSupport.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <regex>

namespace {

using namespace desk::panel;
namespace fs = std::filesystem;

struct Row {
    double value = 0, second = 0;
    std::string time;
};

std::vector<Row> rowsOf(const std::string& path) {
    std::vector<Row> rows;
    db::Connection c = records_test::OpenForCheck(path);
    // Reads every row of the read table in query order; a field that does not convert to double
    // becomes -1, so a missing value shows up as a mismatch.
    for (db::ResultSet rs = c.query("SELECT read_value, read_value_2ND, read_time FROM read"); !rs.isEnd(); rs.moveNext())
        rows.push_back({rs.field(0).toDouble().value_or(-1), rs.field(1).toDouble().value_or(-1), rs.field(2).text()});
    return rows;
}

std::string startDateOf(const std::string& path) {
    db::Connection c = records_test::OpenForCheck(path);
    // Takes r_date from the first row of read_date.
    return c.query("SELECT r_date FROM read_date").field(0).text();
}

class Logging : public panel_test::PanelOnBench {
protected:
    void SetUp() override {
        // Each test works in a fresh program folder that is also the current directory; records
        // are expected in its DB folder.
        fs::create_directories(program());
        fs::current_path(program());
    }
    void TearDown() override {
        PanelOnBench::TearDown();  // the panel closes the log before the log goes
        log.reset();
    }
    // The panel on `bench` with a record log on the test's clock.
    PanelController& startLoggingPanel(const std::string& bench, desk::RecordWriterOptions options = {}) {
        auto& p = startPanel(bench);
        // The log uses the scripted prompter and the test's settable clock, so prompts and stored
        // times are under test control.
        log = std::make_unique<RecordLog>(prompter, clock.clock(), options);
        p.setReadingLog(log.get());
        return p;
    }
    void multiDevice() {
        panel->mode().multiDevice = true;
        panel->applyMode();
    }
    void save(int position, int record) {
        panel->mode().saveFlags[static_cast<std::size_t>(position)] = true;
        panel->mode().recordNumbers[static_cast<std::size_t>(position)] = record;
    }
    std::string program() const { return dir.path() + "/program"; }
    // Path of record n in the DB folder under program(); RecordFilePath decides the file name.
    std::string record(int n) const { return desk::RecordFilePath(program() + "/DB", n); }

    records_test::CurrentDirectoryGuard cwd;
    testing_support::TempFolder dir;
    records_test::SetClock clock;
    std::unique_ptr<RecordLog> log;
};

TEST_F(Logging, TwoSavedMetersInMultiDeviceModeWriteTwoRecords) {
    auto& p = startLoggingPanel("RV-7320,usb=A1;RV-7310,usb=A2;RV-7320,usb=A3");
    // The RV-7310 measures current and shows its period on the second display.
    p.selectDevice(1);
    p.pressFunctionButton(6);
    p.chooseDisplayFunction(4);
    meter(2)->setInput("VOLT:DC", std::numeric_limits<double>::infinity());  // overload
    multiDevice();
    save(1, 2);
    save(2, 5);
    p.start();
    ASSERT_TRUE(p.timerActive());
    EXPECT_TRUE(prompter.prompts.empty());  // new records: no question
    for (int i = 0; i < 3; ++i) {
        // Each tick gets its own second, 10 to 12, which record 2's times must match.
        clock.now.second = 10 + i;
        p.tick();
    }
    p.stop();

    EXPECT_FALSE(fs::exists(record(1)));  // position 0 does not save
    const auto two = rowsOf(record(2));
    ASSERT_EQ(two.size(), 3u);
    for (std::size_t i = 0; i < two.size(); ++i) {
        EXPECT_NEAR(two[i].value, 0.012, 1e-4);     // DCI on the RV-7310's main display
        EXPECT_NEAR(two[i].second, 0.001, 1e-6);    // and its period
        EXPECT_EQ(two[i].time, "1899-12-30 14:03:1" + std::to_string(i));
    }
    const auto five = rowsOf(record(5));
    ASSERT_EQ(five.size(), 3u);
    EXPECT_EQ(five[0].value, desk::OverloadValue);
    EXPECT_EQ(five[0].second, desk::NoSecondValue);
    EXPECT_EQ(startDateOf(record(5)), "2024-05-17 14:03:09");
    // STOP ends logging for both saving positions.
    EXPECT_FALSE(log->logging(1));
    EXPECT_FALSE(log->logging(2));
}

TEST_F(Logging, AReadingOfZeroIsStoredAsZeroNotAsThePlottedPoint) {
    auto& p = startLoggingPanel("RV-7320,usb=Z1");
    meter(0)->execute("CONF:FREQ");
    meter(0)->setInput("FREQ", 0.0);
    save(0, 1);
    p.start();
    p.tick();
    EXPECT_EQ(p.buffers().at(0, 0), 1e-25);
    const auto rows = rowsOf(record(1));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value, 0.0);
}

// In single-device mode the selected third meter, at 30.0, goes into position 0's record 4;
// position 2's flag is ignored, so record 7 is never created.
TEST_F(Logging, SingleDeviceModeLogsTheSelectedMeterIntoPositionZerosRecord) {
    auto& p = startLoggingPanel("RV-7320,usb=S1;RV-7320,usb=S2;RV-7320,usb=S3;RV-7320,usb=S4");
    for (int d = 0; d < 4; ++d) meter(d)->setInput("VOLT:DC", 10.0 * (d + 1));
    p.selectDevice(2);
    save(0, 4);
    save(2, 7);  // another position's switch plays no part in single-device mode
    p.start();
    p.tick();
    p.tick();
    p.stop();
    const auto rows = rowsOf(record(4));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[0].value, 30.0, 1e-3);
    EXPECT_FALSE(fs::exists(record(7)));
}

class ContinueQuestion : public Logging, public ::testing::WithParamInterface<bool> {};

TEST_P(ContinueQuestion, YesAppendsAfterTheFirstRunAndNoStopsWithNothingAppended) {
    const bool yes = GetParam();
    auto& p = startLoggingPanel("RV-7320,usb=C1;RV-7320,usb=C2");
    multiDevice();
    save(0, 2);
    save(1, 5);
    // The first run writes two rows into each of records 2 and 5, so both already exist at the
    // second START.
    p.start();
    p.tick();
    p.tick();
    p.stop();
    ASSERT_EQ(rowsOf(record(2)).size(), 2u);

    // A new clock time for the second run, which shows up in the third row's time and in the start
    // date.
    clock.now = {2024, 6, 1, 9, 0, 0};
    prompter.script = {yes ? ui::PromptAnswer::Yes : ui::PromptAnswer::No};
    p.start();
    ASSERT_EQ(prompter.prompts.size(), 1u);
    // One combined question names both existing records, separated by a comma.
    EXPECT_EQ(prompter.prompts[0].text, "Record 2,Record 5 will continue saving the readings.  Continue?");
    EXPECT_EQ(prompter.prompts[0].caption, "");
    EXPECT_EQ(prompter.prompts[0].buttons, ui::PromptButtons::YesNo);
    EXPECT_EQ(p.running(), yes);
    EXPECT_EQ(p.timerActive(), yes);
    EXPECT_EQ(log->logging(0), yes);  // No closed what START had opened
    p.tick();
    p.stop();

    const auto rows = rowsOf(record(2));
    // Yes gives the first run's two rows plus one from the new tick; No leaves only the first
    // run's two.
    ASSERT_EQ(rows.size(), yes ? 3u : 2u);
    EXPECT_EQ(rows[0].time, "1899-12-30 14:03:09");
    if (yes) {
        EXPECT_EQ(rows[2].time, "1899-12-30 09:00:00");
    }
    // The start date tells when writing last began, also after a No.
    EXPECT_EQ(startDateOf(record(2)), "2024-06-01 09:00:00");
}

INSTANTIATE_TEST_SUITE_P(Answers, ContinueQuestion, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Yes" : "No"; });

// A plain file named DB sits where the record folder should be: one prompt, then the run goes on,
// readings are still shown, and STOP adds no second prompt.
TEST_F(Logging, AMissingRecordFolderIsReportedAndTheRunGoesOnWithoutLogging) {
    dir.write("program/DB", "a file where the record folder should be");
    auto& p = startLoggingPanel("RV-7320,usb=F1");
    save(0, 3);
    p.start();
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text, "Database working folder not found.");
    EXPECT_EQ(prompter.prompts[0].caption, "Database folder check");
    EXPECT_TRUE(p.timerActive());
    p.tick();
    // A reading other than the reset "0" shows the tick still read the meter.
    EXPECT_NE(p.view().devices[0].reading, "0");
    p.stop();
    EXPECT_FALSE(p.running());
    EXPECT_EQ(prompter.prompts.size(), 1u);
}

TEST_F(Logging, AnAppendFailureIsReportedOnceAndOnlyThatPositionStops) {
    desk::RecordWriterOptions quick;
    // A 20 ms busy time-out makes an append to a locked record fail quickly.
    quick.busyTimeoutMs = 20;
    auto& p = startLoggingPanel("RV-7320,usb=L1;RV-7320,usb=L2", quick);
    multiDevice();
    save(0, 1);
    save(1, 2);
    p.start();
    p.tick();

    db::Connection other;  // another program takes record 1's write lock
    ASSERT_TRUE(other.open(record(1))) << other.error();
    // An immediate transaction holds record 1's write lock through the next two ticks.
    ASSERT_TRUE(other.beginImmediate()) << other.error();
    p.tick();
    p.tick();
    other.rollback();
    p.tick();
    p.stop();

    // Two failing ticks give only one prompt; after the lock is released position 0 stays stopped,
    // while position 1 logs all four ticks.
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_NE(prompter.prompts[0].text.find("database is locked"), std::string::npos) << prompter.prompts[0].text;
    EXPECT_NE(prompter.prompts[0].text.find("Record 1"), std::string::npos);
    EXPECT_EQ(prompter.prompts[0].icon, ui::PromptIcon::Error);
    EXPECT_EQ(rowsOf(record(1)).size(), 1u);  // the committed row stays; no more after the failure
    EXPECT_EQ(rowsOf(record(2)).size(), 4u);  // the other meter went on logging
}

TEST_F(Logging, ARecordAnotherProgramWritesIsRefusedAtStartAndOnlyThatMeterGoesUnsaved) {
    auto& p = startLoggingPanel("RV-7320,usb=W1;RV-7320,usb=W2");
    fs::create_directories(program() + "/DB");
    records_test::WriterProcess other(program() + "/DB", 3);  // rvctl log, say
    ASSERT_TRUE(other.opened());
    multiDevice();
    save(0, 3);
    save(1, 5);
    // Another writer already holds record 3 at START: one error prompt names its process, position
    // 0 goes unlogged, and position 1 writes both ticks.
    p.start();
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text, "Record 3 is already being written by test_desk_panel (process " +
                                            std::to_string(other.pid()) +
                                            ").\nThis meter's readings are not saved during this run.");
    EXPECT_EQ(prompter.prompts[0].icon, ui::PromptIcon::Error);
    EXPECT_TRUE(p.timerActive());
    EXPECT_FALSE(log->logging(0));
    p.tick();
    p.tick();
    p.stop();
    EXPECT_EQ(rowsOf(record(3)).size(), 1u);  // only the other writer's reading
    EXPECT_EQ(rowsOf(record(5)).size(), 2u);
    EXPECT_EQ(prompter.prompts.size(), 1u);
}

TEST_F(Logging, ARecordDeletedDuringTheRunIsReportedOnceAndThatMeterStopsSaving) {
    auto& p = startLoggingPanel("RV-7320,usb=D1;RV-7320,usb=D2");
    multiDevice();
    save(0, 1);
    save(1, 2);
    p.start();
    p.tick();
    // The record file is unlinked while it is being written; the next tick reports this once, and
    // position 1 still ends with three rows.
    ASSERT_EQ(::unlink(record(1).c_str()), 0);
    p.tick();
    p.tick();
    p.stop();
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text, "Record 1 (" + record(1) +
                                            ") was deleted or moved while it was being written\n"
                                            "This meter's readings are no longer saved during this run.");
    EXPECT_FALSE(fs::exists(record(1)));
    EXPECT_EQ(rowsOf(record(2)).size(), 3u);
}

} // namespace

namespace {

// With reconnect on, a meter that drops off does not end the run: the status
// line says so, an instrument of another serial in its place is not taken,
// and when the same meter answers again (here re-plugged from GPIB to USB,
// under another resource name) the run goes on into the same record.
TEST_F(Logging, AMeterThatComesBackUnderAnotherNameGoesOnIntoTheSameRecord) {
    auto& p = startLoggingPanel("RV-7310,gpib=7");
    std::chrono::steady_clock::time_point now{};
    // A hand-driven steady clock, so the search interval is crossed by moving `now` rather than by
    // waiting.
    p.setSteadyClock([&now] { return now; });
    // The serial parsed from the identity is used later to build a bench where the same meter
    // returns under a new resource.
    const desk::MeterIdentity who = desk::ParseMeterIdentity(bus->devices()[0].identity);
    ASSERT_TRUE(who.known());
    p.mode().reconnect = true;
    save(0, 3);
    p.start();
    ASSERT_TRUE(p.timerActive());
    for (int i = 0; i < 3; ++i) p.tick();

    sim::Faults dropped;
    dropped.dropAfter = 1;
    backend->setFaults(resource(0), dropped);
    // After one dropped exchange with reconnect on, the run keeps going but searches, and the
    // status line names the serial and the time of the loss.
    p.tick();
    EXPECT_TRUE(p.running());
    EXPECT_TRUE(p.searchingMeter());
    EXPECT_TRUE(std::regex_match(p.view().statusText,
                                 std::regex("RV-7310 SN" + who.serial + R"( lost at \d\d:\d\d:\d\d, searching)")))
        << p.view().statusText;

    // Another RV-7310 where the lost one was: not taken, nothing logged from it.
    backend = sim::installSimulatedBench("RV-7310,usb=OTHER42");
    p.tick();
    EXPECT_TRUE(p.searchingMeter());
    // Still three rows: nothing was written from the instrument with the other serial.
    EXPECT_EQ(rowsOf(record(3)).size(), 3u);

    // The same meter on another bus: taken at the next search, not before.
    backend = sim::installSimulatedBench("RV-7310,usb=OTHER42;RV-7310,usb=" + who.serial);
    now += std::chrono::milliseconds(1500);
    // 1500 ms after the new bench is not yet enough for the next search; at 2100 ms in total the
    // meter is taken and the status line reports 2 s.
    p.tick();
    EXPECT_TRUE(p.searchingMeter());
    now += std::chrono::milliseconds(600);
    p.tick();
    EXPECT_FALSE(p.searchingMeter());
    EXPECT_EQ(p.view().statusText.substr(0, 8), "back at ");
    EXPECT_TRUE(std::regex_match(p.view().statusText,
                                 std::regex(R"(back at \d\d:\d\d:\d\d after 2 s, 0 readings lost in the file)")))
        << p.view().statusText;
    // The returning meter is the second slot of the new bench, and it is now selected.
    EXPECT_EQ(p.selectedIndex(), 1);
    EXPECT_NE(resource(1).find(who.serial), std::string::npos);
    for (int i = 0; i < 2; ++i) p.tick();
    p.stop();

    EXPECT_TRUE(prompter.prompts.empty());  // no box in the cycle
    const auto rows = rowsOf(record(3));
    // Three rows before the loss and two after it, each nonzero, so no gap was filled with zeros.
    ASSERT_EQ(rows.size(), 5u);
    for (const Row& row : rows) EXPECT_NE(row.value, 0.0);
}

// Without the switch the run ends as before.
TEST_F(Logging, WithoutReconnectALostMeterStillEndsTheRun) {
    auto& p = startLoggingPanel("RV-7310,gpib=7");
    save(0, 3);
    p.start();
    p.tick();
    sim::Faults dropped;
    dropped.dropAfter = 1;
    backend->setFaults(resource(0), dropped);
    prompter.script = {ui::PromptAnswer::Ok};
    // The same drop without reconnect: the run stops with the connection prompt and no search.
    p.tick();
    EXPECT_FALSE(p.running());
    EXPECT_FALSE(p.searchingMeter());
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text, "Check Device Connection");
}

} // namespace
