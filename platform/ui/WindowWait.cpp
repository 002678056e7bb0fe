#include "platform/ui/WindowWait.h"

#include "platform/ui/WaitStatusDisplay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QThread>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ui {

namespace {
constexpr char kStopRequestProperty[] = "rvStopRequest";
} // namespace

// One thread that carries out one call at a time for the window thread.
class WindowWait::Worker {
public:
    Worker() : thread_([this] { loop(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void submit(const std::function<void()>& call) {
        {
            std::lock_guard lock(mutex_);
            call_ = &call;
            done_ = false;
            error_ = nullptr;
        }
        changed_.notify_all();
    }

    // True once the submitted call has returned.
    bool waitDone(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return done_; });
    }

    // Waits (without painting) until no call is in flight.
    void waitIdle() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return call_ == nullptr; });
    }

    void rethrow() {
        std::exception_ptr error;
        {
            std::lock_guard lock(mutex_);
            error = std::exchange(error_, nullptr);
        }
        if (error) std::rethrow_exception(error);
    }

private:
    void loop() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return stop_ || (call_ && !done_); });
            if (stop_) return;
            const std::function<void()>* call = call_;
            lock.unlock();
            std::exception_ptr error;
            try {
                (*call)();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            error_ = error;
            done_ = true;
            call_ = nullptr;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* call_ = nullptr;
    bool done_ = true;
    bool stop_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

// While it lives, events that would run the program's own code are kept from
// every object of the window thread. Timers are held (one per timer, however
// often it fell due) and fire again after the stop requests are carried out.
// User input is dropped, except on the notice (its Cancel) and on the stop
// controls, whose clicks are kept as stop requests; close requests are kept
// too, and cancel the call in flight.
class WindowWait::Hold final : public QObject {
public:
    explicit Hold(WindowWait& wait) : wait_(wait) { qApp->installEventFilter(this); }
    ~Hold() override {
        qApp->removeEventFilter(this);
        if (wait_.stopRequestPending() && !wait_.deliveryPosted_) {
            wait_.deliveryPosted_ = true;
            QMetaObject::invokeMethod(&wait_.linger_, [w = &wait_] { w->deliverStopRequests(); }, Qt::QueuedConnection);
        }
        for (auto& [receiver, timerId] : timers_)
            if (receiver) QCoreApplication::postEvent(receiver, new QTimerEvent(timerId));
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Timer: {
            // A window's own update timer only paints; the notice's timer is ours.
            if (qobject_cast<QWindow*>(receiver) || receiver == &wait_.linger_) return false;
            const int id = static_cast<QTimerEvent*>(event)->timerId();
            for (const auto& [r, t] : timers_)
                if (r == receiver && t == id) return true;
            timers_.emplace_back(receiver, id);
            return true;
        }
        case QEvent::Close:
            if (!receiver->isWidgetType() && !qobject_cast<QWindow*>(receiver)) return false;
            if (isNotice(receiver)) return false;
            event->ignore();
            if (!wait_.closing_.contains(receiver)) wait_.closing_.push_back(receiver);
            wait_.cancelCall();
            return true;
        case QEvent::Shortcut:
            return true;
        default:
            if (!event->isInputEvent()) return false;
            break;
        }
        // The window system's input reaches a window first, which hands it
        // to the widget under the pointer or with the focus: decided there.
        if (qobject_cast<QWindow*>(receiver)) return false;
        if (isNotice(receiver)) return false;
        if (QAbstractButton* button = stopControlClicked(receiver, event)) {
            if (std::find(wait_.stopControls_.begin(), wait_.stopControls_.end(), button) == wait_.stopControls_.end())
                wait_.stopControls_.emplace_back(button);
        }
        return true;
    }

private:
    bool isNotice(QObject* receiver) const {
        const QWidget* notice = wait_.notice_;
        if (!notice || !receiver->isWidgetType()) return false;
        const auto* w = static_cast<QWidget*>(receiver);
        return w == notice || notice->isAncestorOf(w);
    }

    // The stop control this event clicks: a left-button press or release over
    // it, or Space / Enter while it has the focus. The press counts too: its
    // release may come after the wait, to a button that never saw it go down.
    static QAbstractButton* stopControlClicked(QObject* receiver, QEvent* event) {
        if (!receiver->isWidgetType()) return nullptr;
        auto* button = qobject_cast<QAbstractButton*>(receiver);
        if (!button || !button->property(kStopRequestProperty).toBool() || !button->isEnabled()) return nullptr;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && button->rect().contains(mouse->position().toPoint())) return button;
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) return button;
        }
        return nullptr;
    }

    WindowWait& wait_;
    std::vector<std::pair<QPointer<QObject>, int>> timers_;
};

void MarkAsStopRequest(QAbstractButton* button) {
    if (button) button->setProperty(kStopRequestProperty, true);
}

WindowWait::WindowWait(WindowWaitTimes times) : times_(times) {
    linger_.setSingleShot(true);
    linger_.setInterval(static_cast<int>(times_.linger.count()));
    QObject::connect(&linger_, &QTimer::timeout, [this] { hideCue(); });
}

WindowWait::~WindowWait() {
    hideCue();
    delete notice_.data();
}

bool WindowWait::onWindowThread() const {
    const QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<const QApplication*>(app) && QThread::currentThread() == app->thread();
}

void WindowWait::run(const QString& waitingFor, const std::function<void()>& call, const std::function<void()>& cancel) {
    if (!onWindowThread()) {
        call();
        return;
    }
    if (depth_ > 0) {
        // Reached from the window thread while a call is in flight: the
        // first call ends before this one starts.
        worker_->waitIdle();
        call();
        return;
    }
    if (!worker_) worker_ = std::make_unique<Worker>();

    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(depth_);

    cancelled_ = false;
    cancel_ = cancel;
    waitingFor_ = waitingFor;
    ++callNumber_;
    linger_.stop();
    if (cueShown_) showCue(waitingFor_);  // a run of calls: the notice goes on
    const auto started = std::chrono::steady_clock::now();
    worker_->submit(call);
    if (!worker_->waitDone(times_.quiet)) {
        Hold hold(*this);
        while (!worker_->waitDone(times_.frame)) {
            if (!cueShown_ && std::chrono::steady_clock::now() - started >= times_.cue) showCue(waitingFor_);
            // Until the cue shows, input waits in the window system's queue
            // (a quick call is not noticed); from then on it is dropped.
            QCoreApplication::processEvents(cueShown_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        }
    }
    cancel_ = nullptr;
    if (cancelButton_) cancelButton_->setEnabled(false);
    if (cueShown_) linger_.start();
    worker_->rethrow();
}

void WindowWait::setWaitingFor(const QString& text) {
    const unsigned call = callNumber_.load();
    // Posted to an object of the window thread; the wait's own loop delivers it.
    QMetaObject::invokeMethod(
        &linger_,
        [this, call, text] {
            if (depth_ == 0 || call != callNumber_.load()) return;  // that wait is over
            waitingFor_ = text;
            if (cueShown_) showCue(text);
        },
        Qt::QueuedConnection);
}

void WindowWait::cancelCall() {
    if (!cancel_ || cancelled_) return;
    cancelled_ = true;
    if (cancelButton_) cancelButton_->setEnabled(false);
    cancel_();
}

// Carries out the stop requests kept during waits, in the order they came;
// inside a later wait they wait for its end.
void WindowWait::deliverStopRequests() {
    deliveryPosted_ = false;
    if (depth_ > 0) return;
    const auto controls = std::exchange(stopControls_, {});
    const auto closing = std::exchange(closing_, {});
    for (const auto& button : controls)
        if (button && button->isEnabled()) button->click();
    for (const auto& window : closing) {
        if (auto* w = qobject_cast<QWidget*>(window.data())) w->close();
        else if (auto* h = qobject_cast<QWindow*>(window.data())) h->close();
    }
}

// The window the user looks at: the modal dialog, else the active window,
// else a shown window that shows notices itself, else any shown window.
QWidget* WindowWait::noticeWindow() const {
    if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible()) return w;
    if (QWidget* w = QApplication::activeWindow(); w && w->isVisible() && w != notice_) return w;
    QWidget* any = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w == notice_ || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
        if (dynamic_cast<WaitStatusDisplay*>(w)) return w;
        if (!any) any = w;
    }
    return any;
}

void WindowWait::showCue(const QString& text) {
    if (!cueShown_) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        cueShown_ = true;
        cueWindow_ = noticeWindow();
    }
    if (!cueWindow_) return;
    auto* display = dynamic_cast<WaitStatusDisplay*>(cueWindow_.data());
    if (display) display->showWaitStatus(text);
    // A window with its own status line needs the notice only for Cancel.
    if (display && !cancel_) {
        if (notice_) notice_->hide();
        return;
    }
    if (notice_ && notice_->parentWidget() != cueWindow_) delete notice_.data();
    if (!notice_) {
        // A small window of its own just outside the waiting one, so that it
        // covers none of its controls; it never takes the focus.
        notice_ = new QFrame(cueWindow_, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        notice_->setObjectName("waitNotice");
        notice_->setAttribute(Qt::WA_ShowWithoutActivating);
        notice_->setFrameShape(QFrame::StyledPanel);
        notice_->setAutoFillBackground(true);
        QPalette palette = notice_->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
        notice_->setPalette(palette);
        auto* layout = new QHBoxLayout(notice_);
        layout->setContentsMargins(4, 2, 2, 2);
        noticeText_ = new QLabel(notice_);
        noticeText_->setObjectName("waitNoticeText");
        layout->addWidget(noticeText_);
        cancelButton_ = new QPushButton(notice_);
        cancelButton_->setObjectName("waitCancel");
        cancelButton_->setCursor(Qt::ArrowCursor);
        cancelButton_->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(cancelButton_);
        QObject::connect(cancelButton_, &QPushButton::clicked, [this] { cancelCall(); });
    }
    noticeText_->setText(text);
    cancelButton_->setText(cancelText_);
    cancelButton_->setVisible(static_cast<bool>(cancel_));
    cancelButton_->setEnabled(cancel_ && !cancelled_);
    placeNotice();
    notice_->show();
}

// Just below the window's frame, or above it when the screen ends there.
void WindowWait::placeNotice() {
    notice_->adjustSize();
    const QRect frame = cueWindow_->frameGeometry();
    QRect area = cueWindow_->screen() ? cueWindow_->screen()->availableGeometry() : QRect();
    QPoint at(frame.left(), frame.bottom() + 1);
    if (area.isValid()) {
        if (at.y() + notice_->height() > area.bottom() + 1) at.setY(frame.top() - notice_->height());
        if (at.y() < area.top()) at.setY(area.bottom() + 1 - notice_->height());
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - notice_->width())));
    }
    notice_->move(at);
}

void WindowWait::hideCue() {
    linger_.stop();
    if (!cueShown_) return;
    cueShown_ = false;
    QGuiApplication::restoreOverrideCursor();
    if (auto* display = dynamic_cast<WaitStatusDisplay*>(cueWindow_.data())) display->showWaitStatus({});
    if (notice_) notice_->hide();
    cueWindow_ = nullptr;
}

} // namespace ui
