#pragma once
// One logging run as the add-in drives it: the workbook with its headings,
// the chosen meter, the rules, and the server's START, PAUSE and STOP. Every
// reading goes into the run's journal beside the workbook as it is written
// into the sheet; the workbook itself is written on every pause and when the
// run ends, under a lock that keeps a second writer away for the whole run,
// and the journal goes once the ended run's workbook is written.
#include "cellpump/Application.h"
#include "cellpump/host/LogOptions.h"
#include "cellpump/host/RunJournal.h"
#include "cellpump/host/RunPresence.h"
#include "cellpump/host/RunRecovery.h"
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
    // Saves to the output file; false with `problem` set on failure. Once
    // the run has ended and its workbook is written, its journal is removed.
    bool Save(std::string* problem);
    // When the output cannot be written: saves the readings to a new file in
    // the user's documents folder instead; its path, or "" with `problem` set.
    std::string SaveElsewhere(std::string* problem);

    cellpump::Application& Server() { return *server_; }

    // The journal of an interrupted run that Start found beside the
    // workbook, and what became of it.
    const RecoveryResult& Recovered() const { return recovered_; }
    // This run's journal ("" before Start made it, and once it is removed).
    std::string JournalPath() const { return journal_ && journal_->IsOpen() ? journal_->Path() : std::string(); }
    // Why the journal does not keep up with the readings (a full disk), ""
    // while it does; readings it misses are appended once it can again.
    const std::string& JournalProblem() const { return journalProblem_; }

private:
    // The host's timers, with every tick counted as a call into the server.
    class CountedTimers final : public TimerHost {
    public:
        CountedTimers(TimerHost* host, int& busy) : host_(host), busy_(busy) {}
        unsigned Start(unsigned intervalMs, std::function<void()> tick) override;
        void Kill(unsigned id) override;
        std::function<void()> journal;  // after each tick, before the host hears of it
        std::function<void()> afterTick;

    private:
        TimerHost* host_;
        int& busy_;
    };
    class Call;

    bool startJournal(const LogOptions& options, std::string* problem);
    // Appends the rows written into the sheet since the last call.
    void journalNewReadings();
    void syncJournal();
    void endJournalTimer();

    sheet::Application& spreadsheet_;
    TimerHost* hostTimers_;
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
    RecoveryResult recovered_;
    std::unique_ptr<RunJournal> journal_;
    long long journalled_ = 0;
    std::string journalProblem_;
    unsigned journalTimer_ = 0;
};

} // namespace cellpump::host
