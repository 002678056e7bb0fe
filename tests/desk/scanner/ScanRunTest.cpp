// Runs of the card on a simulated RV-7320, driven by a hand-moved clock:
// the commands and their order, the result grid, repetition, the start
// time, the STEP pause, and the ends of a run that go wrong.
#include "ScanBench.h"

#include <QRegularExpression>

using namespace scanner_test;
using namespace desk::scanner;

namespace {

// Keeps, in their order, only the texts that begin with the per-channel function command. rfind
// with a start position of 0 checks only position 0, so it works as a starts-with test, and every
// other command of the run is dropped.
std::vector<std::string> functionCommands(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const auto& t : texts)
        if (t.rfind("rout:scan:func ", 0) == 0) out.push_back(t);
    return out;
}

// "13:0:12" as seconds of the day.
int secondsOf(const std::string& text) {
    // Reads an unpadded "H:M:S" time. For example, "13:0:12" gives 13*3600 + 0*60 + 12 = 46812. A
    // text without exactly three parts fails the expectation and yields -1.
    const auto parts = QString::fromStdString(text).split(':');
    EXPECT_EQ(parts.size(), 3) << text;
    if (parts.size() != 3) return -1;
    return parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt();
}

// Ten channels, two of them DCV, and a scan count of 6. With two readings per scan, the six
// readings fill three rows. The expected command sequence is one function command for each channel
// 1..10 in channel order, with NONE for channels that have no function. Then come the count, the
// timer as sent and the scan start. The texts must match exactly, including the differing letter
// case of the prefixes.
TEST(ScanRunTest, TenChannelsTwoDcvScanCountSix) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.meter().setScanInput(1, 1.25);
    bench.meter().setScanInput(2, 5000.0);  // beyond every range: the card reports overload
    bench.setFunction(1, "DCV");
    bench.setFunction(2, "DCV");
    bench.session->scanCountEdited("6");
    bench.session->startReading();

    const auto texts = bench.texts();
    std::vector<std::string> expected;
    for (int k = 1; k <= 10; ++k) expected.push_back("rout:scan:func " + std::to_string(k) + (k <= 2 ? ",\"VOLT:DC\"\n" : ",\"NONE\"\n"));
    expected.push_back("Rout:scan:count 6\n");
    expected.push_back("Rout:scan:timer 0.500000\n");
    expected.push_back("route:scan\n");
    EXPECT_EQ(texts, expected);
    // The total follows the scan count as typed, not the number of grid rows.
    EXPECT_EQ(bench.session->totalReadings(), 6);
    EXPECT_EQ(bench.session->phase(), ScanPhase::Scanning);
    EXPECT_FALSE(bench.form().startButton.enabled);
    EXPECT_FALSE(bench.form().channels.enabled);

    // Ten seconds of the hand-moved clock are enough for the scan to end and for exactly one
    // fetch.
    bench.clock.advance(10000);
    EXPECT_EQ(bench.session->phase(), ScanPhase::Idle);
    EXPECT_EQ(bench.countSent("fetch?\n"), 1);
    EXPECT_EQ(bench.form().statusLabel.text, "6/6");
    const auto& grid = bench.session->grid();
    // The grid is one heading row plus 6 / 2 = 3 data rows. Its columns are the row number, Time,
    // CH1 and CH2.
    ASSERT_EQ(grid.rows(), 4);
    ASSERT_EQ(grid.columns(), 4);
    EXPECT_EQ(grid.text(0, 1), "Time");
    EXPECT_EQ(grid.text(0, 2), "CH1(DCV)");
    EXPECT_EQ(grid.text(0, 3), "CH2(DCV)");
    EXPECT_EQ(grid.columnWidth(0), 600);
    EXPECT_EQ(grid.columnWidth(2), 1580);
    // Rows are numbered from 1, and the time is the simulated clock's unpadded hour:minute:second.
    // A value such as "1.25000000" has ten characters, and the out-of-range input is shown as
    // OVLD.
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(grid.text(row, 0), std::to_string(row));
        EXPECT_EQ(grid.text(row, 1), "13:0:0");
        EXPECT_NEAR(std::stod(grid.text(row, 2)), 1.25, 1e-4) << row;
        EXPECT_EQ(grid.text(row, 2).size(), 10u);
        EXPECT_EQ(grid.text(row, 3), "OVLD") << row;
    }
    EXPECT_TRUE(bench.form().startButton.enabled);
    EXPECT_TRUE(bench.form().exportButton.enabled);
    EXPECT_TRUE(bench.prompter.prompts.empty());

    // A reply with more items than were asked for writes no row past the grid.
    std::string longReply = "+1.0E+00";
    // The reply has 20 items, which is ten rows for two channels. The grid keeps its four rows,
    // and its last cell gets the item that falls on it, one of the 2.0 values.
    for (int i = 0; i < 19; ++i) longReply += ",+2.0E+00";
    bench.session->FillScanGrid(longReply);
    EXPECT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.text(3, 3), "2.00000000");
}

// With 4W on channel 1 of a 20-channel card, channel 11 is its partner. Only 19 function commands
// go out, none of them for channel 11, and channel 1 is sent as FRES. The pair yields one reading
// per scan. After 20 s there are 20 data rows in a grid of three columns.
TEST(ScanRunTest, FourWireOnTwentyChannelsSendsNothingForThePartnerAndCountsThePairOnce) {
    ScanBench bench("RV-7320,usb=A20,scanner=20");
    bench.setFunction(1, "4W");
    bench.session->startReading();
    const auto commands = functionCommands(bench.texts());
    EXPECT_EQ(commands.size(), 19u);
    for (const auto& c : commands) EXPECT_EQ(c.find("rout:scan:func 11,"), std::string::npos);
    EXPECT_EQ(commands.front(), "rout:scan:func 1,\"FRES\"\n");
    EXPECT_EQ(bench.session->readingsPerScan(), 1);
    EXPECT_EQ(bench.session->activeChannels(), std::vector<int>{1});
    EXPECT_EQ(bench.countSent("Rout:scan:count 20\n"), 1);  // the scan count, M
    bench.clock.advance(20000);
    const auto& grid = bench.session->grid();
    EXPECT_EQ(grid.columns(), 3);
    EXPECT_EQ(grid.text(0, 2), "CH1(4W)");
    EXPECT_EQ(grid.rows(), 21);
    EXPECT_FALSE(grid.text(20, 2).empty());
}

// For channel 1, the expected 0.006 equals 0.5 / 100 + 0.001, the input over the shunt plus the
// offset. Channel 2 is current without a shunt, so it is stored as Acv in the zero-based function
// table and headed ACV. Its input of 0.5 passes through unchanged.
TEST(ScanRunTest, CurrentChannelsAreConvertedWithTheirShunt) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.meter().setScanInput(1, 0.5);
    bench.meter().setScanInput(2, 0.5);
    bench.setFunction(1, "DCI");
    bench.session->shuntEdited("100");
    bench.session->offsetEdited("0.001");
    bench.setFunction(2, "ACI");  // no shunt: measured as ACV
    // Showing channel 1 again leaves the shunt-bearing channel as the shown one. A shown current
    // channel without a shunt refuses the start, as the next test checks.
    bench.session->channelSelected(0);
    bench.session->startReading();
    EXPECT_EQ(bench.session->functionTable()[1], Acv);
    bench.clock.advance(10000);
    const auto& grid = bench.session->grid();
    EXPECT_EQ(grid.text(0, 2), "CH1(DCI)");
    EXPECT_EQ(grid.text(0, 3), "CH2(ACV)");
    EXPECT_NEAR(std::stod(grid.text(1, 2)), 0.006, 1e-7);
    EXPECT_NEAR(std::stod(grid.text(1, 3)), 0.5, 1e-4);
}

// The default shunt refuses a DCI start with an error prompt, and nothing at all is sent.
TEST(ScanRunTest, ShownCurrentChannelWithoutShuntIsRefused) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.setFunction(1, "DCI");
    bench.session->startReading();
    EXPECT_EQ(bench.prompter.texts(), std::vector<std::string>{"The value of \"R\" can't equal to 0 ! Please re-enter."});
    EXPECT_EQ(bench.prompter.prompts[0].icon, ui::PromptIcon::Error);
    EXPECT_TRUE(bench.sent.empty());
}

// Each bad entry refuses its own Start with its own prompt, in the order of the two attempts.
// Neither attempt sends anything, and the Start button stays usable.
TEST(ScanRunTest, BadTimerOrNTextIsRefusedBeforeAnythingIsSent) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.setFunction(1, "DCV");
    bench.session->timerEdited("2e");
    bench.session->startReading();
    bench.session->timerEdited("0.5");
    bench.session->scanNumberEdited("3x");
    bench.session->startReading();
    EXPECT_EQ(bench.prompter.texts(), (std::vector<std::string>{"The value of \"Timer\" is error ! Please re-enter.",
                                                                "The value of \"N Scan\" is error ! Please re-enter."}));
    EXPECT_TRUE(bench.sent.empty());
    EXPECT_TRUE(bench.form().startButton.enabled);
}

// With every channel at no function, the start is refused with one prompt. The session stays Idle.
TEST(ScanRunTest, ARunWithoutAnyChannelFunctionIsRefusedWithAMessage) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.session->startReading();
    ASSERT_EQ(bench.prompter.prompts.size(), 1u);
    EXPECT_NE(bench.prompter.prompts[0].text.find("No channel has a function"), std::string::npos);
    EXPECT_TRUE(bench.sent.empty());
    EXPECT_EQ(bench.session->phase(), ScanPhase::Idle);
    EXPECT_TRUE(bench.form().startButton.enabled);
}

// Interval and stop-after-3 are on, with two channels. Each run asks for a count of 2, which is
// one scan's readings. The loop moves 90 s in 100 ms steps. During all but the last second, Start
// is enabled exactly when the session is Idle.
TEST(ScanRunTest, ThreeScansTenSecondsApartAreAppendedThenTheSettingsComeBack) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.setFunction(1, "DCV");
    bench.setFunction(2, "2W");
    bench.session->intervalClicked(true);
    bench.session->stopAfterClicked(true);
    bench.session->scanNumberEdited("3");
    bench.session->startReading();
    EXPECT_EQ(bench.countSent("Rout:scan:count 2\n"), 1);  // one scan's readings per run

    std::vector<qint64> starts;
    for (int step = 0; step < 900; ++step) {  // 90 s
        bench.clock.advance(100);
        if (step < 890) {
            EXPECT_EQ(bench.form().startButton.enabled, bench.session->phase() == ScanPhase::Idle) << step;
        }
    }
    // The send times of the scan starts show the three runs at least 10 s apart.
    for (const auto& c : bench.sent)
        if (c.text == "route:scan\n") starts.push_back(c.atMs);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_GE(starts[1] - starts[0], 10000);
    EXPECT_GE(starts[2] - starts[1], 10000);

    // The three scans are appended as rows 1..3, each with a CH2 value, and their recorded times
    // also lie at least 10 s apart.
    const auto rows = bench.dataRows();
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[static_cast<std::size_t>(i)][0], std::to_string(i + 1));
        EXPECT_FALSE(rows[static_cast<std::size_t>(i)][3].empty());
    }
    EXPECT_GE(secondsOf(rows[1][1]) - secondsOf(rows[0][1]), 10);
    EXPECT_GE(secondsOf(rows[2][1]) - secondsOf(rows[1][1]), 10);
    EXPECT_EQ(bench.session->phase(), ScanPhase::Idle);
    EXPECT_TRUE(bench.form().startButton.enabled);
    EXPECT_TRUE(bench.form().stopAfter.enabled);
    // After the last scan, the scan counter and the append row are back at 1, ready for a fresh
    // run.
    EXPECT_EQ(bench.session->scanCounter(), 1);
    EXPECT_EQ(bench.session->appendRow(), 1);
}

// Open-ended repetition: between scans the settings and Start stay usable while the Repeat timer
// waits. Unchecking the interval stops further scans, so the count stays at 3 through the next
// minute.
TEST(ScanRunTest, OpenEndedRepetitionKeepsTheSettingsUsableUntilTheIntervalIsUnchecked) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.setFunction(1, "DCV");
    bench.session->intervalClicked(true);
    bench.session->startReading();
    bench.clock.advance(5000);
    EXPECT_TRUE(bench.form().startButton.enabled);   // between scans
    EXPECT_TRUE(bench.clock.timerActive(ScanTimer::Repeat));
    bench.clock.advance(25000);  // scans start about 11 s apart: at 0, 11 and 22 s
    EXPECT_EQ(bench.countSent("route:scan\n"), 3);
    EXPECT_EQ(bench.dataRows().size(), 3u);
    bench.session->intervalClicked(false);
    bench.clock.advance(60000);
    EXPECT_EQ(bench.countSent("route:scan\n"), 3);
}

// A start time 60 s ahead puts the session in WaitingAtTime. Nothing goes out during those 60 s.
// Within the following 1.2 s, the first command is sent after the 60000 ms mark and scanning
// begins.
TEST(ScanRunTest, NothingIsSentBeforeTheAtTime) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.setFunction(1, "DCV");
    bench.session->atTimeClicked(true);
    bench.form().atTimePicker.value = bench.clock.now().addSecs(60);
    bench.session->startReading();
    EXPECT_EQ(bench.session->phase(), ScanPhase::WaitingAtTime);
    bench.clock.advance(60000);
    EXPECT_TRUE(bench.sent.empty());
    bench.clock.advance(1200);
    ASSERT_FALSE(bench.sent.empty());
    EXPECT_GT(bench.sent.front().atMs, 60000);
    EXPECT_EQ(bench.session->phase(), ScanPhase::Scanning);
}

// In STEP mode (mode index 1), with timer 2 and count 2, the run starts with route:scan:step. The
// fetch is sent exactly 2300 ms after the last state poll. Both rows of the single channel get
// their value.
TEST(ScanRunTest, StepModeFetchWaitsForTheLastChannelsDwell) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.setFunction(1, "DCV");
    bench.session->modeSelected(1);
    bench.session->timerEdited("2");
    bench.session->scanCountEdited("2");
    bench.session->startReading();
    EXPECT_EQ(bench.countSent("route:scan:step\n"), 1);
    bench.clock.advance(20000);
    qint64 lastPoll = -1, fetch = -1;
    for (const auto& c : bench.sent) {
        if (c.text == "Rout:scan:state?\n") lastPoll = c.atMs;
        if (c.text == "fetch?\n") fetch = c.atMs;
    }
    ASSERT_GE(fetch, 0);
    EXPECT_EQ(fetch - lastPoll, 1000 + 1300);
    // The card counted the second channel when it closed; the pause lets its reading finish.
    const auto rows = bench.dataRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[1][2].empty());
}

// STEP counts a channel when it closes and reads it at the end of its dwell:
// whatever the mode of repetition, the fetch waits for the last reading.
TEST(ScanRunTest, StepModeKeepsTheLastReadingOfEveryScan) {
    // The text of each case appears in the failure trace. The timer is given as typed, and the two
    // flags choose repetition or stop-after.
    struct Case {
        const char* name;
        const char* timer;
        bool interval;
        bool stopAfter;
    };
    for (const Case& c : {Case{"timer 12, count 2", "12", false, false}, Case{"timer 2, repeated", "2", true, false},
                          Case{"timer 2, stop after 2", "2", false, true}}) {
        SCOPED_TRACE(c.name);
        ScanBench bench("RV-7320,usb=A20,scanner=10");
        bench.setFunction(1, "DCV");
        bench.setFunction(2, "DCV");
        bench.session->modeSelected(1);
        bench.session->timerEdited(c.timer);
        bench.session->scanCountEdited("2");
        if (c.interval) bench.session->intervalClicked(true);
        if (c.stopAfter) {
            bench.session->stopAfterClicked(true);
            bench.session->scanNumberEdited("2");
        }
        bench.session->startReading();
        // Sixty seconds cover every scan of each case. In the repeating case, the interval is then
        // unchecked so that no further scan starts.
        bench.clock.advance(60000);
        if (c.interval) bench.session->intervalClicked(false);
        // The streamed first prompt is built only when the expectation fails, and then at least
        // one prompt exists to read.
        EXPECT_TRUE(bench.prompter.prompts.empty()) << bench.prompter.texts().front();
        const auto rows = bench.dataRows();
        ASSERT_FALSE(rows.empty());
        // Every channel cell, from column 2 onward, must be filled in every row.
        for (const auto& row : rows)
            for (std::size_t column = 2; column < row.size(); ++column)
                EXPECT_FALSE(row[column].empty()) << "row " << row[0] << " column " << column;
    }
}

// A reading the card never delivers leaves its cell empty, and the user hears of it.
TEST(ScanRunTest, AReadingThatNeverComesIsReported) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.setFunction(1, "DCV");
    bench.setFunction(2, "DCV");
    bench.session->modeSelected(1);
    bench.session->timerEdited("5");
    bench.session->scanCountEdited("2");
    bench.session->startReading();
    while (bench.session->phase() == ScanPhase::Scanning) bench.clock.advance(100);
    bench.link->QueryMeter(0, "ABOR\n");  // the second channel closed, its reading not taken
    bench.clock.advance(60000);
    // The missing reading makes the session fetch more than once before giving up. It then reports
    // the count actually received, 1 of 2, and returns to Idle.
    EXPECT_GT(bench.countSent("fetch?\n"), 1);
    EXPECT_EQ(bench.session->phase(), ScanPhase::Idle);
    EXPECT_EQ(bench.prompter.texts(),
              std::vector<std::string>{
                  "The card gave 1 of the 2 readings of this scan; the cells of the missing readings are empty."});
    // The single row keeps CH1's value and leaves CH2 empty, and the partial result can still be
    // exported.
    const auto rows = bench.dataRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0][2].empty());
    EXPECT_TRUE(rows[0][3].empty());
    EXPECT_TRUE(bench.form().exportButton.enabled);
}

// A start that is refused says why and changes nothing: the scans appended
// so far stay, and the repetition goes on once the entry is put right.
TEST(ScanRunTest, ARefusedStartKeepsTheAppendedScansAndTheWaitingRepetition) {
    // One scan is in after 5 s, so the next row to append is 2.
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.setFunction(1, "DCV");
    bench.session->intervalClicked(true);
    bench.session->startReading();
    bench.clock.advance(5000);
    ASSERT_EQ(bench.dataRows().size(), 1u);
    ASSERT_EQ(bench.session->appendRow(), 2);

    // The user is typing "1." when the repetition falls due.
    bench.session->timerEdited("1.");
    bench.clock.advance(8000);
    EXPECT_EQ(bench.prompter.texts(), std::vector<std::string>{"The value of \"Timer\" is error ! Please re-enter."});
    EXPECT_EQ(bench.session->appendRow(), 2);
    EXPECT_TRUE(bench.clock.timerActive(ScanTimer::Repeat));
    EXPECT_EQ(bench.countSent("route:scan\n"), 1);

    // A manual Start refused in the same way leaves the repetition waiting.
    bench.session->startReading();
    EXPECT_EQ(bench.prompter.prompts.size(), 2u);
    EXPECT_TRUE(bench.clock.timerActive(ScanTimer::Repeat));
    EXPECT_EQ(bench.session->appendRow(), 2);

    // Once the timer text is valid, the next repetition runs. The appended rows stay numbered 1
    // and 2 with no gap, and both hold values.
    bench.session->timerEdited("1");
    bench.clock.advance(15000);
    EXPECT_EQ(bench.countSent("route:scan\n"), 2);
    const auto rows = bench.dataRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[1][0], "2");
    EXPECT_FALSE(rows[0][2].empty());
    EXPECT_FALSE(rows[1][2].empty());
}

// A repetition that falls due while a meter without a card is selected does
// not lose the start-time wait of the next Start.
TEST(ScanRunTest, AtTimeIsKeptAfterAMeterWithoutACardAndBack) {
    // Two meters, of which only the first has a card. Selecting the second shows no channels while
    // the repetition falls due. Back on the first, a Start with a start time 60 s ahead must still
    // wait.
    ScanBench bench("RV-7320,usb=A20,scanner=10;RV-7320,usb=A21");
    ASSERT_EQ(bench.form().devices.count(), 2);
    bench.setFunction(1, "DCV");
    bench.session->intervalClicked(true);
    bench.session->startReading();
    bench.clock.advance(5000);
    bench.session->meterSelected(1);
    ASSERT_EQ(bench.session->channelCount(), 0);
    bench.clock.advance(30000);  // the repetition falls due meanwhile
    bench.session->meterSelected(0);
    bench.setFunction(1, "DCV");
    bench.session->atTimeClicked(true);
    bench.form().atTimePicker.value = bench.clock.now().addSecs(60);
    // Clearing the record means the counts below see only the new Start. No scan is sent at 59 s,
    // one is sent by 62 s, and there is no prompt.
    bench.sent.clear();
    bench.session->startReading();
    EXPECT_EQ(bench.session->phase(), ScanPhase::WaitingAtTime);
    bench.clock.advance(59000);
    EXPECT_EQ(bench.countSent("route:scan\n"), 0);
    bench.clock.advance(3000);
    EXPECT_EQ(bench.countSent("route:scan\n"), 1);
    EXPECT_TRUE(bench.prompter.prompts.empty());
}

// Once the first meter is silenced, only one state poll is sent. The run then ends with the
// connection prompt, the Poll timer stopped, the session Idle and Start enabled.
TEST(ScanRunTest, AMeterThatStopsAnsweringEndsTheRun) {
    ScanBench bench("RV-7320,usb=A20,scanner=10", 200);
    bench.setFunction(1, "DCV");
    bench.session->startReading();
    sim::Faults silent;
    silent.silent = true;
    bench.backend->setFaults(bench.link->devices()[0].resourceName, silent);
    bench.clock.advance(2000);
    EXPECT_EQ(bench.prompter.texts(), std::vector<std::string>{"Check Device Connection"});
    EXPECT_EQ(bench.session->phase(), ScanPhase::Idle);
    EXPECT_FALSE(bench.clock.timerActive(ScanTimer::Poll));
    EXPECT_TRUE(bench.form().startButton.enabled);
    EXPECT_EQ(bench.countSent("Rout:scan:state?\n"), 1);
}

// Closing mid-run sends ABOR as the last text and stops all four timers. Two state queries 10 s
// apart give the same answer, so the card is no longer advancing.
TEST(ScanRunTest, ClosingDuringAScanStopsTheCard) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.setFunction(1, "DCV");
    bench.session->scanCountEdited("100");
    bench.session->startReading();
    bench.clock.advance(2000);
    bench.session->close();
    EXPECT_EQ(bench.texts().back(), "ABOR\n");
    for (ScanTimer t : {ScanTimer::Poll, ScanTimer::AtTime, ScanTimer::Repeat, ScanTimer::FetchWait})
        EXPECT_FALSE(bench.clock.timerActive(t));
    const std::string taken = bench.link->QueryMeter(0, "Rout:scan:state?\n");
    bench.clock.advance(10000);
    EXPECT_EQ(bench.link->QueryMeter(0, "Rout:scan:state?\n"), taken);
}

TEST(ScanRunTest, StopEndsARunLikeClosingAndKeepsTheRows) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.setFunction(1, "DCV");
    EXPECT_FALSE(bench.form().stopButton.enabled) << "nothing to stop before a run";
    bench.session->startReading();
    bench.clock.advance(5000);  // the first scan is in
    ASSERT_FALSE(bench.dataRows().empty());
    const auto rowsTaken = bench.dataRows();
    // If the first scan has already ended, a second Start makes sure there is a run to stop 200 ms
    // later.
    if (bench.session->phase() == ScanPhase::Idle) bench.session->startReading();  // the next scan, cut short
    bench.clock.advance(200);
    ASSERT_TRUE(bench.form().stopButton.enabled);
    // Stop sends ABOR, stops every timer and returns to Idle with Start enabled and Stop disabled.
    // The rows already taken stay exactly as they were, even 10 s later.
    bench.session->stopRun();
    EXPECT_EQ(bench.texts().back(), "ABOR\n");
    for (ScanTimer t : {ScanTimer::Poll, ScanTimer::AtTime, ScanTimer::Repeat, ScanTimer::FetchWait})
        EXPECT_FALSE(bench.clock.timerActive(t));
    EXPECT_EQ(bench.session->phase(), ScanPhase::Idle);
    EXPECT_EQ(bench.dataRows(), rowsTaken);
    EXPECT_TRUE(bench.form().startButton.enabled);
    EXPECT_FALSE(bench.form().stopButton.enabled);
    bench.clock.advance(10000);
    EXPECT_EQ(bench.dataRows(), rowsTaken);
}

// Twenty channels times 200 scans gives 4000 readings. The refusal names that total, no scan is
// sent and Start stays enabled.
TEST(ScanRunTest, NTimesChannelsBeyondTheCardsCountIsRefused) {
    ScanBench bench("RV-7320,usb=A20,scanner=20");
    for (int k = 1; k <= 20; ++k) bench.setFunction(k, "DCV");
    bench.session->stopAfterClicked(true);
    bench.session->scanNumberEdited("200");
    bench.session->startReading();
    ASSERT_EQ(bench.prompter.prompts.size(), 1u);
    EXPECT_NE(bench.prompter.texts()[0].find("4000 readings"), std::string::npos);
    EXPECT_EQ(bench.countSent("route:scan\n"), 0);
    EXPECT_TRUE(bench.form().startButton.enabled);
}

TEST(ScanRunTest, AGridOfMoreThan65534RowsTakesNoFurtherScan) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.setFunction(1, "DCV");
    bench.session->intervalClicked(true);
    bench.session->startReading();
    bench.clock.advance(3000);
    ASSERT_EQ(bench.dataRows().size(), 1u);
    // Unchecking ends the repetition started by the first scan, as in the open-ended test, so no
    // clock-driven scan mixes into the rows filled by hand below.
    bench.session->intervalClicked(false);
    // Appended scans, one row each, as an open-ended repetition would leave them.
    bench.session->intervalClicked(true);
    while (bench.session->grid().rows() <= ScanSession::MaxGridRows) bench.session->FillScanGrid("+1.0E+00");
    EXPECT_EQ(bench.session->grid().rows(), ScanSession::MaxGridRows + 1);
    bench.sent.clear();
    // A Start on the full grid sends nothing and shows no prompt, and Start stays enabled.
    bench.session->startReading();
    EXPECT_TRUE(bench.sent.empty());
    EXPECT_TRUE(bench.prompter.prompts.empty());
    EXPECT_TRUE(bench.form().startButton.enabled);
}

// A scan count of 0 ends the run without a prompt. Only the heading row remains, and it still
// names the channel.
TEST(ScanRunTest, AScanCountOfZeroLeavesTheHeadingsOnly) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.setFunction(1, "DCV");
    bench.session->scanCountEdited("0");
    bench.session->startReading();
    bench.clock.advance(3000);
    EXPECT_EQ(bench.session->phase(), ScanPhase::Idle);
    EXPECT_TRUE(bench.prompter.prompts.empty());
    EXPECT_EQ(bench.session->grid().rows(), 1);
    EXPECT_EQ(bench.session->grid().text(0, 2), "CH1(DCV)");
}

// A stop time 5 s in the past starts nothing, shows no prompt and leaves Start enabled.
TEST(ScanRunTest, AStopTimeAlreadyPastStartsNothing) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.setFunction(1, "DCV");
    bench.session->intervalClicked(true);
    bench.session->stopTimeClicked(true);
    bench.form().stopTimePicker.value = bench.clock.now().addSecs(-5);
    bench.session->startReading();
    EXPECT_TRUE(bench.sent.empty());
    EXPECT_TRUE(bench.prompter.prompts.empty());
    EXPECT_TRUE(bench.form().startButton.enabled);
}

} // namespace
