#pragma once
// Runs a blocking call (an instrument exchange, a search for instruments) so
// that the windows never look hung, while the caller still gets the result in
// its strict order.
//
// On the window thread the call runs on a worker thread, and the window
// thread waits in a local event loop that lets the windows paint and never
// acts against the user:
// - the program's own timers are held; a timer that falls due during the wait
//   fires once afterwards, however often it fell due (as the window system
//   merges timer messages);
// - user input is not replayed later: once the wait cursor shows, clicks and
//   keys are dropped, except on the controls marked as stop requests (STOP,
//   Exit) and on the notice's Cancel;
// - a stop request (a marked control, or a window's close request) is kept
//   and carried out as soon as the call in progress has ended, before any
//   held timer fires; stopRequestPending() says so to the code that runs in
//   between, so that it starts no further exchange and stores no result;
// - a call that offers a cancel hook gets a Cancel button in the notice; a
//   close request cancels it the same way.
// After a moment the wait cursor shows, and a notice naming what is waited
// for appears just outside the active window, so it hides none of its
// controls (a window implementing WaitStatusDisplay shows the text itself).
//
// Called on another thread, or from inside a call that is already waiting,
// the call runs directly, so only one call is ever in flight.
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;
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

// Marks a button (STOP, Exit) whose click during a wait is kept and carried
// out when the call in progress ends, instead of being dropped.
void MarkAsStopRequest(QAbstractButton* button);

class WindowWait {
public:
    explicit WindowWait(WindowWaitTimes times = {});
    ~WindowWait();
    WindowWait(const WindowWait&) = delete;
    WindowWait& operator=(const WindowWait&) = delete;

    // Runs `call` to completion; an exception it throws is thrown here.
    // `cancel`, when given, is called on the window thread when the user
    // cancels the wait (or closes a window); it must make `call` return soon,
    // as a failed call.
    void run(const QString& waitingFor, const std::function<void()>& call, const std::function<void()>& cancel = {});

    // Changes what the wait in progress names (a search moving on to its next
    // instrument). Safe from any thread, the call's own included: the text
    // reaches the windows on the window thread. Outside that wait it is dropped.
    void setWaitingFor(const QString& text);

    // The caption of the notice's Cancel button, in the user's language.
    void setCancelText(const QString& text) { cancelText_ = text; }

    // Whether a call is being waited for right now.
    bool waiting() const { return depth_ > 0; }
    // Whether the wait cursor and the notice are showing.
    bool cueShown() const { return cueShown_; }
    // Whether the user asked to stop (a stop control, a close request) during
    // a wait and the request has not been carried out yet.
    bool stopRequestPending() const { return !stopControls_.empty() || !closing_.empty(); }
    // Whether the latest call was cancelled by the user.
    bool lastCallCancelled() const { return cancelled_; }

private:
    class Worker;
    class Hold;

    bool onWindowThread() const;
    void showCue(const QString& text);
    void hideCue();
    QWidget* noticeWindow() const;
    void placeNotice();
    void cancelCall();
    void deliverStopRequests();

    WindowWaitTimes times_;
    std::unique_ptr<Worker> worker_;
    int depth_ = 0;
    bool cueShown_ = false;
    bool cancelled_ = false;
    std::function<void()> cancel_;       // of the call in flight
    QString waitingFor_;                 // what the call in flight waits for
    std::atomic<unsigned> callNumber_{0};  // which call that is
    QPointer<QWidget> cueWindow_;
    QPointer<QFrame> notice_;
    QPointer<QLabel> noticeText_;
    QPointer<QPushButton> cancelButton_;
    QTimer linger_;
    QString cancelText_ = QStringLiteral("Cancel");
    // Stop requests made during waits, carried out in this order.
    std::vector<QPointer<QAbstractButton>> stopControls_;
    QList<QPointer<QObject>> closing_;
    bool deliveryPosted_ = false;
};

} // namespace ui
