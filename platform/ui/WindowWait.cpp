#include "platform/ui/WindowWait.h"

#include "platform/ui/WaitStatusDisplay.h"

#include <QApplication>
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

// While it lives, events that would run the program's own code are kept back
// from every object of the window thread: timers (one per timer, however
// often it fell due), user input that reached the objects by another way
// than the window system's queue, and requests to close a window. They are
// handed back when it ends, in the order they came.
class WindowWait::Hold final : public QObject {
public:
    explicit Hold(const WindowWait& wait) : wait_(wait) { qApp->installEventFilter(this); }
    ~Hold() override {
        qApp->removeEventFilter(this);
        for (auto& [receiver, timerId] : timers_)
            if (receiver) QCoreApplication::postEvent(receiver, new QTimerEvent(timerId));
        for (auto& [receiver, event] : input_) {
            if (receiver) QCoreApplication::postEvent(receiver, event.release());
        }
        for (const auto& window : closing_) {
            if (!window) continue;
            QMetaObject::invokeMethod(window, [window] {
                if (auto* w = qobject_cast<QWidget*>(window.data())) w->close();
                else if (auto* h = qobject_cast<QWindow*>(window.data())) h->close();
            }, Qt::QueuedConnection);
        }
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
            event->ignore();
            if (!closing_.contains(receiver)) closing_.push_back(receiver);
            return true;
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            break;
        default:
            if (!event->isInputEvent()) return false;
            break;
        }
        input_.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    const WindowWait& wait_;
    std::vector<std::pair<QPointer<QObject>, int>> timers_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> input_;
    QList<QPointer<QObject>> closing_;
};

WindowWait::WindowWait(WindowWaitTimes times) : times_(times) {
    linger_.setSingleShot(true);
    linger_.setInterval(static_cast<int>(times_.linger.count()));
    QObject::connect(&linger_, &QTimer::timeout, [this] { hideCue(); });
}

WindowWait::~WindowWait() { hideCue(); }

bool WindowWait::onWindowThread() const {
    const QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<const QApplication*>(app) && QThread::currentThread() == app->thread();
}

void WindowWait::run(const QString& waitingFor, const std::function<void()>& call) {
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

    linger_.stop();
    if (cueShown_) showCue(waitingFor);  // a run of calls: the notice goes on
    const auto started = std::chrono::steady_clock::now();
    worker_->submit(call);
    if (!worker_->waitDone(times_.quiet)) {
        Hold hold(*this);
        while (!worker_->waitDone(times_.frame)) {
            if (!cueShown_ && std::chrono::steady_clock::now() - started >= times_.cue) showCue(waitingFor);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    if (cueShown_) linger_.start();
    worker_->rethrow();
}

// The window the user looks at: the modal dialog, else the active window,
// else a shown window that shows notices itself, else any shown window.
QWidget* WindowWait::noticeWindow() const {
    if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible()) return w;
    if (QWidget* w = QApplication::activeWindow(); w && w->isVisible()) return w;
    QWidget* any = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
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
    if (auto* display = dynamic_cast<WaitStatusDisplay*>(cueWindow_.data())) {
        display->showWaitStatus(text);
        return;
    }
    if (!overlay_) {
        overlay_ = new QLabel(cueWindow_);
        overlay_->setObjectName("waitNotice");
        overlay_->setAutoFillBackground(true);
        overlay_->setFrameShape(QFrame::StyledPanel);
        overlay_->setMargin(3);
        QPalette palette = overlay_->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
        overlay_->setPalette(palette);
    }
    overlay_->setText(text);
    overlay_->adjustSize();
    const int width = std::min(overlay_->width(), cueWindow_->width());
    overlay_->setGeometry(0, cueWindow_->height() - overlay_->height(), width, overlay_->height());
    overlay_->raise();
    overlay_->show();
}

void WindowWait::hideCue() {
    linger_.stop();
    if (!cueShown_) return;
    cueShown_ = false;
    QGuiApplication::restoreOverrideCursor();
    if (auto* display = dynamic_cast<WaitStatusDisplay*>(cueWindow_.data())) display->showWaitStatus({});
    delete overlay_.data();
    cueWindow_ = nullptr;
}

} // namespace ui
