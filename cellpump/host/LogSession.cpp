/*
 * Drives one logging run of the server (a cellpump::Application) for the host. The server's timers
 * are wrapped in CountedTimers: each tick runs inside a Call that raises busy_, then new readings
 * are copied to the journal and the afterTick hook runs. Start checks the target file and stop
 * time, takes the workbook lock, recovers an earlier journal, finds the meter, builds a workbook
 * with its Data sheet and configures and starts the server. Readings are read from the Data sheet:
 * the count is in F4 and reading k is in row k + 2. Save writes the workbook and removes the
 * journal only once the run has ended; the destructor keeps it.
 */
#include "cellpump/host/LogSession.h"

#include "cellpump/Logging.h"
#include "cellpump/host/DataSheet.h"
#include "platform/files/OutputFile.h"
#include "cellpump/Settings.h"
#include "cellpump/Toolbar.h"
#include "platform/sheet/Application.h"
#include "platform/sheet/AutomationError.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

namespace cellpump::host {
namespace {

// Only letter case is ignored. Spaces and other characters must match exactly.
bool SameAddress(std::string a, std::string b) {
    auto lower = [](std::string& s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    lower(a);
    lower(b);
    return a == b;
}

// "hh:nn:ss" means today; a full "yyyy/mm/dd hh:nn:ss" passes as it is.
std::string FullDateTime(const std::string& text, double now) {
    // Any slash is taken to mean the text already carries a date. Otherwise today's year, month
    // and day are put in front, so "12:30:00" becomes "yyyy/mm/dd 12:30:00" with today's numbers.
    if (text.find('/') != std::string::npos) return text;
    const auto today = sheet::DateFromSerial(now);
    char full[64];
    std::snprintf(full, sizeof full, "%04d/%02d/%02d %s", today.year, today.month, today.day, text.c_str());
    return full;
}

// Takes a copy with only the timers replaced, so the server schedules through CountedTimers and
// each tick is counted and followed by the journal step.
Environment WithTimers(Environment environment, TimerHost* timers) {
    environment.timers = timers;
    return environment;
}

} // namespace

// Marks a call into the server for as long as it lasts.
class LogSession::Call {
public:
    // While a Call exists, busy_ is above zero and Finished() returns false. A stop made inside a
    // tick therefore shows up only after that tick has returned.
    explicit Call(int& busy) : busy_(busy) { ++busy_; }
    ~Call() { --busy_; }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    int& busy_;
};

// Returns 0, meaning no timer, when there is no host. The wrapper leaves the Call before running
// journal and afterTick, so busy_ is already zero when the run's check looks at Finished().
unsigned LogSession::CountedTimers::Start(unsigned intervalMs, std::function<void()> tick) {
    if (!host_) return 0;
    return host_->Start(intervalMs, [this, tick = std::move(tick)] {
        {
            Call call(busy_);
            tick();
        }
        if (journal) journal();
        if (afterTick) afterTick();
    });
}

void LogSession::CountedTimers::Kill(unsigned id) {
    if (host_) host_->Kill(id);
}

// server_ is built from environment_, so it receives the counting timers instead of the host's
// own.
LogSession::LogSession(sheet::Application& spreadsheet, const Environment& environment)
    : spreadsheet_(spreadsheet), hostTimers_(environment.timers), timers_(environment.timers, busy_),
      environment_(WithTimers(environment, &timers_)),
      server_(std::make_unique<cellpump::Application>(environment_)) {
    // The journal hook points back at this session, so it is set only once construction is
    // complete.
    timers_.journal = [this] { journalNewReadings(); };
}

// An unfinished run is aborted first. Then readings not yet journalled are appended and synced,
// with errors ignored. The journal is never removed here.
LogSession::~LogSession() {
    if (started_ && !Finished()) Abort();
    // A journal still here holds readings no workbook holds yet: it stays
    // for the next start to recover.
    endJournalTimer();
    if (journal_) {
        journalNewReadings();
        std::string ignored;
        journal_->Sync(&ignored);
    }
}

bool LogSession::Start(const LogOptions& options, std::string* problem) {
    // Raises busy_ for the whole of Start, so no timer tick started inside it can make the run
    // look finished.
    Call call(busy_);
    // A link (to a workbook another run writes, or anywhere), a FIFO or a
    // folder at the name is refused before the run, not at its first save.
    if (std::string wrong = files::OutputTargetProblem(options.out); !wrong.empty()) {
        *problem = wrong;
        return false;
    }
    const double now = environment_.clock->Now();
    std::optional<double> until;
    if (!options.until.empty()) {
        until = cellpump::ParseDateTime(FullDateTime(options.until, now));
        if (!until) {
            *problem = "the stop time is not hh:nn:ss or yyyy/mm/dd hh:nn:ss";
            return false;
        }
        // A time of day that is earlier than now is refused, not moved to tomorrow, which is why
        // the message asks for a date.
        if (*until <= now) {
            *problem = "the stop time " + options.until + " has passed already; give a later time, or a date and time";
            return false;
        }
    }
    // The lock is taken before recovery and before the existence check, so another run cannot
    // write this workbook in between.
    lock_ = std::make_unique<sheet::WorkbookLock>(options.out);
    if (!lock_->held()) {
        *problem = lock_->problem();
        return false;
    }
    // Readings a killed run left in its journal come back before anything
    // else writes here: into the workbook, or beside it when it is to be
    // replaced, so no reading is dropped without a word.
    recovered_ = RecoverInterruptedRun(
        spreadsheet_, options.out, options.replace ? RecoveredNameBeside(options.out, environment_.clock) : options.out);
    // The journal was found but its readings could not be written anywhere: fail, and release the
    // lock.
    if (recovered_.found && !recovered_.written) {
        *problem = recovered_.Message();
        lock_.reset();
        return false;
    }
    std::error_code exists;
    // If exists() hits an error it returns false, and the run then goes on as though no file were
    // there.
    if (!options.replace && std::filesystem::exists(options.out, exists)) {
        *problem = recovered_.found && recovered_.readings > 0
                       ? options.out + " now holds the recovered readings; choose another file for this run, or "
                                       "replace it (--replace)"
                       : options.out + " exists already; choose another file, or replace it (--replace)";
        lock_.reset();
        return false;
    }
    out_ = options.out;
    presence_ = std::make_unique<RunPresence>();
    try {
        // A run that was killed left the bar as it was during that run.
        if (presence_->alone()) {
            try {
                ApplyToolbarState(spreadsheet_, "QUILM RV-Sheet", cellpump::ToolbarEvent::StopLogging);
            } catch (const sheet::AutomationError&) {
                // No bar: SetApp below says so.
            }
        }
        server_->SetApp(spreadsheet_);
        // Cleared before the search, so a count left from earlier does not count as meters found
        // now.
        server_->m_DevCount = 0;
        // runExchange, when present, runs the search beside the given message.
        if (environment_.runExchange) environment_.runExchange("Searching for meters\u2026", [this] { server_->FindDevice(); });
        else server_->FindDevice();
        short row = -1;
        // Stops at the first meter whose address matches; row stays -1 when none does.
        for (short i = 0; i < server_->m_DevCount && row < 0; ++i) {
            server_->GetIDN(i);
            if (SameAddress(server_->m_IDNAddr, options.resource)) row = i;
        }
        if (row < 0) {
            *problem = "no RV-7310 or RV-7320 answers at " + options.resource + " (cellpump list shows the meters found)";
            return false;
        }
        server_->wkSesn = server_->m_IDNSesn;

        book_ = &spreadsheet_.Workbooks().Add();
        data_ = &book_->Sheets().Item(1);
        PrepareDataSheet(*data_, options.points, options.chartMode);
        server_->SetSheet(cellpump::DispatchValue::Object(*data_));
        server_->AddChart(options.chartMode, options.inSheet);
        server_->SetNumberOfReading(options.count);
        // Start modes passed to SetBegin: 1 starts at once, 3 waits for a trigger, and 2 (set just
        // below) starts at a given time.
        int begin = options.trigger ? 3 : 1;
        if (!options.at.empty()) {
            server_->SetAtTime(FullDateTime(options.at, now));
            begin = 2;
        }
        server_->SetBegin(begin);
        // The reference time of the stop rule and the chart's title.
        if (begin != 2) data_->Range("F1").SetValue(sheet::Variant::Date(now));
        if (until) {
            const double base = data_->Range("F1").Value().ToNumber();
            // Seconds from the F1 value to the stop time, rounded and never below 0. For example,
            // a stop time 0.25 day after F1 gives 0.25 × 86400 = 21600. The hour and minute fields
            // are passed as "0".
            const double seconds = std::max(0.0, std::round((*until - base) * 86400));
            server_->SetTerimnatingUpon(2);
            server_->SetStopTime("0", "0", std::to_string(static_cast<long long>(seconds)));
        } else {
            // With no stop time, mode 1 stops by count and mode 0 has no stop rule.
            server_->SetTerimnatingUpon(options.count > 0 ? 1 : 0);
        }
    } catch (const sheet::AutomationError& error) {
        *problem = error.description();
        return false;
    }
    // The journal exists before the first timer starts, so the first tick's readings already have
    // somewhere to go.
    if (!startJournal(options, problem)) return false;
    started_ = true;
    server_->StartTimer(options.interval);
    return true;
}

bool LogSession::startJournal(const LogOptions& options, std::string* problem) {
    JournalSetup setup;
    setup.chartMode = options.chartMode;
    setup.inSheet = options.inSheet;
    setup.secondDisplay = server_->Module().logging.secondDisplay;
    setup.modernChart = server_->Module().majorVersion > 11;
    setup.points = options.points;
    // The journal records F1's reference time, and F3 when a stop time is given, exactly as the
    // sheet holds them.
    setup.reference = data_->Range("F1").Value().number();
    if (!options.until.empty()) setup.stopTime = data_->Range("F3").Value().number();
    journal_ = std::make_unique<RunJournal>();
    // The journal is created next to out_, from which a later run to the same workbook finds it.
    if (!journal_->Create(out_, setup, problem)) {
        *problem = "the run's journal cannot be kept: " + *problem;
        journal_.reset();
        return false;
    }
    // With no host timers there is no periodic sync, and the journal is synced only as readings
    // are appended.
    if (hostTimers_) journalTimer_ = hostTimers_->Start(1000, [this] { syncJournal(); });
    return true;
}

void LogSession::journalNewReadings() {
    if (!journal_ || !journal_->IsOpen() || !data_) return;
    const long long readings = Readings();
    bool appended = false;
    while (journalled_ < readings) {
        // Row 1 holds the headings, so reading 0 is in row 2.
        const int row = static_cast<int>(journalled_ + 2);
        std::string why;
        // A reading that does not fit (a full disk) is tried again after the
        // next tick; those behind it wait, so the journal keeps the sheet's order.
        if (!journal_->Append(ReadingAt(*data_, row), &why)) {
            journalProblem_ = why;
            break;
        }
        ++journalled_;
        appended = true;
    }
    // The problem is cleared only once every reading is in the journal again.
    if (appended && journalled_ == readings) journalProblem_.clear();
    if (appended) syncJournal();
}

void LogSession::syncJournal() {
    if (!journal_) return;
    std::string why;
    // SyncIfDue decides when to sync; a failure is shown through JournalProblem().
    if (!journal_->SyncIfDue(&why)) journalProblem_ = why;
}

void LogSession::endJournalTimer() {
    // An id of 0 means no timer, so a second call does nothing.
    if (journalTimer_ != 0 && hostTimers_) hostTimers_->Kill(journalTimer_);
    journalTimer_ = 0;
}

void LogSession::Pause() {
    // Does nothing unless a started, unfinished run is running; a second Pause does nothing.
    if (!started_ || Finished() || paused_) return;
    Call call(busy_);
    server_->PauseTimer();
    paused_ = true;
    std::string ignored;
    // The workbook is written at each pause, and a failure here is ignored.
    Save(&ignored);
}

void LogSession::Resume() {
    if (!started_ || Finished() || !paused_) return;
    Call call(busy_);
    // Resuming goes through the server's Stop_Pause.
    server_->Stop_Pause();
    paused_ = false;
}

void LogSession::Stop() {
    if (!started_) return;
    Call call(busy_);
    server_->StopTimer();
}

void LogSession::Abort() {
    if (!started_) return;
    Call call(busy_);
    const auto& run = server_->Module().logging;
    // StopLogging is called directly when the run is still running, still has a timer, or is
    // paused, so a paused or trigger-waiting run also ends. When none of these holds it is
    // skipped.
    if (run.running || run.timerId != 0 || paused_) cellpump::Logging(server_->Module(), environment_).StopLogging();
    paused_ = false;
}

bool LogSession::Finished() const {
    const auto& run = server_->Module().logging;
    // True only after Start, with no call or tick in progress, with the server not running and no
    // timer left.
    return started_ && busy_ == 0 && !run.running && run.timerId == 0;
}

long long LogSession::Readings() const {
    // F4 holds the reading count. It is 0 before the sheet exists, and a fractional value is cut
    // toward zero.
    return data_ ? static_cast<long long>(data_->Range("F4").Value().ToNumber()) : 0;
}

std::string LogSession::SaveElsewhere(std::string* problem) {
    if (!book_) return {};
    std::string folder = cellpump::CommonDocumentsFolder();
    // If the documents folder is unusable, HOME is used when it is absolute, otherwise /tmp. An
    // error while creating the folder is ignored here and shows up as a failing SaveAs.
    if (folder.empty() || folder.front() != '/') {
        const char* home = std::getenv("HOME");
        folder = home && *home == '/' ? home : "/tmp";
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The time stamp uses the session clock, or serial 0 when there is none.
    const auto today = sheet::DateFromSerial(environment_.clock ? environment_.clock->Now() : 0);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", today.year, today.month, today.day, today.hour,
                  today.minute, static_cast<int>(today.second));
    const std::string stem = std::filesystem::path(out_).stem().string();
    for (int n = 0; n < 100; ++n) {
        // The name is the stem, "-kept-" and the time stamp, then "-1" up to "-99" if that name is
        // taken. For example, "run.xlsx" becomes "run-kept-<stamp>.xlsx" and then
        // "run-kept-<stamp>-1.xlsx".
        const std::string path = folder + "/" + stem + "-kept-" + stamp + (n ? "-" + std::to_string(n) : "") + ".xlsx";
        if (std::filesystem::exists(path, error)) continue;
        try {
            // The first SaveAs failure ends the search; no other name is tried.
            book_->SaveAs(path);
            return path;
        } catch (const sheet::AutomationError& failure) {
            *problem = failure.description();
            return {};
        }
    }
    *problem = "no free file name in " + folder;
    return {};
}

bool LogSession::Save(std::string* problem) {
    if (!book_) return false;
    // Readings are journalled before the write, so the journal is complete if the write fails.
    journalNewReadings();
    try {
        book_->SaveAs(out_);
    } catch (const sheet::AutomationError& error) {
        *problem = error.description();
        if (journal_) {
            std::string ignored;
            // After a failed write the journal is synced so that its readings survive; the sync's
            // own error is ignored.
            journal_->Sync(&ignored);
        }
        return false;
    }
    if (!journal_) return true;
    const auto& run = server_->Module().logging;
    // A paused run keeps its timer; one stopped while paused has ended too.
    const bool ended = started_ && !run.running && run.timerId == 0;
    std::string why;
    // The written workbook holds every reading, also any the journal missed.
    if (ended) {
        endJournalTimer();
        // The journal goes only after a successful write of a run that has ended. A journal that
        // cannot be removed is shown through JournalProblem().
        if (!journal_->Remove(&why)) journalProblem_ = why;
        journal_.reset();
    } else if (!journal_->Sync(&why)) {
        journalProblem_ = why;
    }
    return true;
}

} // namespace cellpump::host
