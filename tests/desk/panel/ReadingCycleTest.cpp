// START, the timer tick and STOP against simulated meters.
#include "PanelFixture.h"

#include <QImage>

#include <chrono>
#include <tuple>

namespace {

using namespace desk::panel;
using panel_test::PanelOnBench;
using Strings = std::vector<std::string>;

// rfind starting at position 0 can only match at the very start, so this is a prefix test; an
// empty prefix always matches.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class ReadingCycle : public PanelOnBench {};

// Each table row gives the expected enabled state for idle and for running, and the test checks
// both states before START, during the run and after STOP.
TEST_F(ReadingCycle, StartAndStopSwitchEveryControlAndCommand) {
    auto& p = startPanel("RV-7320,usb=E1");
    const PanelView& view = p.view();
    const CommandStates& c = view.commands;
    p.commands().setAvailable(PanelCommand::ReadingManager, true);  // as if the mode dialog were plugged in

    struct Expect {
        PanelCommand command;
        bool idle, running;
    };
    const Expect table[] = {
        {PanelCommand::ToolbarStart, true, false},    {PanelCommand::ToolbarStop, false, true},
        {PanelCommand::RunStart, true, false},        {PanelCommand::RunStop, false, true},
        {PanelCommand::Refresh, true, false},         {PanelCommand::ReadingManager, true, false},
        // never available yet: grayed whatever the run state says
        {PanelCommand::SettingDevice, false, false},  {PanelCommand::ToolbarSetDevice, false, false},
        {PanelCommand::SettingScan, false, false},    {PanelCommand::ViewRecord, false, false},
        {PanelCommand::ChartRecord, false, false},    {PanelCommand::MultipleReadings, false, false},
        {PanelCommand::CommandControl, false, false}, {PanelCommand::About, false, false},
    };
    // Picks the idle or running column for each command; every function button except kCapButton,
    // and the device list too, is enabled only while idle.
    auto check = [&](bool running) {
        for (const Expect& e : table)
            EXPECT_EQ(c.enabled(e.command), running ? e.running : e.idle) << static_cast<int>(e.command) << " running " << running;
        for (std::size_t b = 0; b < FunctionButtons.size(); ++b)
            EXPECT_EQ(view.functionButtonEnabled[b], !running && b != kCapButton) << FunctionButtons[b].caption;
        EXPECT_EQ(view.deviceListEnabled, !running);
    };
    check(false);
    p.start();
    // ASSERT stops the test here if START failed, before the running column is checked.
    ASSERT_TRUE(p.running());
    check(true);
    EXPECT_FALSE(view.displayFunctionEnabled);
    // wanted() is checked apart from enabled(): SettingDevice stops being wanted during the run
    // and is wanted again after STOP.
    EXPECT_TRUE(c.wanted(PanelCommand::About));  // the run grays About only through availability
    EXPECT_FALSE(c.wanted(PanelCommand::SettingDevice));
    p.stop();
    check(false);
    EXPECT_TRUE(c.wanted(PanelCommand::SettingDevice));
}

// Two meters with the second one selected: a tick queries only slot 1, and the reading lands in
// row 0 of the view but in trace 1 of the buffers.
TEST_F(ReadingCycle, SingleDeviceReadsShowsAndPlotsTheSelectedMeter) {
    auto& p = startPanel("RV-7320,usb=D1;RV-7320,usb=D2");
    meter(1)->setInput("VOLT:DC", 2.5);
    p.selectDevice(1);
    p.start();
    EXPECT_TRUE(p.timerActive());
    EXPECT_EQ(p.timerPeriod(), 1);  // the first run reads at 1 ms whatever the list shows
    EXPECT_EQ(p.view().statusText, "ReadSpeed : 25ms");
    // Clears what START sent, so the tick's own exchanges are checked alone.
    bus->sent.clear();
    p.tick();
    EXPECT_EQ(bus->commandsTo(1), (Strings{"read?\n"}));
    EXPECT_TRUE(bus->commandsTo(0).empty());
    EXPECT_NEAR(std::stod(p.view().devices[0].reading), 2.5, 1e-3);
    // The length is compared with a 15-decimal rendering of 2.5, which is 17 characters.
    EXPECT_EQ(p.view().devices[0].reading.size(), std::string("2.500000000000000").size());
    EXPECT_EQ(p.view().devices[0].secondReading, "OVLD");  // an RV-7320 has no second value
    EXPECT_NEAR(p.buffers().at(1, 0), 2.5, 1e-3);          // trace of device 2
    p.tick();
    // Each tick fills one more point: two ticks give a fill count of 2.
    EXPECT_EQ(p.buffers().fillCount(), 2);
}

// The panel believes the meter is in DCV, but the meter is switched to diode mode directly; only
// START's question to the meter tells the panel which rules apply.
TEST_F(ReadingCycle, FunctionTextOfTheSelectedMeterDrivesTheDiodeRules) {
    auto& p = startPanel("RV-7320,usb=T1;RV-7320,usb=T2");
    p.selectDevice(1);
    p.pressFunctionButton(0);                 // DCV, as far as the panel knows ...
    meter(1)->execute("CONF:DIOD");           // ... but the meter is put in diode behind its back
    meter(1)->setInput("DIOD", 1.5);
    p.start();                                // START asks the meter
    p.tick();
    // A diode input of 1.5 is shown as OPEN, while the later 0.6 is shown as a number.
    EXPECT_EQ(p.view().devices[0].reading, "OPEN");
    EXPECT_EQ(p.buffers().at(1, 0), 0.0);     // an open junction is not plotted
    meter(1)->setInput("DIOD", 0.6);
    p.tick();
    EXPECT_NEAR(std::stod(p.view().devices[0].reading), 0.6, 1e-3);
    // The second tick fills point 1 of the same trace.
    EXPECT_NEAR(p.buffers().at(1, 1), 0.6, 1e-3);
}

// Button 6 and display function 4 together turn on dual measurement on the single dual-display
// meter.
TEST_F(ReadingCycle, SecondValueOfAnRv7310IsShownAndPlottedWhenDual) {
    auto& p = startPanel("RV-7310,usb=V1");
    p.pressFunctionButton(6);  // DCI
    p.chooseDisplayFunction(4);  // PERIOD on the second display
    ASSERT_TRUE(p.mode().dualMeasure);
    p.start();
    p.tick();
    const DeviceRowView& row = p.view().devices[0];
    EXPECT_TRUE(startsWith(row.secondReading, "0.00100")) << row.secondReading;  // 1 kHz on the voltage input
    // Trace 4 holds the second value and trace 0 the main one, even though only one meter is on
    // the bench.
    EXPECT_NEAR(p.buffers().at(4, 0), 0.001, 1e-6);
    EXPECT_NEAR(p.buffers().at(0, 0), 0.012, 1e-4);
}

// With three meters in multi-device mode, applyMode polls all three, shows rows 0 to 2 under the
// labels from the device list, and hides row 3.
TEST_F(ReadingCycle, MultiDeviceReadsEveryMeterIntoItsOwnRowAndTrace) {
    auto& p = startPanel("RV-7320,usb=M1;RV-7310,usb=M2;RV-7320,usb=M3");
    // Inputs of 1.0, 2.0 and 3.0 let each row and trace be matched to its meter.
    for (int d = 0; d < 3; ++d) meter(d)->setInput("VOLT:DC", d + 1.0);
    p.mode().multiDevice = true;
    p.applyMode();
    EXPECT_EQ(p.polledCount(), 3);
    const PanelView& view = p.view();
    for (int d = 0; d < 3; ++d) {
        EXPECT_TRUE(view.devices[static_cast<std::size_t>(d)].readingVisible);
        EXPECT_EQ(view.devices[static_cast<std::size_t>(d)].label, view.deviceList[static_cast<std::size_t>(d)].text);
    }
    EXPECT_FALSE(view.devices[3].readingVisible);
    p.start();
    bus->sent.clear();
    p.tick();
    for (int d = 0; d < 3; ++d) {
        // Every polled slot gets exactly one read? per tick.
        EXPECT_EQ(bus->commandsTo(d), (Strings{"read?\n"}));
        EXPECT_NEAR(std::stod(view.devices[static_cast<std::size_t>(d)].reading), d + 1.0, 1e-3);
        EXPECT_NEAR(p.buffers().at(d, 0), d + 1.0, 1e-3);
    }
    p.stop();
    // STOP leaves the polled count at 3.
    EXPECT_EQ(p.polledCount(), 3);
}

// With the default dots setting the graph is redrawn on every second tick, starting with the
// first; choosing 50 dots redraws on every tick.
TEST_F(ReadingCycle, GraphIsRedrawnEveryDotsOverFiftyTicks) {
    auto& p = startPanel("RV-7320,usb=G1");
    std::vector<PanelChange> changes;
    p.setChangeListener([&](PanelChange c) { changes.push_back(c); });
    p.start();
    // Nothing is drawn before the first tick.
    EXPECT_FALSE(p.graph().hasDrawing());
    changes.clear();
    for (int i = 0; i < 4; ++i) p.tick();
    EXPECT_EQ(changes, (std::vector<PanelChange>{PanelChange::ReadingsAndGraph, PanelChange::Readings,
                                                 PanelChange::ReadingsAndGraph, PanelChange::Readings}));
    EXPECT_TRUE(p.graph().hasDrawing());
    p.chooseDots(0);  // 50 dots: every tick
    changes.clear();
    p.tick();
    p.tick();
    EXPECT_EQ(changes, (std::vector<PanelChange>{PanelChange::ReadingsAndGraph, PanelChange::ReadingsAndGraph}));
}

// Choosing a speed sets the period and the status text even while idle, but starts no timer;
// during a run the timer stays active through the change.
TEST_F(ReadingCycle, ReadingSpeedSetsThePeriodAndRestartsOnlyARunningTimer) {
    auto& p = startPanel("RV-7320,usb=R1");
    p.chooseReadingSpeed(2);
    EXPECT_EQ(p.timerPeriod(), 81);
    EXPECT_EQ(p.view().statusText, "ReadSpeed : 81ms");
    EXPECT_FALSE(p.timerActive());
    p.start();
    EXPECT_TRUE(p.timerActive());
    p.chooseReadingSpeed(5);
    EXPECT_EQ(p.view().statusText, "ReadSpeed : 1981ms");
    EXPECT_TRUE(p.timerActive());
    p.stop();
    EXPECT_FALSE(p.timerActive());
}

// On an empty bench START warns once but still switches to the running layout with STOP enabled;
// no timer is started, so neither a speed change nor a manual tick sends anything.
TEST_F(ReadingCycle, StartWithoutAnyMeterLeavesTheRunningLayoutButNoTimer) {
    auto& p = startPanel("");
    p.mode().multiDevice = true;
    p.start();
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text, "No Device Connected");
    EXPECT_EQ(prompter.prompts[0].icon, ui::PromptIcon::Warning);
    EXPECT_TRUE(p.running());
    EXPECT_TRUE(p.view().commands.enabled(PanelCommand::RunStop));
    p.chooseReadingSpeed(0);
    EXPECT_FALSE(p.timerActive());  // the run never started the timer
    p.tick();                       // and a stray tick reads nothing
    EXPECT_TRUE(bus->sent.empty());
    p.stop();
    EXPECT_FALSE(p.running());
    EXPECT_TRUE(p.view().commands.enabled(PanelCommand::RunStart));
}

// A fault set to apply after one good tick, with the count of faulty ticks up to and including the
// one that stops the run.
struct LostCase {
    const char* name;
    sim::Faults faults;
    int ticksBeforeStop;
};

class LostMeter : public PanelOnBench, public ::testing::WithParamInterface<LostCase> {};

TEST_P(LostMeter, StopsAtOnceAndSaysCheckDeviceConnection) {
    auto& p = startPanel("RV-7320,usb=L1");
    p.start();
    p.tick();
    ASSERT_TRUE(p.running());
    const std::string lastReading = p.view().devices[0].reading;
    // The faults begin only after one good reading is on screen, so lastReading holds a real value
    // to compare against.
    backend->setFaults(resource(0), GetParam().faults);

    // ticksBeforeStop - 1 ticks keep running with no prompt; with 3, ticks one and two pass and
    // the third one stops the run.
    for (int i = 1; i < GetParam().ticksBeforeStop; ++i) {
        p.tick();
        EXPECT_TRUE(p.running());
        EXPECT_TRUE(prompter.prompts.empty());
    }
    const auto before = std::chrono::steady_clock::now();
    p.tick();
    const auto took = std::chrono::steady_clock::now() - before;
    // The bound is 2 * 300 = 600 ms: the stopping tick may wait through one time-out but not
    // through two.
    EXPECT_LT(took, std::chrono::milliseconds(2 * panel_test::kShortTimeoutMs));  // one time-out at most

    EXPECT_FALSE(p.running());
    EXPECT_FALSE(p.timerActive());
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text, "Check Device Connection");
    EXPECT_EQ(prompter.prompts[0].caption, "ERROR");
    EXPECT_EQ(prompter.prompts[0].icon, ui::PromptIcon::Error);
    EXPECT_TRUE(p.view().commands.enabled(PanelCommand::RunStart));
    // Nothing that did not arrive was shown or plotted.
    EXPECT_EQ(p.view().devices[0].reading, lastReading);
    // Point 0 holds the good reading, and every later point must stay at 0.0.
    for (int point = 1; point < p.buffers().fillCount(); ++point) EXPECT_EQ(p.buffers().at(0, point), 0.0) << point;
}

// Fault presets, each setting one field of a default sim::Faults.
sim::Faults silent() { sim::Faults f; f.silent = true; return f; }
sim::Faults dropped() { sim::Faults f; f.dropAfter = 1; return f; }
sim::Faults garbage() { sim::Faults f; f.garbage = true; return f; }

// The name field becomes the test name suffix, as in
// Faults/LostMeter.StopsAtOnceAndSaysCheckDeviceConnection/Silent.
INSTANTIATE_TEST_SUITE_P(Faults, LostMeter, ::testing::Values(
    LostCase{"Silent", silent(), 1}, LostCase{"ConnectionDropped", dropped(), 1},
    LostCase{"ThreeRepliesWithoutAReading", garbage(), 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Both meters are silent before START: the exchange at START must end within a single time-out,
// stop the run and prompt once rather than once per meter.
TEST_F(ReadingCycle, SilentMeterAtStartStopsAfterOneTimeOut) {
    auto& p = startPanel("RV-7320,usb=Q1;RV-7320,usb=Q2");
    p.mode().multiDevice = true;
    p.applyMode();
    sim::Faults f;
    f.silent = true;
    backend->setFaults(resource(0), f);
    backend->setFaults(resource(1), f);
    const auto before = std::chrono::steady_clock::now();
    p.start();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2 * panel_test::kShortTimeoutMs));
    EXPECT_FALSE(p.running());
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text, "Check Device Connection");
}

// A log that remembers what the panel asked of it.
struct FakeLog final : ReadingLog {
    bool existed = false;
    std::vector<std::pair<int, int>> starts;
    std::vector<std::tuple<int, double, double>> appends;
    int closes = 0;
    Opened StartLogging(int position, int record) override {
        starts.emplace_back(position, record);
        return {true, existed};
    }
    void LogReading(int position, double value, double second) override {
        appends.emplace_back(position, value, second);
    }
    void CloseRecordFiles() override { ++closes; }
};

TEST_F(ReadingCycle, SavedPositionIsLoggedAfterTheContinueQuestion) {
    auto& p = startPanel("RV-7320,usb=K1;RV-7320,usb=K2;RV-7320,usb=K3");
    FakeLog log;
    log.existed = true;
    p.setReadingLog(&log);
    meter(2)->setInput("VOLT:DC", 0.0);
    p.selectDevice(2);
    p.mode().saveFlags[0] = true;
    p.mode().recordNumbers[0] = 4;
    prompter.script = {ui::PromptAnswer::Yes};
    p.start();
    // Position 0's record 4 is opened before the question is asked, and the scripted Yes keeps it
    // open.
    EXPECT_EQ(log.starts, (std::vector<std::pair<int, int>>{{0, 4}}));
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text, "Record 4 will continue saving the readings.  Continue?");
    EXPECT_EQ(prompter.prompts[0].buttons, ui::PromptButtons::YesNo);
    p.tick();
    ASSERT_EQ(log.appends.size(), 1u);
    EXPECT_EQ(std::get<0>(log.appends[0]), 0);                // position 0 logs the selected device 3
    EXPECT_NEAR(std::get<1>(log.appends[0]), 0.0, 1e-6);      // near zero, as sent: not the plotted 1e-25
    EXPECT_EQ(std::get<2>(log.appends[0]), 9.9e21);           // no second value
    p.stop();
    // STOP closes the record files exactly once.
    EXPECT_EQ(log.closes, 1);
}

// Two positions share record 7: the warning about the second meter comes first and is answered Ok,
// then No to the continue question stops the run and closes the log.
TEST_F(ReadingCycle, DecliningToContinueStopsAndTwoPositionsNeverShareARecord) {
    auto& p = startPanel("RV-7320,usb=N1;RV-7320,usb=N2");
    FakeLog log;
    log.existed = true;
    p.setReadingLog(&log);
    p.mode().multiDevice = true;
    p.applyMode();
    p.mode().saveFlags = {true, true, false, false};
    p.mode().recordNumbers = {7, 7, 0, 0};
    // Answers are used in prompt order: Ok for the warning, No for the question.
    prompter.script = {ui::PromptAnswer::Ok, ui::PromptAnswer::No};
    p.start();
    // Only position 0 was started; the second position on the same record is skipped.
    EXPECT_EQ(log.starts, (std::vector<std::pair<int, int>>{{0, 7}}));
    // The position left out is named before anything else is asked.
    ASSERT_EQ(prompter.prompts.size(), 2u);
    EXPECT_EQ(prompter.prompts[0].text, "RV-7320-USBTMC-N2 is not saved: Record 7 is saved by RV-7320-USBTMC-N1.");
    EXPECT_EQ(prompter.prompts[0].icon, ui::PromptIcon::Warning);
    EXPECT_EQ(prompter.prompts[1].text, "Record 7 will continue saving the readings.  Continue?");
    EXPECT_FALSE(p.running());
    EXPECT_FALSE(p.timerActive());
    EXPECT_EQ(log.closes, 1);
}

// Only the positions the mode reads count: in single-device mode a
// multi-device position on the same record is neither logged nor reported.
TEST_F(ReadingCycle, StartNamesEveryPositionItWillNotLog) {
    auto& p = startPanel("RV-7320,usb=J1;RV-7320,usb=J2;RV-7320,usb=J3");
    FakeLog log;
    p.setReadingLog(&log);
    p.mode().saveFlags = {true, true, false, false};
    p.mode().recordNumbers = {3, 3, 0, 0};
    p.start();
    // log.existed is false here, so there is no continue question either.
    EXPECT_TRUE(prompter.prompts.empty());
    EXPECT_EQ(log.starts, (std::vector<std::pair<int, int>>{{0, 3}}));
    p.stop();

    p.mode().multiDevice = true;
    p.applyMode();
    p.mode().saveFlags = {true, true, true, false};
    p.mode().recordNumbers = {3, 3, 0, 0};  // position 3 without a record
    log.starts.clear();
    p.start();
    // Both skipped positions are reported in a single prompt, one line each joined by a newline,
    // and the run still starts with position 0 alone.
    EXPECT_EQ(prompter.texts(), (Strings{"RV-7320-USBTMC-J2 is not saved: Record 3 is saved by RV-7320-USBTMC-J1.\n"
                                         "RV-7320-USBTMC-J3 is not saved: no record is chosen."}));
    EXPECT_EQ(log.starts, (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_TRUE(p.running());
    p.stop();
}

// A meter lost in multi-device mode: STOP puts the current device back at
// the selected meter, so the next command goes there and not to the lost one.
TEST_F(ReadingCycle, AfterALostMeterTheNextCommandGoesToTheSelectedMeter) {
    auto& p = startPanel("RV-7310,usb=Y1;RV-7320,usb=Y2");
    p.mode().multiDevice = true;
    p.applyMode();
    // Index 0 is selected after applyMode, so STOP should point the current device back at 0.
    ASSERT_EQ(p.selectedIndex(), 0);
    ASSERT_FALSE(p.view().displayFunctionItems.empty());  // device 1 is an RV-7310
    p.start();
    p.tick();
    // The second meter goes silent, and the next tick ends the run.
    backend->setFaults(resource(1), silent());
    p.tick();
    ASSERT_FALSE(p.running());
    EXPECT_EQ(p.currentDevice(), 0);
    bus->sent.clear();
    // Choosing a display function sends a Function2 command, which must reach slot 0 and never
    // slot 1.
    p.chooseDisplayFunction(0);
    const Strings toFirst = bus->commandsTo(0);
    ASSERT_FALSE(toFirst.empty());
    EXPECT_TRUE(startsWith(toFirst[0], "Function2 \"")) << toFirst[0];
    for (const std::string& command : bus->commandsTo(1)) EXPECT_FALSE(startsWith(command, "Function2")) << command;
}

// STOP for a lost meter keeps the last chart on screen, as any STOP does.
TEST_F(ReadingCycle, TheChartStaysAfterALostMeter) {
    auto& p = startPanel("RV-7320,usb=Z1");
    meter(0)->setInput("VOLT:DC", 1.0);
    p.chooseDots(0);  // 50 dots: redrawn at every tick
    p.start();
    for (int i = 0; i < 4; ++i) p.tick();
    ASSERT_TRUE(p.graph().hasDrawing());
    // Counts the pixels painted exactly in trace 0's colour; the same count before and after the
    // lost tick means the chart was neither cleared nor redrawn.
    auto traceColoured = [&] {
        const QImage& picture = p.graph().picture();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) count += picture.pixelColor(x, y) == p.mode().colours[0];
        return count;
    };
    const int drawn = traceColoured();
    ASSERT_GT(drawn, 0);
    backend->setFaults(resource(0), silent());
    p.tick();
    ASSERT_FALSE(p.running());
    EXPECT_EQ(p.buffers().fillCount(), 4);  // the tick that brought nothing stored nothing
    EXPECT_EQ(traceColoured(), drawn);
}

// After STOP another meter's reading must not show under the new meter's name.
TEST_F(ReadingCycle, ChoosingAnotherMeterShowsNoStaleReading) {
    auto& p = startPanel("RV-7320,usb=F1;RV-7320,usb=F2");
    meter(0)->setInput("VOLT:DC", 4.25);
    p.start();
    p.tick();
    p.stop();
    ASSERT_NEAR(std::stod(p.view().devices[0].reading), 4.25, 1e-3);
    p.selectDevice(1);
    EXPECT_EQ(p.view().devices[0].label, "RV-7320-USBTMC-F2");
    // Selecting device 1 relabels row 0 and resets its reading to "0" instead of keeping 4.25.
    EXPECT_EQ(p.view().devices[0].reading, "0");
}

} // namespace
