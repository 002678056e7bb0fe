// The host's window as a user meets it: the meter list after a search, the
// search naming what it asks, and the status line of a paused run. Real
// widgets on the offscreen platform, simulated meters and a loopback peer.
#include "CellPumpFixture.h"

#include "cellpump/host/LoggingWindow.h"
#include "cellpump/host/QtTimerHost.h"
#include "meterlist/DmmPickCtl.h"
#include "platform/visa/Backends.h"
#include "platform/visa/backends/TcpipBackend.h"
#include "platform/visa/transports/TransportFixtures.h"
#include "sim/BenchSpec.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <memory>
#include <thread>

namespace cellpump_test {
namespace {

using namespace std::chrono_literals;

// The window, noting every text its status line is given during waits.
class WatchedWindow final : public cellpump::host::LoggingWindow {
public:
    using LoggingWindow::LoggingWindow;
    void showWaitStatus(const QString& text) override {
        if (!text.isEmpty()) waitTexts.push_back(text);
        LoggingWindow::showWaitStatus(text);
    }
    std::vector<QString> waitTexts;
};

struct LoggingWindowTest : CellPumpTest {
    cellpump::host::QtTimerHost qtTimers;
    cellpump::host::LocalClock clock;
    std::unique_ptr<WatchedWindow> window;
    meterlist::DmmPickCtl* picker = nullptr;
    QTreeWidget* list = nullptr;

    void openWindow() {
        window = std::make_unique<WatchedWindow>(*spreadsheet, cellpump::Environment{&prompter, &qtTimers, &clock, {}, {}, {}});
        picker = window->findChild<meterlist::DmmPickCtl*>("picker");
        list = picker->findChild<QTreeWidget*>("lvwDmm");
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        window.reset();
        CellPumpTest::TearDown();
    }
    // The user, on a thread of its own: clicks the wait's Cancel whenever it
    // shows while the status line names `waitingFor`, counting the clicks in
    // `clicks` (shared with the clicks still queued when the test ends).
    [[nodiscard]] std::jthread ClickCancelWhile(const QString& waitingFor, std::shared_ptr<std::atomic<int>> clicks) {
        return std::jthread([this, waitingFor, clicks](std::stop_token stop) {
            while (!stop.stop_requested()) {
                std::this_thread::sleep_for(200ms);
                QMetaObject::invokeMethod(
                    window.get(),
                    [this, waitingFor, clicks] {
                        auto* cancel = window->findChild<QPushButton*>("waitCancel");
                        if (!cancel || !cancel->isVisible() || !cancel->isEnabled() || !status().contains(waitingFor))
                            return;
                        QTest::mouseClick(cancel, Qt::LeftButton);
                        ++*clicks;
                    },
                    Qt::QueuedConnection);
            }
        });
    }
    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(name); }
    QString status() const { return window->findChild<QLabel*>("statusLabel")->text(); }
    // Processes events until `done` holds or `limit` passes.
    template <class Done>
    static bool waitFor(Done done, std::chrono::milliseconds limit = 10s) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > limit.count()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
};

// Connect must act on a row the user sees: the first meter is selected
// after a search; an empty list offers nothing and says so.
TEST_F(LoggingWindowTest, TheFirstMeterIsSelectedAndAnEmptyListIsOff) {
    ASSERT_TRUE(sim::installSimulatedBench("SG-100,gpib=3"));
    openWindow();
    window->FindMeters();
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_EQ(status(), "No RV-7310 or RV-7320 found");
    EXPECT_FALSE(button("startButton")->isEnabled());

    ASSERT_TRUE(sim::installSimulatedBench("RV-7310,gpib=7;RV-7320,gpib=9"));
    window->FindMeters();
    EXPECT_TRUE(picker->isEnabled());
    EXPECT_EQ(status(), "2 meters found: select one and press Connect");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    QTest::mouseClick(picker->findChild<QPushButton*>("cmdConnect"), Qt::LeftButton);
    EXPECT_EQ(picker->markAddress(), "GPIB0::7::INSTR");
    EXPECT_TRUE(waitFor([&] { return button("startButton")->isEnabled(); }, 1s));
    EXPECT_EQ(status(), "2 meters found");

    // A marked meter stays marked through the next search; no other row is chosen for it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
    QTest::mouseClick(picker->findChild<QPushButton*>("cmdConnect"), Qt::LeftButton);
    window->FindMeters();
    EXPECT_EQ(picker->markAddress(), "GPIB0::9::INSTR");
    EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    EXPECT_FALSE(list->topLevelItem(0)->isSelected());

    // The marked meter is gone: the mark goes and the first meter is selected again.
    ASSERT_TRUE(sim::installSimulatedBench("RV-7310,gpib=7"));
    window->FindMeters();
    EXPECT_EQ(picker->markAddress(), "");
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_FALSE(button("startButton")->isEnabled());
}

// Two meters of one model on GPIB differ only in their serial numbers, which
// the list shows; every cell's text fits its column and the columns fit the
// list, so nothing is cut and nothing scrolls.
TEST_F(LoggingWindowTest, MetersOfOneModelAreToldApartAndEveryCellShowsWhole) {
    const std::string bench = "RV-7310,gpib=7;RV-7310,gpib=9;RV-7320,usb=SIM20001";
    ASSERT_TRUE(sim::installSimulatedBench(bench));
    openWindow();
    window->FindMeters();
    QTest::qWait(200);  // the window takes the width the picker asks for
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const auto meters = sim::parseBenchSpec(bench).instruments;
    const int addressColumn = 3;
    auto shownIdentity = [&](int row) {
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column)
            if (column != addressColumn) cells << list->topLevelItem(row)->text(column);
        return cells;
    };
    EXPECT_EQ(list->topLevelItem(0)->text(1), list->topLevelItem(1)->text(1)) << "one model";
    EXPECT_NE(shownIdentity(0), shownIdentity(1));
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(shownIdentity(row).contains(QString::fromStdString(meters[static_cast<std::size_t>(row)].meter.serial)))
            << shownIdentity(row).join('|').toStdString();

    const QFontMetrics metrics = list->fontMetrics();
    int total = 0;
    for (int column = 0; column < list->columnCount(); ++column) {
        total += list->columnWidth(column);
        for (int row = 0; row < 3; ++row) {
            const QString text = list->topLevelItem(row)->text(column);
            EXPECT_GT(list->columnWidth(column), metrics.horizontalAdvance(text)) << text.toStdString();
        }
    }
    EXPECT_LE(total, list->viewport()->width());
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(picker->findChild<QPushButton*>("cmdDisconnect")->geometry().right() <= list->geometry().right());
}

// A silent resource holds the search for its time-out: the status line names
// each resource as it is asked, with the meters found before it.
TEST_F(LoggingWindowTest, TheSearchNamesEachResourceItAsks) {
    // Slow enough to be seen, and it answers.
    ASSERT_TRUE(sim::installSimulatedBench("RV-7320,gpib=9,delay=400"));
    visa::installBackend(std::make_shared<visa::backends::TcpipBackend>());
    {
        // Hears the first question, says nothing for a while, then hangs up.
        transport_test::LoopbackPeer silent([](int fd) {
            std::string line;
            transport_test::LoopbackPeer::readLine(fd, &line);
            std::this_thread::sleep_for(900ms);
        });
        testing_support::ScopedEnv lan{"RV_VISA_RESOURCES", silent.resource()};
        openWindow();
        window->FindMeters();
        EXPECT_EQ(list->topLevelItemCount(), 1);
        const std::vector<QString> expected{
            QString::fromUtf8("Searching GPIB0::9::INSTR\u2026 (no meter found yet)"),
            QString::fromStdString("Searching " + silent.resource() + "\u2026 (1 meter found)")};
        for (const auto& text : expected)
            EXPECT_NE(std::find(window->waitTexts.begin(), window->waitTexts.end(), text), window->waitTexts.end())
                << text.toStdString() << " in " << QStringList(window->waitTexts.begin(), window->waitTexts.end()).join(" | ").toStdString();
    }
    visa::removeBackend("tcpip");
    // After the search the line tells its outcome, not what it was waiting for.
    ASSERT_TRUE(waitFor([&] { return status().startsWith("1 meter found:"); }, 2s)) << status().toStdString();
}

// A silent resource holds each probe of a search for its whole time-out:
// the wait's Cancel ends the search at once with the meters found before
// it, and the next search waits for a slow meter as before.
TEST_F(LoggingWindowTest, CancelEndsASearchHeldByASilentResource) {
    ASSERT_TRUE(sim::installSimulatedBench("RV-7320,gpib=9,delay=400"));
    visa::installBackend(std::make_shared<visa::backends::TcpipBackend>());
    openWindow();
    {
        // Hears the question and says nothing until it is hung up on.
        transport_test::LoopbackPeer silent([](int fd) {
            const auto until = std::chrono::steady_clock::now() + 40s;
            pollfd peer{fd, POLLIN, 0};
            char byte;
            while (std::chrono::steady_clock::now() < until)
                if (::poll(&peer, 1, 50) > 0 && ::recv(fd, &byte, 1, 0) <= 0) return;
        });
        testing_support::ScopedEnv lan{"RV_VISA_RESOURCES", silent.resource()};
        const auto cancelled = std::make_shared<std::atomic<int>>(0);
        const std::jthread user = ClickCancelWhile(QStringLiteral("TCPIP"), cancelled);
        QElapsedTimer searching;
        searching.start();
        window->FindMeters();
        EXPECT_EQ(*cancelled, 1);
        EXPECT_LT(searching.elapsed(), 10000) << "the probe's time-out is 30 s";
        EXPECT_EQ(list->topLevelItemCount(), 1);
        EXPECT_TRUE(waitFor([&] { return status() == "1 meter found: select one and press Connect"; }, 2s))
            << status().toStdString();
    }
    visa::removeBackend("tcpip");
    window->FindMeters();
    EXPECT_EQ(list->topLevelItemCount(), 1) << "a slow meter is waited for again";
}

// A meter that falls silent during a run holds each reading, and the
// question for its error queue after it, for 30 s: Cancel ends each wait at
// once, the run ends with the error told, and its readings are saved.
TEST_F(LoggingWindowTest, CancelEndsAReadingHeldByAMeterFallenSilent) {
    const auto bench = sim::installSimulatedBench("RV-7320,gpib=9");
    ASSERT_TRUE(bench);
    writeSettings("[Information]\r\n");
    openWindow();
    window->FindMeters();
    QTest::mouseClick(picker->findChild<QPushButton*>("cmdConnect"), Qt::LeftButton);
    const std::string out = folder.file("silent.xlsx");
    window->findChild<QLineEdit*>("outEdit")->setText(QString::fromStdString(out));
    window->findChild<QSpinBox*>("intervalBox")->setValue(100);
    ASSERT_TRUE(waitFor([&] { return button("startButton")->isEnabled(); }, 1s));
    button("startButton")->click();
    ASSERT_TRUE(waitFor([&] {
        return spreadsheet->Workbooks().Count() == 1 &&
               spreadsheet->Workbooks().Item(1).Sheets().Item(1).Range("F4").Value().ToNumber() >= 3;
    })) << status().toStdString();

    sim::Faults silent;
    silent.silent = true;
    bench->setFaults("GPIB0::9::INSTR", silent);
    const auto cancelled = std::make_shared<std::atomic<int>>(0);
    const std::jthread user = ClickCancelWhile(QStringLiteral("Waiting for"), cancelled);
    QElapsedTimer ending;
    ending.start();
    ASSERT_TRUE(waitFor([&] { return status().contains("readings saved to"); }, 20s)) << status().toStdString();
    EXPECT_LT(ending.elapsed(), 15000) << "each wait's time-out is 30 s";
    EXPECT_GE(*cancelled, 1);
    ASSERT_FALSE(prompter.prompts.empty());
    EXPECT_EQ(prompter.prompts.back().text.rfind("Error status description:", 0), 0u) << prompter.prompts.back().text;
    EXPECT_TRUE(std::filesystem::exists(out));
}

// A click as the window system delivers it, from outside the window thread
// and at a moment of its own: that thread is most likely waiting on the
// meter then, as it is for most of each interval.
[[nodiscard]] std::jthread PostClick(QPushButton* button) {
    const QPoint centre = button->rect().center();
    const QPoint global = button->mapToGlobal(centre);
    return std::jthread([=] {
        std::this_thread::sleep_for(150ms);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(button, new QMouseEvent(type, QPointF(centre), QPointF(global), Qt::LeftButton,
                                                                Qt::LeftButton, Qt::NoModifier));
    });
}

// A slow meter keeps the window waiting for most of each interval: PAUSE
// and STOP pressed meanwhile still act. While paused the status line says
// so, not that it is reading, and the run ends with its readings saved.
TEST_F(LoggingWindowTest, PauseAndStopActDuringSlowReadingsAndPausedSaysSo) {
    // Twice the time after which a wait shows its notice, so that every
    // reading shows it however busy the machine is.
    ASSERT_TRUE(sim::installSimulatedBench("RV-7320,gpib=9,delay=600"));
    writeSettings("[Information]\r\n");
    openWindow();
    window->FindMeters();
    QTest::mouseClick(picker->findChild<QPushButton*>("cmdConnect"), Qt::LeftButton);
    window->findChild<QLineEdit*>("outEdit")->setText(QString::fromStdString(folder.file("paused.xlsx")));
    window->findChild<QSpinBox*>("intervalBox")->setValue(100);
    ASSERT_TRUE(waitFor([&] { return button("startButton")->isEnabled(); }, 1s));
    button("startButton")->click();
    auto readings = [&] {
        if (spreadsheet->Workbooks().Count() == 0) return 0.0;
        return spreadsheet->Workbooks().Item(1).Sheets().Item(1).Range("F4").Value().ToNumber();
    };
    ASSERT_TRUE(waitFor([&] { return readings() > 1 && button("pauseButton")->isEnabled(); }))
        << status().toStdString();
    // The notice of the slow meter stays up, and it counts the readings too.
    EXPECT_TRUE(waitFor([&] {
        return status().startsWith(QString::fromUtf8("Waiting for GPIB0::9::INSTR\u2026 \u2014 ")) &&
               status().endsWith(" readings") && !status().contains(QString::fromUtf8("\u2014 0 "));
    })) << status().toStdString();
    const auto pauseClick = PostClick(button("pauseButton"));
    ASSERT_TRUE(waitFor([&] { return status().startsWith("Paused"); }, 3s)) << status().toStdString();
    QTest::qWait(500);
    EXPECT_TRUE(status().startsWith("Paused")) << status().toStdString();
    EXPECT_FALSE(status().contains("Reading")) << status().toStdString();
    EXPECT_FALSE(picker->isEnabled()) << "no other meter during a run";

    button("startButton")->click();
    ASSERT_TRUE(waitFor([&] { return !status().startsWith("Paused") && button("stopButton")->isEnabled(); }));
    QTest::qWait(400);
    const auto stopClick = PostClick(button("stopButton"));
    ASSERT_TRUE(waitFor([&] { return status().contains("saved to"); }, 3s)) << status().toStdString();
    EXPECT_TRUE(std::filesystem::exists(folder.file("paused.xlsx")));
}

} // namespace
} // namespace cellpump_test
