// The paint-only wait: a long call runs on another thread while the window
// thread paints, holds user input, close requests and timers, and shows the
// wait cursor and a notice. Real widgets under the offscreen platform.
#include "platform/ui/WaitStatusDisplay.h"
#include "platform/ui/WindowWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A window that counts its paints and notes what the user saw at each one.
class WatchedWindow : public QWidget {
public:
    struct Seen {
        bool waitCursor = false;
        QString notice;  // the overlay's text, if one was shown
    };
    WatchedWindow() {
        resize(320, 200);
        button = new QPushButton("Press", this);
        button->setObjectName("button");
        button->setGeometry(10, 10, 100, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
    std::vector<Seen> paints;
    QPushButton* button = nullptr;
    int clicks = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        const auto* notice = findChild<QWidget*>("waitNotice");
        const auto* text = notice ? notice->findChild<QLabel*>("waitNoticeText") : nullptr;
        paints.push_back({cursor && cursor->shape() == Qt::WaitCursor,
                          text && notice->isVisible() ? text->text() : QString()});
    }
};

// A window that shows the notice itself.
class StatusWindow : public QWidget, public ui::WaitStatusDisplay {
public:
    void showWaitStatus(const QString& text) override { notices.push_back(text); }
    std::vector<QString> notices;
};

class WindowWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        window.paints.clear();
    }
    // Lets the notice's linger time pass and every posted event arrive.
    static void settle() { QTest::qWait(400); }

    // Asks the window thread to repaint `w` from the call's thread, as an
    // uncovered window does.
    static void askRepaint(QWidget* w) {
        QMetaObject::invokeMethod(w, [w] { w->update(); }, Qt::QueuedConnection);
    }

    WatchedWindow window;
    ui::WindowWait wait;
};

TEST_F(WindowWaitTest, AShortCallRunsOnAnotherThreadWithoutCursorOrNotice) {
    const auto windowThread = std::this_thread::get_id();
    std::thread::id callThread;
    int result = 0;
    wait.run("Waiting for GPIB0::7::INSTR\u2026", [&] {
        callThread = std::this_thread::get_id();
        result = 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_NE(callThread, windowThread);
    EXPECT_FALSE(wait.cueShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    EXPECT_THROW(wait.run("x", [] { throw std::runtime_error("lost"); }), std::runtime_error);
    EXPECT_FALSE(wait.waiting());
}

TEST_F(WindowWaitTest, TheWindowPaintsDuringALongCallWithTheWaitCursorAndANotice) {
    const QString text = QString::fromUtf8("Waiting for USB0::0x5256::0x7320::SN1::INSTR\u2026");
    wait.run(text, [this] {
        for (int i = 0; i < 10; ++i) {
            askRepaint(&window);
            std::this_thread::sleep_for(100ms);
        }
    });
    // The requests before the cue, and those after it.
    ASSERT_GE(window.paints.size(), 5u);
    int withNotice = 0;
    for (const auto& seen : window.paints)
        if (seen.notice == text && seen.waitCursor) ++withNotice;
    EXPECT_GE(withNotice, 3) << "paints after the first 300 ms show the cursor and the notice";
    EXPECT_TRUE(window.paints.front().notice.isEmpty()) << "no notice in the first moment";
    // The notice is a window of its own beside the waiting one: it hides none of its controls.
    const auto* notice = window.findChild<QWidget*>("waitNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isWindow());
    EXPECT_FALSE(notice->frameGeometry().intersects(window.frameGeometry()));
    EXPECT_FALSE(notice->findChild<QPushButton*>("waitCancel")->isVisible()) << "Cancel with nothing to cancel";

    settle();
    EXPECT_FALSE(wait.cueShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(WindowWaitTest, AWindowWithItsOwnStatusLineGetsTheNoticeAndItsEnd) {
    window.hide();
    StatusWindow status;
    status.resize(200, 100);
    status.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&status));
    wait.run("Searching GPIB0::3::INSTR\u2026", [] { std::this_thread::sleep_for(500ms); });
    wait.run("Waiting for GPIB0::3::INSTR\u2026", [] { std::this_thread::sleep_for(500ms); });
    settle();
    // One steady notice for a run of slow calls, then its end.
    EXPECT_EQ(status.notices, (std::vector<QString>{QString::fromUtf8("Searching GPIB0::3::INSTR\u2026"),
                                                     QString::fromUtf8("Waiting for GPIB0::3::INSTR\u2026"),
                                                     QString()}));
    EXPECT_EQ(status.findChild<QLabel*>("waitNotice"), nullptr);
}

// A search renames its wait from its own thread as it moves from one
// instrument to the next; a rename that arrives after its wait has ended
// changes nothing, not even the next wait's text.
TEST_F(WindowWaitTest, TheCallRenamesItsWaitFromItsOwnThread) {
    window.hide();
    StatusWindow status;
    status.resize(200, 100);
    status.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&status));
    const QString first = QString::fromUtf8("Searching GPIB0::7::INSTR\u2026");
    const QString second = QString::fromUtf8("Searching TCPIP0::127.0.0.1::5025::SOCKET\u2026");
    const QString next = QString::fromUtf8("Waiting for GPIB0::7::INSTR\u2026");
    wait.run("Searching for meters\u2026", [&] {
        wait.setWaitingFor(first);  // before the notice shows: it shows this text
        std::this_thread::sleep_for(500ms);
        wait.setWaitingFor(second);
        std::this_thread::sleep_for(200ms);
    });
    std::thread late([&] { wait.setWaitingFor("stale"); });
    late.join();
    wait.run(next, [] { std::this_thread::sleep_for(200ms); });
    settle();
    EXPECT_EQ(status.notices, (std::vector<QString>{first, second, next, QString()}));
    // Outside any wait the text goes nowhere.
    wait.setWaitingFor("nobody waits");
    settle();
    EXPECT_EQ(status.notices.size(), 4u);
}

// Mouse presses and releases posted to a button, as the window system delivers a click.
void postClick(QAbstractButton* button) {
    const QPoint centre = button->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(button, new QMouseEvent(type, QPointF(centre), QPointF(button->mapToGlobal(centre)),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
}

TEST_F(WindowWaitTest, ClicksDuringTheWaitAreDroppedButAStopIsCarriedOutBeforeAnyHeldTimer) {
    postClick(window.button);
    QCoreApplication::processEvents();
    ASSERT_EQ(window.clicks, 1) << "the posted events click the button outside a wait";

    auto* stop = new QPushButton("STOP", &window);
    stop->setGeometry(120, 10, 100, 30);
    stop->show();
    ui::MarkAsStopRequest(stop);
    std::vector<std::string> order;
    QObject::connect(stop, &QPushButton::clicked, [&] { order.push_back(wait.stopRequestPending() ? "stop, still pending" : "stop"); });
    QTimer reading;
    reading.setInterval(1);
    QObject::connect(&reading, &QTimer::timeout, [&] {
        if (order.empty() || order.back() != "tick") order.push_back("tick");
    });
    reading.start();
    QCoreApplication::processEvents();
    QTest::qWait(20);
    order.clear();

    wait.run("Waiting\u2026", [&] {
        std::this_thread::sleep_for(400ms);  // past the cue
        postClick(window.button);
        postClick(stop);
        std::this_thread::sleep_for(300ms);
    });
    EXPECT_TRUE(order.empty()) << "nothing of the program ran during the wait";
    EXPECT_TRUE(wait.stopRequestPending());
    settle();
    EXPECT_EQ(window.clicks, 1) << "a click made during the wait was replayed";
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "stop") << "the held reading tick fired before the STOP click";
    EXPECT_FALSE(wait.stopRequestPending());
}

// A STOP pressed during the wait and let go just after it: the release
// reaches a button that never went down, so the press alone is the request.
TEST_F(WindowWaitTest, AStopPressedDuringTheWaitAndReleasedAfterItStopsOnce) {
    auto* stop = new QPushButton("STOP", &window);
    stop->setGeometry(120, 10, 100, 30);
    stop->show();
    ui::MarkAsStopRequest(stop);
    int stops = 0;
    QObject::connect(stop, &QPushButton::clicked, [&] { ++stops; });
    QCoreApplication::processEvents();

    const QPoint centre = stop->rect().center();
    const auto post = [&](QEvent::Type type) {
        QCoreApplication::postEvent(stop, new QMouseEvent(type, QPointF(centre), QPointF(stop->mapToGlobal(centre)),
                                                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    };
    wait.run("Waiting\u2026", [&] {
        std::this_thread::sleep_for(400ms);
        post(QEvent::MouseButtonPress);
        std::this_thread::sleep_for(100ms);
    });
    post(QEvent::MouseButtonRelease);
    settle();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(wait.stopRequestPending());
}

TEST_F(WindowWaitTest, CancelAndACloseRequestEndTheCallAsCancelled) {
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close request" : "Cancel");
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        std::atomic<bool> cancelled{false};
        const auto started = std::chrono::steady_clock::now();
        wait.run(
            "Waiting for GPIB0::7::INSTR\u2026",
            [&] {
                std::this_thread::sleep_for(500ms);
                if (byClose) {
                    QCoreApplication::postEvent(&window, new QCloseEvent);
                } else {
                    // The user clicks the notice's Cancel.
                    QMetaObject::invokeMethod(&window, [this] {
                        auto* notice = window.findChild<QWidget*>("waitNotice");
                        auto* cancel = notice ? notice->findChild<QPushButton*>("waitCancel") : nullptr;
                        if (cancel && cancel->isVisible() && cancel->isEnabled()) postClick(cancel);
                    }, Qt::QueuedConnection);
                }
                for (int i = 0; i < 500 && !cancelled; ++i) std::this_thread::sleep_for(10ms);
            },
            [&] { cancelled = true; });
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(wait.lastCallCancelled());
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << "the wait ran on after the cancel";
        EXPECT_TRUE(window.isVisible()) << "the window closed while the call was running";
        settle();
        EXPECT_EQ(window.isVisible(), !byClose) << "the close request is carried out after the call";
    }
    // A call that is not cancelled says so.
    wait.run("x", [] {}, [] {});
    EXPECT_FALSE(wait.lastCallCancelled());
}

TEST_F(WindowWaitTest, TimersThatFallDueDuringTheWaitFireOnceAfterIt) {
    int ticks = 0;
    int ticksDuringTheWait = 0;
    QTimer repeating;
    repeating.setInterval(50);
    QObject::connect(&repeating, &QTimer::timeout, [&] {
        ++ticks;
        if (wait.waiting()) ++ticksDuringTheWait;
    });
    int singleShots = 0;
    QTimer single;
    single.setSingleShot(true);
    single.setInterval(30);
    QObject::connect(&single, &QTimer::timeout, [&] {
        ++singleShots;
        if (wait.waiting()) ++ticksDuringTheWait;
    });

    repeating.start();
    single.start();
    wait.run("Waiting\u2026", [] { std::this_thread::sleep_for(800ms); });  // 16 periods
    EXPECT_EQ(ticksDuringTheWait, 0);
    EXPECT_EQ(ticks, 0);
    QCoreApplication::processEvents();
    // Merged: once for the whole wait (a fresh period may just have ended as well).
    EXPECT_GE(ticks, 1);
    EXPECT_LE(ticks, 2);
    EXPECT_EQ(singleShots, 1);
    QTest::qWait(200);
    EXPECT_EQ(singleShots, 1) << "a single-shot timer fired again";
    EXPECT_GE(ticks, 3) << "the repeating timer goes on after the wait";
}

TEST_F(WindowWaitTest, ACallMadeFromTheWorkerOrDuringAWaitRunsDirectly) {
    std::thread::id outer;
    std::thread::id inner;
    wait.run("outer", [&] {
        outer = std::this_thread::get_id();
        wait.run("inner", [&] { inner = std::this_thread::get_id(); });
    });
    EXPECT_EQ(outer, inner);

    // A queued call reaches the window thread while it waits; its own call
    // starts only after the first one ended, so the two never overlap.
    std::atomic<bool> firstRunning{false};
    bool overlapped = false;
    bool secondRan = false;
    wait.run("first", [&] {
        firstRunning = true;
        QMetaObject::invokeMethod(&window, [&] {
            wait.run("second", [&] {
                overlapped = firstRunning;
                secondRan = true;
            });
        }, Qt::QueuedConnection);
        std::this_thread::sleep_for(300ms);
        firstRunning = false;
    });
    EXPECT_TRUE(secondRan);
    EXPECT_FALSE(overlapped);
}

} // namespace
