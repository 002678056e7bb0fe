#pragma once
// The server's thread timers and clock on Qt's event loop.
#include "cellpump/Environment.h"

#include <QTimer>

#include <map>
#include <memory>


namespace cellpump::host {

class QtTimerHost final : public TimerHost {
public:
    unsigned Start(unsigned intervalMs, std::function<void()> tick) override;
    void Kill(unsigned id) override;

private:
    std::map<unsigned, std::unique_ptr<QTimer>> timers_;
    unsigned next_ = 1;
};

// Local date and time as a date serial, to the millisecond.
class LocalClock final : public Clock {
public:
    double Now() override;
};

} // namespace cellpump::host
