#pragma once
// Runs a blocking call (an instrument exchange, a search for instruments) so
// that the windows never look hung, while the caller still gets the result in
// its strict order.
//
// On the window thread the call runs on a worker thread, and the window
// thread waits in a local event loop that only lets the windows paint: user
// input stays queued, a window's close request and the program's own timers
// are held, so no other part of the program runs in the meantime. A timer
// that falls due during the wait fires once afterwards, however often it fell
// due (as the window system merges timer messages). After a moment the wait
// cursor shows, and a notice naming what is waited for appears in the active
// window (through WaitStatusDisplay, or as a small label over its bottom edge).
//
// Called on another thread, or from inside a call that is already waiting,
// the call runs directly, so only one call is ever in flight.
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace ui {

struct WindowWaitTimes {
    // A call done within this time returns without entering the event loop.
    std::chrono::milliseconds quiet{20};
    // After this the cursor and the notice show.
    std::chrono::milliseconds cue{300};
    // The notice stays this long after a call, so that a run of slow calls
    // shows one steady notice instead of a flicker.
    std::chrono::milliseconds linger{150};
    // Longest time between two rounds of painting.
    std::chrono::milliseconds frame{15};
};

class WindowWait {
public:
    explicit WindowWait(WindowWaitTimes times = {});
    ~WindowWait();
    WindowWait(const WindowWait&) = delete;
    WindowWait& operator=(const WindowWait&) = delete;

    // Runs `call` to completion; an exception it throws is thrown here.
    void run(const QString& waitingFor, const std::function<void()>& call);

    // Whether a call is being waited for right now.
    bool waiting() const { return depth_ > 0; }
    // Whether the wait cursor and the notice are showing.
    bool cueShown() const { return cueShown_; }

private:
    class Worker;
    class Hold;

    bool onWindowThread() const;
    void showCue(const QString& text);
    void hideCue();
    QWidget* noticeWindow() const;

    WindowWaitTimes times_;
    std::unique_ptr<Worker> worker_;
    int depth_ = 0;
    bool cueShown_ = false;
    QPointer<QWidget> cueWindow_;
    QPointer<QLabel> overlay_;
    QTimer linger_;
};

} // namespace ui
