#pragma once
// Where the scanner's run gets the time of day and its timers from. The
// dialog's implementation uses the local clock and window timers; tests put
// a clock in that they move by hand, so start times, stop times and
// intervals run without sleeping.
#include <QDateTime>

namespace desk::scanner {

// The dialog's timers. Poll, AtTime and Repeat are the card's progress poll,
// the wait for the start time and the wait for the next repetition; FetchWait
// is the pause between a finished scan and fetching its readings.
enum class ScanTimer : int { Poll = 3, AtTime = 4, Repeat = 5, FetchWait = 6 };

inline constexpr int PollPeriodMs = 500;
inline constexpr int WaitPeriodMs = 200;
inline constexpr int FetchPauseMs = 1000;

class ScanClock {
public:
    virtual ~ScanClock() = default;
    // Local date and time.
    virtual QDateTime now() const = 0;
    // Repeating timers: each period the session's timerFired(id) is called
    // until the timer is stopped. Starting a running timer restarts it.
    virtual void startTimer(ScanTimer id, int periodMs) = 0;
    virtual void stopTimer(ScanTimer id) = 0;
    virtual bool timerActive(ScanTimer id) const = 0;
};

} // namespace desk::scanner
