#pragma once
// One logging run as the add-in drives it: the workbook with its headings,
// the chosen meter, the rules, and the server's START, PAUSE and STOP. The
// workbook is saved on every pause and when the run ends, under a lock that
// keeps a second writer away for the whole run.
#include "cellpump/Application.h"
#include "cellpump/host/LogOptions.h"
#include "cellpump/host/RunPresence.h"
#include "platform/sheet/WorkbookLock.h"

#include <functional>
#include <memory>
#include <string>

namespace sheet {
class Application;
class Workbook;
class Worksheet;
} // namespace sheet

namespace cellpump::host {

class LogSession {
public:
    LogSession(sheet::Application& spreadsheet, const Environment& environment);
    ~LogSession();

    // Sets everything up and starts the run; false with `problem` set when
    // it cannot start (the workbook is locked, the meter is not there, ...).
    bool Start(const LogOptions& options, std::string* problem);
    void Pause();
    void Resume();
    void Stop();
    // Ends the run now, also while it waits for a trigger (a signal, the
    // window closing): no question asked, the meter is cleared.
    void Abort();
    // The run has ended (by its rules, a failure or Stop) and the server has
    // returned from every call into it: only then may the session go. A
    // message box shown inside a call runs a nested event loop, in which the
    // run already looks ended while the call is still on the stack.
    bool Finished() const;
    bool Busy() const { return busy_ > 0; }
    // Called after every timer tick of the run has returned (progress, a
    // pending stop request): a tick that waits on the meter for most of its
    // interval leaves the host's own timers little room.
    void SetAfterTick(std::function<void()> afterTick) { timers_.afterTick = std::move(afterTick); }
    bool Paused() const { return paused_; }
    long long Readings() const;
    // Saves to the output file; false with `problem` set on failure.
    bool Save(std::string* problem);
    // When the output cannot be written: saves the readings to a new file in
    // the user's documents folder instead; its path, or "" with `problem` set.
    std::string SaveElsewhere(std::string* problem);

    cellpump::Application& Server() { return *server_; }

private:
    // The host's timers, with every tick counted as a call into the server.
    class CountedTimers final : public TimerHost {
    public:
        CountedTimers(TimerHost* host, int& busy) : host_(host), busy_(busy) {}
        unsigned Start(unsigned intervalMs, std::function<void()> tick) override;
        void Kill(unsigned id) override;
        std::function<void()> afterTick;

    private:
        TimerHost* host_;
        int& busy_;
    };
    class Call;

    sheet::Application& spreadsheet_;
    int busy_ = 0;
    CountedTimers timers_;
    Environment environment_;
    std::unique_ptr<cellpump::Application> server_;
    std::unique_ptr<sheet::WorkbookLock> lock_;
    std::unique_ptr<RunPresence> presence_;
    sheet::Workbook* book_ = nullptr;
    sheet::Worksheet* data_ = nullptr;
    std::string out_;
    bool started_ = false;
    bool paused_ = false;
};

} // namespace cellpump::host
