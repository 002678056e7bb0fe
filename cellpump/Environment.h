#pragma once
// What the host program gives the server: message boxes, thread timers, the
// clock and the desktop's handler for help files. Tests pass fakes.
#include "platform/ui/Prompter.h"

#include <functional>
#include <string>

namespace cellpump {

// Thread timers without a window, delivered by the host's event loop.
class TimerHost {
public:
    virtual ~TimerHost() = default;
    // Starts a repeating timer; returns its id (never 0).
    virtual unsigned Start(unsigned intervalMs, std::function<void()> tick) = 0;
    virtual void Kill(unsigned id) = 0;
};

// Local date and time as a spreadsheet date serial (days since 1899-12-30).
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() = 0;
};

struct Environment {
    ui::Prompter* prompter = nullptr;
    TimerHost* timers = nullptr;
    Clock* clock = nullptr;
    // Opens a help file or page with the desktop's handler; false when it cannot.
    std::function<bool(const std::string&)> openHelp;
    // Runs one exchange with a meter (a write, a read, a search), which may
    // block for the meter's time-out; a window host runs it so that it keeps
    // painting and shows `waitingFor`. Empty: the exchange runs directly.
    std::function<void(const std::string& waitingFor, const std::function<void()>& exchange)> runExchange;
    // Told the resource name of each instrument a search asks who it is.
    std::function<void(const std::string& resource)> onProbe;
};

} // namespace cellpump
