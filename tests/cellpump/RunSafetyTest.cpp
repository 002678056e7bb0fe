// Runs that never crash or hang: a message box during START, Ctrl-C and
// SIGTERM in every wait of `cellpump log`, and a run over a real LAN socket.
#include "CellPumpFixture.h"

#include "cellpump/host/LogOptions.h"
#include "cellpump/host/LogRun.h"
#include "cellpump/host/LoggingWindow.h"
#include "cellpump/host/QtTimerHost.h"
#include "cellpump/host/StreamPrompter.h"
#include "meterlist/DmmPickCtl.h"
#include "platform/sheet/LibreOffice.h"
#include "platform/visa/Backends.h"
#include "platform/visa/InterruptGuard.h"
#include "platform/visa/backends/TcpipBackend.h"
#include "platform/visa/transports/TransportFixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <sstream>
#include <thread>

namespace cellpump_test {
namespace {

using namespace std::chrono_literals;

// A message box as the window system shows it: while it is open, the
// program's timers keep firing in a nested event loop.
class NestedLoopPrompter final : public ui::Prompter {
public:
    std::vector<std::string> texts;
    ui::PromptAnswer ask(const std::string& text, const std::string&, ui::PromptIcon, ui::PromptButtons) override {
        texts.push_back(text);
        QEventLoop loop;
        QTimer::singleShot(600, &loop, &QEventLoop::quit);
        loop.exec();
        return ui::PromptAnswer::Ok;
    }
};

void ProcessEventsFor(std::chrono::milliseconds span) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct RunSafetyTest : CellPumpTest {
    cellpump::host::QtTimerHost qtTimers;
    cellpump::host::LocalClock clock;

    cellpump::host::LogRunContext context(std::ostream& out, std::ostream& err) {
        cellpump::host::LogRunContext c;
        c.spreadsheet = spreadsheet.get();
        c.environment = cellpump::Environment{&prompter, &qtTimers, &clock, {}, {}, {}};
        c.out = &out;
        c.err = &err;
        return c;
    }
    cellpump::host::LogOptions options(std::vector<std::string> arguments) {
        std::string error;
        auto parsed = cellpump::host::ParseLogOptions(arguments, &error);
        EXPECT_TRUE(parsed) << error;
        return parsed.value_or(cellpump::host::LogOptions{});
    }
    // The readings (column B below the heading) LibreOffice finds in a saved workbook.
    static int savedReadings(const std::string& file) {
        sheet_test::LibreOffice libreOffice;
        const auto rows = libreOffice.Csv(file);
        int readings = 0;
        for (std::size_t row = 1; row < rows.size(); ++row)
            if (rows[row].size() > 1 && !rows[row][1].empty()) ++readings;
        return readings;
    }
};

// The meter drops the link on "func?", START's first question: the error
// box opens while the server is still inside START. The window's timers
// run meanwhile, and none may end (and free) the session under that call.
TEST_F(RunSafetyTest, AMessageBoxDuringStartLeavesTheSessionAliveUntilStartReturns) {
    // Lines the meter sees: "*esr?", "*idn?" (search), "*idn?", "sens:func2?"
    // (chart set-up), "func?" (START): the fifth one drops the link.
    ASSERT_TRUE(sim::installSimulatedBench("RV-7310,gpib=7,drop=5"));
    writeSettings("[Information]\r\n");
    NestedLoopPrompter boxes;
    cellpump::Environment env{&boxes, &qtTimers, &clock, {}, {}, {}};
    cellpump::host::LoggingWindow window(*spreadsheet, env);
    window.findChild<meterlist::DmmPickCtl*>("picker")->setMarkAddress("GPIB0::7::INSTR");
    window.findChild<QLineEdit*>("outEdit")->setText(QString::fromStdString(folder.file("dropped.xlsx")));
    window.show();
    ProcessEventsFor(300ms);
    auto* start = window.findChild<QPushButton*>("startButton");
    ASSERT_TRUE(start->isEnabled());
    start->click();
    ProcessEventsFor(700ms);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("Error status description:\r\n", 0), 0u) << boxes.texts[0];
    // Once START has returned the run ends normally: saved, the window idle.
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(window.findChild<QPushButton*>("stopButton")->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(folder.file("dropped.xlsx")));
}

// Ctrl-C while the meter waits, armed, for an external trigger that never
// comes: nobody can press the meter's keys, so the run ends without the
// question, its workbook is saved and the status is that of the signal.
TEST_F(RunSafetyTest, CtrlCEndsATriggerWaitAtOnceAndSavesTheWorkbook) {
    writeSettings("[Information]\r\n");
    visa::installBackend(std::make_shared<visa::backends::TcpipBackend>());
    transport_test::LoopbackPeer armedMeter([](int fd) {
        std::string line;
        while (transport_test::LoopbackPeer::readLine(fd, &line)) {
            if (line == "*idn?") transport_test::LoopbackPeer::sendAll(fd, "RIVO,RV-7320,ARMED1,1.00\n");
            else if (line == "*esr?") transport_test::LoopbackPeer::sendAll(fd, "+0\n");
            else if (line == "func?") transport_test::LoopbackPeer::sendAll(fd, "\"VOLT\"\n");
            else if (line == "syst:err?") transport_test::LoopbackPeer::sendAll(fd, "+0,\"No error\"\n");
            // "*OPC?" gets no answer: the trigger has not come.
        }
    });
    testing_support::ScopedEnv lan{"RV_VISA_RESOURCES", armedMeter.resource()};
    std::ostringstream out, err;
    cellpump::host::StreamPrompter terminal(err, ui::PromptAnswer::Yes);
    auto c = context(out, err);
    c.environment.prompter = &terminal;
    c.interrupted = [] { return visa::InterruptGuard::requested(); };
    const auto opts = options({"--resource", armedMeter.resource(), "--trigger", "--interval", "100", "--out",
                               folder.file("armed.xlsx")});
    int code = -1;
    std::chrono::milliseconds took{};
    {
        visa::InterruptGuard guard;
        std::thread ctrlC([] {
            std::this_thread::sleep_for(4000ms);
            ::kill(::getpid(), SIGINT);
        });
        const auto begun = std::chrono::steady_clock::now();
        code = cellpump::host::RunLog(opts, c);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
        ctrlC.join();
        EXPECT_EQ(visa::InterruptGuard::signalNumber(), SIGINT);
    }
    visa::removeBackend("tcpip");
    EXPECT_EQ(code, 130) << err.str();
    EXPECT_LT(took, 5000ms) << err.str();
    EXPECT_NE(err.str().find("Waiting for an External Trigger..."), std::string::npos) << err.str();
    EXPECT_TRUE(std::filesystem::exists(folder.file("armed.xlsx")));
}

// SIGTERM while sampling: the readings taken are in the saved workbook.
TEST_F(RunSafetyTest, SigtermWhileSamplingSavesTheReadingsTaken) {
    ASSERT_TRUE(sim::installSimulatedBench("RV-7320,gpib=9"));
    writeSettings("[Information]\r\n");
    std::ostringstream out, err;
    auto c = context(out, err);
    c.interrupted = [] { return visa::InterruptGuard::requested(); };
    const auto opts = options({"--resource", "GPIB0::9::INSTR", "--interval", "100", "--out", folder.file("term.xlsx")});
    int code = -1;
    {
        visa::InterruptGuard guard;
        // The signal comes once three readings are in.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (spreadsheet->Workbooks().Count() == 0) return;
            if (spreadsheet->Workbooks().Item(1).Sheets().Item(1).Range("F4").Value().ToNumber() < 3) return;
            watch.stop();
            ::raise(SIGTERM);
        });
        watch.start(20);
        code = cellpump::host::RunLog(opts, c);
        EXPECT_EQ(visa::InterruptGuard::signalNumber(), SIGTERM);
    }
    EXPECT_EQ(code, 130) << err.str();
    auto& data = spreadsheet->Workbooks().Item(1).Sheets().Item(1);
    const double readings = data.Range("F4").Value().ToNumber();
    EXPECT_GE(readings, 3);
    EXPECT_NE(out.str().find(" written to "), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("cellpump: "), std::string::npos) << "progress lines";
    EXPECT_EQ(savedReadings(folder.file("term.xlsx")), static_cast<int>(readings));
}

// rvsim over TCP: every command the server writes without a line feed is
// answered, and 20 readings reach a workbook that LibreOffice reads back.
TEST_F(RunSafetyTest, TwentyReadingsFromRvsimOverTcp) {
    writeSettings("[Information]\r\n");
    visa::installBackend(std::make_shared<visa::backends::TcpipBackend>());
    {
        transport_test::RvsimThread rvsim;
        testing_support::ScopedEnv lan{"RV_VISA_RESOURCES", rvsim.resource()};
        std::ostringstream out, err;
        auto c = context(out, err);
        const auto opts = options({"--resource", rvsim.resource(), "--interval", "20", "--count", "20", "--chart",
                                   "all", "--out", folder.file("lan.xlsx")});
        EXPECT_EQ(cellpump::host::RunLog(opts, c), 0) << err.str();
        EXPECT_TRUE(prompter.prompts.empty());
    }
    visa::removeBackend("tcpip");
    EXPECT_EQ(savedReadings(folder.file("lan.xlsx")), 20);
}

} // namespace
} // namespace cellpump_test
