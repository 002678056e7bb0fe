// Logging runs on a simulated meter with a fake clock: start and stop rules,
// pause, trigger, second display, chart names, scroll bars, toolbar states
// and the exchange error reports.
#include "CellPumpFixture.h"

#include "cellpump/Logging.h"
#include "platform/sheet/Workbook.h"
#include "platform/visa/backends/DefaultBackends.h"
#include "platform/visa/transports/TransportFixtures.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string_view>

namespace cellpump_test {
namespace {

struct LoggingTest : CellPumpTest {
    sheet::Worksheet* data = nullptr;
    std::shared_ptr<sim::SimBackend> backend;

    void SetUp() override {
        CellPumpTest::SetUp();
        writeSettings("[Information]\r\n");
    }
    void bench(const std::string& text) {
        std::string error;
        backend = sim::installSimulatedBench(text, &error);
        ASSERT_TRUE(backend) << error;
        put("SetApp", DispatchValue::Object(*spreadsheet));
        call("FindDevice");
        ASSERT_GE(server->m_DevCount, 1);
        call("GetIDN", {I(0)});
        put("wkSesn", I(server->m_IDNSesn));
        auto& book = spreadsheet->Workbooks().Add();
        data = &book.Sheets().Item(1);
        data->SetName("Data");
        data->Range("A1").SetValue("Time");
        data->Range("B1").SetValue("Reading");
        data->Range("C1").SetValue("Second");
    }
    // Sets up a run through the automation calls in this order: sheet first, then chart, reading
    // limit, begin rule and stop rule. As these tests use them, begin 1 starts at once, 2 waits
    // for SetAtTime and 3 waits for an external trigger. Stop rule 0 runs until StopTimer, 1 stops
    // after the limit and 2 stops at SetStopTime. Names such as SetTerimnatingUpon are the calls'
    // own.
    void prepareRun(int chartMode, int begin, int stopRule, int limit = 0) {
        call("SetSheet", {DispatchValue::Object(*data)});
        call("AddChart", {I(chartMode), B(false)});
        call("SetNumberOfReading", {I(limit)});
        call("SetBegin", {I(begin)});
        call("SetTerimnatingUpon", {I(stopRule)});
    }
    // Counts consecutive non-empty cells in column B from row 2 and stops at the first missing or
    // empty cell, so a gap hides any rows after it. Example: B2..B4 filled and B5 empty ends the
    // loop at row 5, giving 3.
    int rowsFilled() const {
        int row = 2;
        while (data->CellAt(row, 2) && !data->CellAt(row, 2)->value.IsEmpty()) ++row;
        return row - 2;
    }
    double cell(const char* address) { return data->Range(address).Value().ToNumber(); }
    // Encodes the first nine toolbar controls, one character each: '-' for hidden, 'E' for visible
    // and enabled, 'd' for visible but disabled. "E-----dEE" is the state these tests expect while
    // a run is sampling.
    std::string buttons() {
        std::string states;
        auto controls = spreadsheet->CommandBars().Item("QUILM RV-Sheet").Controls();
        for (int n = 1; n <= 9; ++n)
            states += !controls.Item(n).Visible() ? '-' : controls.Item(n).Enabled() ? 'E' : 'd';
        return states;
    }
    bool running() { return server->Module().logging.running; }
    // Writes raw text to the session in wkSesn without going through the module's calls; the byte
    // count and the status are ignored.
    void direct(const std::string& command) {
        visa::ViUInt32 count = 0;
        visa::viWrite(server->wkSesn, reinterpret_cast<const visa::ViByte*>(command.data()),
                      static_cast<visa::ViUInt32>(command.size()), &count);
    }
};

TEST_F(LoggingTest, CountStopRuleEndsAfterExactlyTheLimit) {
    bench("RV-7310,usb=SN1");
    // A limit of 0 still yields one reading, hence max(limit, 1). At a 100 ms interval, 3000 ms
    // would allow about 30 ticks, so the exact count shows the stop rule ended the run.
    for (int limit : {10, 0, 1}) {
        prepareRun(0, 1, 1, limit);
        call("StartTimer", {I(100)});
        EXPECT_EQ(buttons(), "E-----dEE");
        timers.advance(3000);
        const int expected = std::max(limit, 1);
        EXPECT_EQ(rowsFilled(), expected) << limit;
        // F4 holds the number of readings taken in the run.
        EXPECT_EQ(cell("F4"), expected);
        EXPECT_FALSE(running());
        EXPECT_EQ(timers.active(), 0u);
        EXPECT_EQ(buttons(), "EEEEEEddd");
        EXPECT_EQ(spreadsheet->StatusBar(), "Ready");
        EXPECT_EQ(data->Range("A2").NumberFormat(), "hh:mm:ss.0");
        EXPECT_TRUE(data->Range("A2").Value().IsDate());
        // Clears B2..B12 so the next pass counts only its own rows; 11 rows cover the largest
        // limit of 10 plus one.
        for (int row = 2; row < 13; ++row) data->Cells(row, 2).SetValue(sheet::Variant());
    }
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(LoggingTest, PauseWritesNothingAndResumeGoesOnFromTheNextRow) {
    bench("RV-7310,usb=SN1");
    prepareRun(0, 1, 0);
    call("StartTimer", {I(100)});
    // 350 ms at a 100 ms interval gives three readings.
    timers.advance(350);
    ASSERT_EQ(rowsFilled(), 3);
    call("PauseTimer");
    EXPECT_EQ(buttons(), "E-----EdE");
    timers.advance(1000);
    EXPECT_EQ(rowsFilled(), 3);
    call("Stop_Pause");
    EXPECT_EQ(buttons(), "E-----dEE");
    timers.advance(100);
    ASSERT_EQ(rowsFilled(), 4);
    // The time stamps show the gap of the pause.
    const double gapSeconds = (cell("A5") - cell("A4")) * 86400;
    EXPECT_NEAR(gapSeconds, 1.1, 0.01);
    call("StopTimer");
    EXPECT_EQ(buttons(), "EEEEEEddd");
    EXPECT_EQ(timers.active(), 0u);
    // A second run on the same sheet writes from row 2 again.
    prepareRun(0, 1, 1, 1);
    // Empties only B2, so a non-empty B2 afterwards proves the new run wrote row 2 rather than
    // continuing below the old rows.
    data->Cells(2, 2).SetValue(sheet::Variant());
    call("StartTimer", {I(100)});
    timers.advance(200);
    EXPECT_FALSE(data->Range("B2").Value().IsEmpty());
}

TEST_F(LoggingTest, StartTimeRules) {
    bench("RV-7310,usb=SN1");
    // A start time already past: sampling begins with the first one-second tick.
    call("SetSheet", {DispatchValue::Object(*data)});
    call("SetAtTime", {T("2020/01/01 00:00:00")});
    prepareRun(0, 2, 1, 1);
    // SetAtTime stores its date in F1.
    EXPECT_TRUE(data->Range("F1").Value().IsDate());
    call("StartTimer", {I(100)});
    timers.advance(1050);
    EXPECT_EQ(rowsFilled(), 0);
    timers.advance(100);
    EXPECT_EQ(rowsFilled(), 1);

    // A start time a minute ahead: waiting, nothing written.
    data->Cells(2, 2).SetValue(sheet::Variant());
    // Now plus 60 s, expressed in days, is formatted in the same "YYYY/MM/DD hh:mm:ss" form as the
    // past date above. Seconds are truncated, so the start can fall up to a second earlier.
    const auto when = sheet::DateFromSerial(timers.Now() + 60.0 / 86400);
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", when.year, when.month, when.day, when.hour,
                  when.minute, static_cast<int>(when.second));
    call("SetSheet", {DispatchValue::Object(*data)});
    call("SetAtTime", {T(text)});
    prepareRun(0, 2, 1, 1);
    call("StartTimer", {I(100)});
    // 30 s into the one-minute wait, nothing is written; by 62 s the start has passed and one
    // reading exists.
    timers.advance(30000);
    EXPECT_EQ(rowsFilled(), 0);
    EXPECT_EQ(spreadsheet->StatusBar(), "Waiting time...");
    timers.advance(32000);
    EXPECT_EQ(rowsFilled(), 1);
    // Text that does not parse as a date is rejected with an AutomationError.
    EXPECT_THROW(call("SetAtTime", {T("tomorrow")}), sheet::AutomationError);
}

TEST_F(LoggingTest, StopTimeFromAnEmptyReferenceCellStopsAfterTheFirstReading) {
    bench("RV-7310,usb=SN1");
    prepareRun(0, 1, 2);
    call("SetStopTime", {T("0"), T("0"), T("5")});
    // The stop time lands in F3 as a fraction of a day: 5 s is 5/86400.
    EXPECT_NEAR(cell("F3") * 86400, 5, 1e-6);
    call("StartTimer", {I(100)});
    timers.advance(1000);
    EXPECT_EQ(rowsFilled(), 1);
    EXPECT_FALSE(running());
}

TEST_F(LoggingTest, SecondDisplayGoesIntoColumnCAndDecimalCommasAreRead) {
    bench("RV-7310,usb=SN1");
    // Selects a second function on the meter before the chart is added, so prepareRun with chart
    // mode 1 finds a second display.
    direct("SENS:FUNC2 \"VOLT:AC\"\n");
    prepareRun(1, 1, 1, 3);
    EXPECT_TRUE(server->Module().logging.secondDisplay);
    call("StartTimer", {I(100)});
    timers.advance(500);
    ASSERT_EQ(rowsFilled(), 3);
    for (int row = 2; row <= 4; ++row) EXPECT_TRUE(data->Cells(row, 3).Value().IsNumber()) << row;
    EXPECT_EQ(cell("F6"), 3);
    EXPECT_EQ(spreadsheet->Workbooks().Item(1).Charts().Count(), 1);

    // Per these cases, ReadingNumber accepts a comma as the decimal point and parses leading
    // digits ("12abc" gives 12). Text it cannot read, including "OVLD", hex, "inf" and the empty
    // string, gives 0.
    const std::pair<const char*, double> cases[] = {
        {"+1,234E+00", 1.234}, {"OVLD", 0}, {"-2.5e-3", -0.0025}, {"", 0}, {"+9.90000000E+37", 9.9e37},
        {"0x10", 0}, {"inf", 0}, {"12abc", 12},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(cellpump::ReadingNumber(text), value) << text;
}

TEST_F(LoggingTest, StripChartNamesFollowTheExactFormulas) {
    bench("RV-7320,usb=SN2");
    prepareRun(2, 1, 1, 1);
    auto& names = data->Names();
    EXPECT_FALSE(server->Module().logging.secondDisplay);
    // When strip-chart mode is on, the series is the last DmmPoints rows. Example: a count of 10
    // and 3 points makes OFFSET start 7 rows below R2C1 and take 3 rows; otherwise it takes all
    // DmmCount rows from R2C1.
    EXPECT_EQ(names.Item("DmmyAxis").RefersToR1C1(),
              "=IF(Data!DmmisStripChart,OFFSET(Data!R2C1,Data!DmmCount-Data!DmmPoints,1,Data!DmmPoints,1),"
              "OFFSET(Data!R2C1,0,1,Data!DmmCount,1))");
    EXPECT_EQ(names.Item("DmmxAxis").RefersToR1C1(),
              "=IF(Data!DmmisStripChart,OFFSET(Data!R2C1,Data!DmmCount-Data!DmmPoints,0,Data!DmmPoints,1),"
              "OFFSET(Data!R2C1,0,0,Data!DmmCount,1))");
    EXPECT_EQ(names.Item("DmmisStripChart").RefersToR1C1(), "=Data!DmmPoints<=Data!DmmCount");
    // The count is read from F6 and the point window from F8.
    EXPECT_EQ(names.Item("DmmCount").RefersToR1C1(), "=Data!R6C6");
    EXPECT_EQ(names.Item("DmmPoints").RefersToR1C1(), "=Data!R8C6");
    EXPECT_EQ(names.Item("DmmDataRef").RefersToR1C1(), "=Data!R1C1");
    EXPECT_EQ(names.Find("Dmmy2Axis"), nullptr);
    // Chart mode 0 defines nothing more and still counts.
    data->SetName("Other sheet");
    call("AddChart", {I(0), B(false)});
    EXPECT_EQ(names.Count(), 6);
}

TEST_F(LoggingTest, ScrollBarsTakeTheRunLength) {
    bench("RV-7320,usb=SN2");
    for (const char* name : {"Scroll Bar 1", "Scroll Bar 2"})
        data->Shapes().AddFormControl(sheet::xlScrollBar, 300, 20, 100, 15).SetName(name);
    // F8 seeds the point window that the second scroll bar keeps as its value.
    data->Range("F8").SetValue(3.0);
    prepareRun(2, 1, 1, 5);
    call("StartTimer", {I(100)});
    timers.advance(1000);
    ASSERT_EQ(rowsFilled(), 5);
    auto& first = data->Shapes().Item("Scroll Bar 1").ControlFormat();
    auto& second = data->Shapes().Item("Scroll Bar 2").ControlFormat();
    // The first bar tracks the reading count in F6, so after 5 readings both its maximum and its
    // value are 5.
    EXPECT_EQ(first.Max(), 5);
    EXPECT_EQ(first.Value(), 5);
    EXPECT_EQ(first.LinkedCell(), "$F$6");
    EXPECT_EQ(second.Max(), 5);
    EXPECT_EQ(second.Value(), 3);
    EXPECT_EQ(second.LinkedCell(), "$F$8");

    // A run that ends before any reading, and a very long one.
    prepareRun(2, 1, 1, 5);
    call("StartTimer", {I(100)});
    call("StopTimer");
    // A run stopped before any reading still gives the bars a maximum of 1.
    EXPECT_EQ(first.Max(), 1);
    // A freshly built Logging reads the worksheet from the module state, so it is set here
    // directly.
    server->Module().logging.worksheet = data;
    cellpump::Logging(server->Module(), cellpump::Environment{&prompter, &timers, &timers, {}, {}, {}}).ConfigureScrollBars(40002);
    // For a run length of 40002, both bars' maximum comes out as 29998.
    EXPECT_EQ(first.Max(), 29998);
    EXPECT_EQ(second.Max(), 29998);
}

TEST_F(LoggingTest, TriggerWaitAnsweredNoKeepsWaiting) {
    bench("RV-7310,usb=SN1");
    prepareRun(0, 3, 1, 1);
    call("StartTimer", {I(100)});
    // Scripts the answer to the prompt that StopTimer raises while waiting for the trigger;
    // answering No keeps the run waiting.
    prompter.script = {ui::PromptAnswer::No};
    call("StopTimer");
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].buttons, ui::PromptButtons::YesNo);
    EXPECT_EQ(prompter.prompts[0].defaultAnswer, ui::PromptAnswer::No);  // style 324
    EXPECT_EQ(prompter.prompts[0].text.rfind("Waiting for an External Trigger:\r\n", 0), 0u);
    EXPECT_TRUE(running());
    // The simulated trigger comes at once: the next poll starts sampling.
    timers.advance(1000);
    EXPECT_EQ(spreadsheet->StatusBar(), "Waiting for an External Trigger...");
    timers.advance(200);
    EXPECT_EQ(rowsFilled(), 1);
    EXPECT_FALSE(running());
}

TEST_F(LoggingTest, LostConnectionReportsTheStatusAloneAndStops) {
    bench("RV-7310,usb=SN1");
    prepareRun(0, 1, 0);
    call("StartTimer", {I(100)});
    timers.advance(250);
    ASSERT_EQ(rowsFilled(), 2);
    sim::Faults faults;
    // The simulated link drops after one more exchange, so the next tick fails.
    faults.dropAfter = 1;
    backend->setFaults(server->m_IDNAddr, faults);
    timers.advance(100);
    ASSERT_EQ(prompter.prompts.size(), 1u);
    // No error queue to ask on a lost link: the status description alone.
    std::string description = visa::statusDescription(visa::VI_ERROR_CONN_LOST);
    while (!description.empty() && description.back() == ' ') description.pop_back();
    EXPECT_EQ(prompter.prompts[0].text, "Error status description:\r\n" + description);
    EXPECT_EQ(prompter.prompts[0].caption, "QUILM RV-Sheet");
    EXPECT_FALSE(running());
    EXPECT_EQ(rowsFilled(), 2);
    EXPECT_EQ(buttons(), "EEEEEEddd");
}

// A meter on the LAN, played on a loopback peer's thread: `onTick` gets the
// bytes heard and not yet cleared, after every arrival and at least every
// millisecond, and returns false once its client is gone. It plays until
// the client hangs up (or for 30 s, so that a failing test never hangs).
transport_test::LoopbackPeer::Script LanMeter(std::function<bool(int fd, std::string& heard)> onTick) {
    // Polls for at most 1 ms per round, so onTick also runs when nothing arrives. A recv of 0 or
    // less (peer closed or error) ends the script.
    return [onTick = std::move(onTick)](int fd) {
        std::string heard;
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             std::chrono::steady_clock::now() < until;) {
            pollfd incoming{fd, POLLIN, 0};
            if (::poll(&incoming, 1, 1) > 0) {
                char buffer[256];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) return;
                heard.append(buffer, static_cast<std::size_t>(n));
            }
            if (!onTick(fd, heard)) return;
        }
    };
}

// MSG_NOSIGNAL turns a send to a closed peer into an error return instead of SIGPIPE. The result
// is true only when the whole buffer goes out in one call.
bool Sent(int fd, std::string_view bytes) {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Never answers "read?" but reports its error queue.
bool QuietMeter(int fd, std::string& heard) {
    // Bytes such as "read?" pile up unanswered in heard until the error-queue query arrives; then
    // everything is cleared and one queue entry is sent.
    if (heard.find("syst:err?") == std::string::npos) return true;
    heard.clear();
    return Sent(fd, "-113,\"Undefined header\"\n");
}

TEST_F(LoggingTest, FailedReadReportsTheMetersErrorQueueFirst) {
    transport_test::LoopbackPeer peer(LanMeter(QuietMeter));
    visa::installDefaultBackends();
    transport_test::VisaSession meter(peer.resource(), 300, 2000);
    ASSERT_EQ(meter.openStatus, visa::VI_SUCCESS);
    server->Module().logging.workingSession = meter.vi;
    cellpump::Logging logging(server->Module(), cellpump::Environment{&prompter, &timers, &timers, {}, {}, {}});
    // The meter never answers "read?", so the read fails. The module then asks the error queue,
    // and the meter's entry opens the prompt text before "\r\n".
    ASSERT_TRUE(logging.SendCommand("read?\n"));
    EXPECT_FALSE(logging.ReadReply().has_value());
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text.rfind("Error status description:\r\n-113,\"Undefined header\"\r\n", 0), 0u)
        << prompter.prompts[0].text;
}

// Its answer to "read?" never ends where a reply should: a good value
// padded to 330 bytes, or "7" trickling without end.
enum class Runaway { Padded, Trickle };
// Padded sends one 330-byte reply: 15 characters of value, spaces up to 329 bytes, then '\n'.
// Trickle sends "7" on every tick from "read?" on, so the reply never ends; the script stops when
// a send fails.
auto RunawayMeter(Runaway reply) {
    return [reply, trickling = false](int fd, std::string& heard) mutable {
        if (heard.find("read?") != std::string::npos) {
            heard.clear();
            if (reply == Runaway::Padded) {
                std::string padded = "+1.23450000E+00";
                padded.resize(329, ' ');
                padded += '\n';
                if (!Sent(fd, padded)) return false;
            } else {
                trickling = true;
            }
        }
        return !trickling || Sent(fd, "7");
    };
}

TEST_F(LoggingTest, AReplyThatDoesNotEndWithinItsBufferStoresNoReading) {
    visa::installDefaultBackends();
    for (const auto reply : {Runaway::Padded, Runaway::Trickle}) {
        SCOPED_TRACE(reply == Runaway::Padded ? "padded" : "trickle");
        prompter.prompts.clear();
        transport_test::LoopbackPeer peer(LanMeter(RunawayMeter(reply)));
        transport_test::VisaSession meter(peer.resource(), 5000, 2000);
        ASSERT_EQ(meter.openStatus, visa::VI_SUCCESS);
        // Each pass gets a fresh sheet, and the state is set by hand to look like a running run on
        // row 2. A single SampleTick then exercises the read path.
        auto& sheet = spreadsheet->Workbooks().Add().Sheets().Item(1);
        auto& state = server->Module().logging;
        state.workingSession = meter.vi;
        state.worksheet = &sheet;
        state.running = true;
        state.row = 2;
        state.chartMode = 0;
        cellpump::Logging logging(server->Module(), cellpump::Environment{&prompter, &timers, &timers, {}, {}, {}});
        logging.SampleTick();
        // The reading is dropped whole: B2 stays empty, the run ends and one error prompt is
        // shown.
        EXPECT_TRUE(sheet.Range("B2").Value().IsEmpty()) << sheet.Range("B2").Value().ToText();
        EXPECT_FALSE(state.running);
        ASSERT_EQ(prompter.prompts.size(), 1u);
        EXPECT_EQ(prompter.prompts[0].icon, ui::PromptIcon::Error);
        EXPECT_NE(prompter.prompts[0].text.find("the reading did not arrive"), std::string::npos)
            << prompter.prompts[0].text;
    }
}

// The simulated meter's overlong replies end, but far past the buffer.
TEST_F(LoggingTest, AnOverlongSimulatedReplyEndsTheRunWithoutAReading) {
    bench("RV-7310,usb=SN1");
    prepareRun(0, 1, 0);
    call("StartTimer", {I(100)});
    // 150 ms at a 100 ms interval gives one reading before the overlong fault is switched on.
    timers.advance(150);
    ASSERT_EQ(rowsFilled(), 1);
    sim::Faults faults;
    faults.overlong = true;
    backend->setFaults(server->m_IDNAddr, faults);
    timers.advance(300);
    EXPECT_EQ(rowsFilled(), 1);
    EXPECT_FALSE(running());
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].icon, ui::PromptIcon::Error);
}

} // namespace
} // namespace cellpump_test
