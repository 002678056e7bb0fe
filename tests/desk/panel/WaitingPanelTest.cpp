// The panel while a meter is slow: the window paints and names the meter it
// waits for, and the exchanges keep their order and results when they run
// behind the paint-only wait.
#include "WindowFixture.h"

#include "desk/link/ExchangeRunner.h"
#include "desk/link/InstrumentLink.h"
#include "desk/panel/ReadingLog.h"
#include "platform/ui/WindowWait.h"
#include "platform/visa/Backend.h"
#include "platform/visa/Backends.h"

#include <QCursor>
#include <QGuiApplication>
#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Every line written to a meter, with the thread that wrote it, as the meter
// receives them.
struct WireLog {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<std::thread::id> threads;
    // Appends the line and its thread id under one lock, so index i in both vectors always
    // describes the same write.
    void add(std::string line) {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
        threads.push_back(std::this_thread::get_id());
    }
};

// Passes every call through to the wrapped connection and records only writes, each tagged with
// the resource it went to.
class RecordingConnection final : public visa::Connection {
public:
    RecordingConnection(std::unique_ptr<visa::Connection> inner, std::string resource, std::shared_ptr<WireLog> log)
        : inner_(std::move(inner)), resource_(std::move(resource)), log_(std::move(log)) {}
    visa::ViStatus write(const visa::ViByte* data, std::size_t count, std::size_t* written,
                         std::chrono::milliseconds timeout) override {
        // The record is made before the inner write, so a write that then fails is still logged;
        // the text is built from count bytes, so trailing newlines stay part of the line.
        log_->add(resource_ + " < " + std::string(reinterpret_cast<const char*>(data), count));
        return inner_->write(data, count, written, timeout);
    }
    visa::ViStatus read(visa::ViByte* buffer, std::size_t count, std::size_t* got,
                        std::chrono::milliseconds timeout) override {
        return inner_->read(buffer, count, got, timeout);
    }
    visa::ViStatus clear() override { return inner_->clear(); }
    void timeoutChanged(std::chrono::milliseconds timeout) override { inner_->timeoutChanged(timeout); }

private:
    std::unique_ptr<visa::Connection> inner_;
    std::string resource_;
    std::shared_ptr<WireLog> log_;
};

// Takes the simulated bench's place under its name and records its wire.
class RecordingBackend final : public visa::Backend {
public:
    // Holds the inner backend shared, so the same simulated bench stays reachable through both the
    // recorder and the test.
    RecordingBackend(std::shared_ptr<visa::Backend> inner, std::shared_ptr<WireLog> log)
        : inner_(std::move(inner)), log_(std::move(log)) {}
    std::string name() const override { return inner_->name(); }
    visa::ResourceListing list() override { return inner_->list(); }
    bool claims(const std::string& resourceName) const override { return inner_->claims(resourceName); }
    // The inner status is returned unchanged, and out is set only when the inner open produced a
    // connection, so a failed open leaves out as the caller gave it.
    visa::ViStatus open(const std::string& resourceName, std::chrono::milliseconds openTimeout,
                        std::unique_ptr<visa::Connection>& out) override {
        std::unique_ptr<visa::Connection> connection;
        const visa::ViStatus st = inner_->open(resourceName, openTimeout, connection);
        if (connection) out = std::make_unique<RecordingConnection>(std::move(connection), resourceName, log_);
        return st;
    }

private:
    std::shared_ptr<visa::Backend> inner_;
    std::shared_ptr<WireLog> log_;
};

// Adds a WindowWait and the runner built on it to the window fixture; tests that call installWait
// send every exchange through that wait.
class WaitingPanel : public panel_test::PanelWindowOnBench {
protected:
    // The runner the program installs: cancellable, and telling the link
    // and the panel of a stop request.
    void installWait() {
        // Each exchange reaches wait.run with the name it waits for and a cancel action; the
        // second callable answers whether a stop request is pending from the wait.
        runner = std::make_unique<desk::ScopedExchangeRunner>(
            desk::CancellableRunner([this](const std::string& waitingFor, const std::function<void()>& exchange,
                                           const std::function<void()>& cancel) {
                wait.run(QString::fromStdString(waitingFor), exchange, cancel);
            }),
            [this] { return wait.stopRequestPending(); });
    }
    // The base teardown runs first, so the window and bus it tears down go while the runner still
    // exists; the runner is released only after them.
    void TearDown() override {
        PanelWindowOnBench::TearDown();
        runner.reset();
    }

    ui::WindowWait wait;
    std::unique_ptr<desk::ScopedExchangeRunner> runner;
};

// What the status line showed each time it was painted, and whether the wait
// cursor was up.
class PaintWatch : public QObject {
public:
    // Watches one label only; the filter goes in at construction, so paints before that are not
    // recorded.
    explicit PaintWatch(QLabel* label) : label_(label) { label->installEventFilter(this); }
    std::vector<std::pair<QString, bool>> seen;
    // A text counts only if it was painted while the wait cursor was up; the same text painted
    // with a normal cursor does not match.
    bool saw(const QString& text) const {
        return std::any_of(seen.begin(), seen.end(), [&](const auto& s) { return s.first == text && s.second; });
    }

protected:
    // Returns false for every event so the label still paints normally; each recorded pair is the
    // text and whether the override cursor was the wait cursor.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && event->type() == QEvent::Paint) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            seen.emplace_back(label_->text(), cursor && cursor->shape() == Qt::WaitCursor);
        }
        return false;
    }

private:
    QLabel* label_;
};

TEST_F(WaitingPanel, TheShownPanelPaintsAndNamesTheMeterWhileASlowMeterIsFoundAndRead) {
    installWait();
    std::string error;
    // The 2000 ms delay makes each reply from this one meter take 2 s.
    backend = sim::installSimulatedBench("RV-7320,usb=SN1,delay=2000", &error);
    ASSERT_NE(backend, nullptr) << error;
    bus = std::make_unique<panel_test::RecordingBus>(desk::LinkOptions{});
    window = std::make_unique<desk::panel::PanelDialog>(*bus, prompter);
    window->prepare();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* status = window->findChild<QLabel*>("statusText");
    ASSERT_NE(status, nullptr);
    PaintWatch watch(status);

    // Each reply of this meter takes 2 s: its "*IDN?" during discovery, then
    // the selection's queries.
    const auto started = std::chrono::steady_clock::now();
    window->discoverAtStart();
    // Discovery must block for at least one 2 s reply, the meter's identity query.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2s);
    const QString resource = QString::fromStdString(bus->devices().at(0).resourceName);
    // The status line must have been painted with this text during the wait, which means the
    // window kept painting while the exchange ran.
    EXPECT_TRUE(watch.saw(QString::fromUtf8("Searching %1\u2026").arg(resource)));
    EXPECT_TRUE(watch.saw(QString::fromUtf8("Waiting for %1\u2026").arg(resource)));

    // A reading taken from a slow meter: the reply is its own, not lost.
    watch.seen.clear();
    const std::string reply = bus->query(0, "read?\n");
    EXPECT_NE(reply.find("E"), std::string::npos) << reply;
    EXPECT_TRUE(watch.saw(QString::fromUtf8("Waiting for %1\u2026").arg(resource)));

    // After the exchanges end, a short pause lets the status line return to its idle text and the
    // wait cursor come down.
    QTest::qWait(400);
    EXPECT_EQ(status->text(), "ReadSpeed : 25ms");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window->widgets().deviceList->item(0)->text(), "RV-7320-USBTMC-SN1");
}

// One run of the panel: start, a function button, a reading run and STOP.
struct RunRecord {
    std::vector<std::string> wire;
    std::vector<std::thread::id> threads;
    std::vector<std::string> readings;
};

// Builds a fresh bench of three instruments behind a recording backend, runs the panel, then
// destroys panel and bus before copying the log, so writes made while they shut down are included
// in the record.
RunRecord recordRun(std::unique_ptr<desk::panel::PanelController>& panel, ui::Prompter& prompter,
                    std::unique_ptr<panel_test::RecordingBus>& bus) {
    auto log = std::make_shared<WireLog>();
    std::string error;
    auto sim = sim::installSimulatedBench("RV-7310,usb=A1;SG-100,gpib=3;RV-7320,gpib=7", &error);
    EXPECT_NE(sim, nullptr) << error;
    // The recorder replaces the simulated backend under the same name, so the bus opens meters
    // through it without knowing.
    visa::installBackend(std::make_shared<RecordingBackend>(sim, log));
    bus = std::make_unique<panel_test::RecordingBus>(desk::LinkOptions{});
    panel = std::make_unique<desk::panel::PanelController>(*bus, prompter);
    panel->initialise();
    panel->pressFunctionButton(1);
    panel->start();
    RunRecord record;
    for (int i = 0; i < 3; ++i) {
        panel->tick();
        record.readings.push_back(panel->view().devices[0].reading);
    }
    panel->stop();
    panel->selectDevice(1);
    panel.reset();
    bus.reset();
    sim::installSimulatedBench("");
    // Locked because the wait may have written from another thread; the copies are taken only
    // after everything writing has been destroyed.
    std::lock_guard lock(log->mutex);
    record.wire = log->lines;
    record.threads = log->threads;
    return record;
}

// The same run is recorded twice, first with exchanges called directly, then through the wait, and
// the two records must match line for line.
TEST_F(WaitingPanel, ExchangesKeepTheirOrderAndResultsBehindTheWait) {
    const RunRecord direct = recordRun(panel, prompter, bus);
    installWait();
    const RunRecord waited = recordRun(panel, prompter, bus);

    // More than ten lines and three readings make sure the comparison below covers a real run.
    ASSERT_GT(direct.wire.size(), 10u);
    ASSERT_EQ(direct.readings.size(), 3u);
    EXPECT_NE(direct.readings.front(), "0") << "the run took no reading";
    EXPECT_EQ(waited.wire, direct.wire);
    EXPECT_EQ(waited.readings, direct.readings);
    // Without the wait everything ran on the window thread; with it, nothing.
    for (const auto& t : direct.threads) EXPECT_EQ(t, std::this_thread::get_id());
    for (const auto& t : waited.threads) EXPECT_NE(t, std::this_thread::get_id());
}

// A log that counts what the panel stored, on the window thread.
struct CountingLog final : desk::panel::ReadingLog {
    // Atomic because the user thread in the STOP test reads it while the window thread increments
    // it.
    std::atomic<int> readings{0};
    int readingsWhenClosed = -1;
    std::chrono::steady_clock::time_point closedAt;
    Opened StartLogging(int, int) override { return {true, false}; }
    void LogReading(int, double, double) override { ++readings; }
    // Takes the count and time at the moment the log is closed, so the test can compare them with
    // the count and time of the click.
    void CloseRecordFiles() override {
        readingsWhenClosed = readings;
        closedAt = std::chrono::steady_clock::now();
    }
};

// Posts a press and a release at the button's centre; posting queues them for the event loop of
// the button's thread, so the user thread can call this.
void postClick(QWidget* button) {
    const QPoint centre = button->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(button, new QMouseEvent(type, QPointF(centre), QPointF(button->mapToGlobal(centre)),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
}

TEST_F(WaitingPanel, StopDuringASlowReadingEndsTheRunAfterThatExchangeWithNoFurtherReadingStored) {
    installWait();
    std::string error;
    backend = sim::installSimulatedBench("RV-7320,usb=SN1,delay=1500", &error);
    ASSERT_NE(backend, nullptr) << error;
    bus = std::make_unique<panel_test::RecordingBus>(desk::LinkOptions{});
    window = std::make_unique<desk::panel::PanelDialog>(*bus, prompter);
    CountingLog log;
    window->controller().setReadingLog(&log);
    window->prepare();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->discoverAtStart();
    window->controller().selectDevice(0);
    // Saving is turned on for meter 0 so each reading it takes reaches the counting log.
    window->controller().mode().saveFlags[0] = true;
    window->controller().mode().recordNumbers[0] = 1;
    auto* stopButton = window->findChild<QToolBar*>("toolBar")->widgetForAction(window->findChild<QAction*>("stopAction"));
    ASSERT_NE(stopButton, nullptr);

    window->findChild<QAction*>("startAction")->trigger();  // its "func?" takes 1.5 s as well
    ASSERT_TRUE(window->controller().running());

    // The user clicks STOP in the middle of the second reading's wait.
    std::atomic<int> readingsWhenClicked{-1};
    std::chrono::steady_clock::time_point clickedAt;
    // 2200 ms is past the 1.5 s func? reply started by START, so at least one reading should
    // already be stored when the click goes in.
    std::thread user([&] {
        std::this_thread::sleep_for(2200ms);
        readingsWhenClicked = log.readings.load();
        clickedAt = std::chrono::steady_clock::now();
        postClick(stopButton);
    });
    // The event loop must keep running for the posted click and the slow exchanges to be handled.
    QTest::qWait(4500);
    user.join();
    EXPECT_FALSE(window->controller().running());
    ASSERT_GE(readingsWhenClicked, 1) << "no reading before the click: the test clicked too early";
    EXPECT_EQ(log.readingsWhenClosed, readingsWhenClicked.load()) << "a reading was stored after STOP";
    EXPECT_EQ(log.readings, readingsWhenClicked.load());
    // 1700 ms allows one 1500 ms exchange plus 200 ms, so STOP may finish the exchange in progress
    // but not start another.
    EXPECT_LT(log.closedAt - clickedAt, 1700ms) << "STOP waited for more than the exchange in progress";
    // Clicks made during the run's waits went nowhere else.
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(WaitingPanel, ACancelledExchangeFailsAndTheNextOneGetsItsOwnReply) {
    installWait();
    std::string error;
    backend = sim::installSimulatedBench("RV-7320,usb=SN1,delay=1500", &error);
    ASSERT_NE(backend, nullptr) << error;
    // The wait's cancel button is looked up among this widget's children, so it must be shown and
    // exposed before the query starts.
    QWidget shown;
    shown.resize(300, 100);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    desk::InstrumentLink link;
    link.DiscoverMeters();
    ASSERT_EQ(link.deviceCount(), 1);

    // The user cancels the "func?" wait from its notice after half a second.
    std::thread user([&] {
        std::this_thread::sleep_for(600ms);
        // Queued onto the widget's thread; if no visible cancel button exists yet, nothing is
        // clicked and the query runs to its reply, which the time check below then catches.
        QMetaObject::invokeMethod(&shown, [&] {
            auto* cancel = shown.findChild<QPushButton*>("waitCancel");
            if (cancel && cancel->isVisible()) postClick(cancel);
        }, Qt::QueuedConnection);
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(link.QueryMeter(0, "func?\n"), "");
    const auto took = std::chrono::steady_clock::now() - started;
    user.join();
    // The reply takes 1500 ms, so finishing under 1200 ms shows the query returned on cancel
    // rather than on the reply.
    EXPECT_LT(took, 1200ms) << "the cancelled wait ran on to the reply";
    EXPECT_TRUE(wait.lastCallCancelled());
    EXPECT_EQ(link.lastExchangeStatus(), visa::VI_ERROR_ABORT);

    // The late "VOLT" never answers the next query.
    const std::string reply = link.QueryMeter(0, "read?\n");
    // A success status and no cancel on this call show that the reply came from this query and not
    // from the late answer of the cancelled one.
    EXPECT_NE(reply.find('E'), std::string::npos) << reply;
    EXPECT_EQ(link.lastExchangeStatus(), visa::VI_SUCCESS);
    EXPECT_FALSE(wait.lastCallCancelled());
}

} // namespace
