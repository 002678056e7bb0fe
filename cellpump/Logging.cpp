/*
 * Runs the timed logging of meter readings into a worksheet. `StartTimer` checks that the meter
 * answers, saves the settings and the session time-out, then starts one of three ticks by
 * `startRule`: rule 1 samples at the interval, rule 2 polls each second until `startTime`, and
 * rule 3 arms an external trigger and polls `*OPC?` each second. The waiting ticks switch to
 * `SampleTick` through `restartSampling`. Each tick builds a fresh `Logging` from the module
 * pointer and a copy of the environment. All state lives in the module's `LoggingState`. Each
 * failure path clears `running` and ends in `StopLogging`, which restores the time-out and resets
 * the run.
 */
#include "cellpump/Logging.h"

#include "cellpump/Errors.h"

#include "cellpump/Settings.h"
#include "cellpump/Toolbar.h"
#include "platform/sheet/Application.h"
#include "platform/visa/Visa.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace cellpump {
namespace {

// The session time-out while sampling, restored from `savedTimeout` by `StopLogging`.
constexpr ViUInt32 kSamplingTimeout = 30000;
// The short time-out for trigger polling, so each `*OPC?` read returns within about one tick.
// `ReportTriggerError` ignores the time-out status this produces.
constexpr ViUInt32 kTriggerTimeout = 1000;

const char* const kTriggerPrompt =
    "Waiting for an External Trigger:\r\n"
    "The instrument is locked waiting for an external trigger. "
    "To stop now you must press'LOCAL' followed by 'TRIG' on the"
    " instrument Front Panel. And then Press 'Yes' on this form. "
    "If you wish to continue waiting for the trigger Press 'No' .";

// Raises an automation error when no worksheet is bound; the callers' catch blocks turn it into a
// stopped run.
sheet::Worksheet& SheetOf(const LoggingState& state) {
    if (!state.worksheet) sheet::Fail(static_cast<std::int32_t>(0x800A005B), "Object variable or With block variable not set");
    return *state.worksheet;
}

// Numbers and dates come back as stored, an empty cell as 0, and text through `ReadingNumber`, so
// "12,5" gives 12.5.
double CellNumber(sheet::Worksheet& ws, const char* address) {
    const sheet::Variant value = ws.Range(address).Value();
    if (value.IsNumber() || value.IsDate()) return value.number();
    if (value.IsEmpty()) return 0;
    return ReadingNumber(value.ToText());
}

} // namespace

// Example: " -4,5E+2V" becomes " -4.5E+2V". The leading blank is skipped, then the sign, "4", the
// period and "5" are taken (two digits). "E+2" is taken as the exponent, so `strtod` sees
// "-4.5E+2" and returns -450. Only the first comma is changed.
double ReadingNumber(std::string text) {
    if (auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
    // Optional sign, digits with one period, optional exponent; nothing else
    // (no hexadecimal, no "inf"), so a stray reply never becomes a huge value.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    // No digit before or after the period, as in "-." or "OVLD", gives 0.
    if (digits == 0) return 0;
    std::size_t end = i;
    // An exponent is taken only when a digit follows it, so "12e" and "12e+" give 12.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            end = j;
        }
    }
    // `strtod` sees only the checked slice, so nothing after the number can change the result.
    return std::strtod(text.substr(start, end - start).c_str(), nullptr);
}

std::optional<double> ParseDateTime(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    // `%n` records how many characters the six fields used, so trailing text can be checked
    // afterwards.
    if (std::sscanf(text.c_str(), " %d/%d/%d %d:%d:%d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6)
        return std::nullopt;
    // Only trailing blanks may follow the seconds; anything else rejects the text.
    if (text.find_first_not_of(' ', static_cast<std::size_t>(used)) != std::string::npos) return std::nullopt;
    // Accepted ranges: year at least 100, month 1 to 12, day 1 to 31, hour 0 to 23, and minutes
    // and seconds 0 to 59.
    if (year < 100 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 ||
        hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    return sheet::DateSerial(year, month, day, hour, minute, second);
}

// Without a prompter the message is dropped.
void Logging::tell(const std::string& text, ui::PromptIcon icon) {
    if (env_.prompter) env_.prompter->tell(text, module_.messageTitle, icon);
}

void Logging::setStatusBar(const std::string& text) {
    if (module_.application) module_.application->SetStatusBar(text);
}

void Logging::setTimeout(ViUInt32 ms) { viSetAttribute(run().workingSession, VI_ATTR_TMO_VALUE, ms); }

// An id of 0 means that no timer runs. The id is cleared even when there is no timer host.
void Logging::killTimer() {
    if (run().timerId != 0 && env_.timers) env_.timers->Kill(run().timerId);
    run().timerId = 0;
}

// Kills the previous timer first, so at most one tick procedure is scheduled per run. Each tick
// calls the member pointer on a new `Logging` with no transfer-count pointer.
void Logging::startTimer(unsigned intervalMs, void (Logging::*tick)()) {
    killTimer();
    if (!env_.timers) return;
    // The tick outlives this object: it keeps its own copy of the host's parts.
    ModuleState* module = &module_;
    run().timerId = env_.timers->Start(intervalMs, [module, env = env_, tick] {
        Logging logging(*module, env);
        (logging.*tick)();
    });
}

// Clears `running`'s pause state and starts sampling at the run's interval, raised to at least 1
// ms: an interval of 0 ticks every millisecond.
void Logging::restartSampling() {
    killTimer();
    run().running = true;
    startTimer(static_cast<unsigned>(std::max(run().interval, 1)), &Logging::SampleTick);
}

// `running` is set before the meter is queried, so a failed `func?` goes through the normal stop
// path. Nothing is saved or timed until the meter has answered. An unknown `startRule` leaves the
// run marked running with no timer.
void Logging::StartTimer(int interval) {
    LoggingState& state = run();
    try {
        state.running = true;
        if (!module_.application) sheet::Fail(static_cast<std::int32_t>(0x800A005B), "The spreadsheet application is not set");
        ApplyToolbarState(*module_.application, module_.toolbarName, ToolbarEvent::StartTimer);
        // A meter that fails here has been reported and the run stopped.
        if (!SendCommand("func?") || !ReadReply()) return;
        state.interval = interval;
        state.waitingForTrigger = true;
        killTimer();
        // The window size comes from F8, rounded down: 12.7 gives 12. It must be set before
        // `SaveSetting` writes it.
        state.windowSize = static_cast<int>(std::floor(CellNumber(SheetOf(state), "F8")));
        Settings(module_, env_).SaveSetting();
        ViUInt32 timeout = 0;
        // Keeps the session's own time-out so that `StopLogging` can put it back.
        viGetAttribute(state.workingSession, VI_ATTR_TMO_VALUE, &timeout);
        state.savedTimeout = timeout;
        setTimeout(kSamplingTimeout);
        switch (state.startRule) {
        case 1: startTimer(static_cast<unsigned>(std::max(interval, 1)), &Logging::SampleTick); break;
        case 2: startTimer(1000, &Logging::AtTimeTick); break;
        case 3:
            // Arms the meter for one external trigger. A failed command has already stopped the
            // run.
            for (const char* command : {"trig:sour ext", "trig:count 1", "init"})
                if (!SendCommand(command)) return;
            setTimeout(kTriggerTimeout);
            startTimer(1000, &Logging::TriggerTick);
            break;
        default: break;
        }
    } catch (const sheet::AutomationError& error) {
        state.running = false;
        tell("To Start Reading:\r\n" + error.description());
        StopLogging();
    }
}

void Logging::SampleTick() {
    LoggingState& state = run();
    if (!state.running) return;
    try {
        sheet::Worksheet& ws = SheetOf(state);
        // Rows are written before `row` advances, so the last row the sheet allows is still
        // filled.
        if (state.row > sheet::kMaxRows) {
            state.running = false;
            tell("The worksheet is full: logging stopped after row " + std::to_string(sheet::kMaxRows) + ".");
            StopLogging();
            return;
        }
        setStatusBar("Reading...");
        if (!SendCommand("read?")) return;
        const auto reply = ReadReply();
        if (!reply) return;
        std::string first = *reply;
        std::optional<std::string> second;
        // With a second display, "1.5,2.5,3" gives "1.5" in column B and "2.5" in column C. A
        // reply with no comma goes whole to B with no second value.
        if (state.secondDisplay) {
            const auto comma = reply->find(',');
            first = reply->substr(0, comma);
            // When there is no second comma, `npos` makes the length run to the end of the reply.
            if (comma != std::string::npos) second = reply->substr(comma + 1, reply->find(',', comma + 1) - comma - 1);
        }
        auto stamp = ws.Cells(state.row, 1);
        stamp.SetNumberFormat("hh:mm:ss.0");
        // Without a clock the time stamp is 0.
        stamp.SetValue(sheet::Variant::Date(env_.clock ? env_.clock->Now() : 0));
        ws.Cells(state.row, 2).SetValue(ReadingNumber(first));
        // A reply without a second value leaves column C empty rather than
        // inventing a reading of 0.
        if (state.secondDisplay && second) ws.Cells(state.row, 3).SetValue(ReadingNumber(*second));
        // When the chart failed, `row` does not advance and no stop rule is checked.
        if (!updateCounters()) return;
        ++state.row;
        // Runs after `row` advances, so `row - 1` there counts one more than the readings taken.
        checkStopConditions();
    } catch (const sheet::AutomationError& error) {
        state.running = false;
        tell("Logging stopped:\r\n" + error.description());
        StopLogging();
    }
}

// The reading count is `row - 1`: at the first reading `row` is 2, so F4 shows 1. Modes 1 and 2
// also write F6 and build the chart at that first reading; other modes write nothing.
bool Logging::updateCounters() {
    LoggingState& state = run();
    sheet::Worksheet& ws = SheetOf(state);
    const double readings = state.row - 1;
    if (state.chartMode == 0) {
        ws.Range("F4").SetValue(readings);
    } else if (state.chartMode == 1 || state.chartMode == 2) {
        ws.Range("F4").SetValue(readings);
        ws.Range("F6").SetValue(readings);
        if (state.row == 2) {
            BuildChart(module_.majorVersion > 11);
            // A chart that failed has stopped the run; this tick ends with it.
            if (!state.running) return false;
        }
    }
    return true;
}

void Logging::checkStopConditions() {
    LoggingState& state = run();
    if (state.stopRule == 1) {
        // Example with a limit of 10: after the ninth reading `row` is 11 and 10 < 10 fails; after
        // the tenth, `row` is 12 and 10 < 11 stops the run.
        if (state.readCountLimit < state.row - 1) StopLogging();
    } else if (state.stopRule == 2) {
        // Without a clock, "now" is 0 and the rule never fires for a positive stop time.
        if ((env_.clock ? env_.clock->Now() : 0) >= state.stopTime) StopLogging();
    }
}

// Polled every second; sampling begins at the first tick at or after `startTime`.
void Logging::AtTimeTick() {
    if (!run().running) return;
    if ((env_.clock ? env_.clock->Now() : 0) < run().startTime) {
        setStatusBar("Waiting time...");
        return;
    }
    restartSampling();
}

// Polls `*OPC?` once per tick until the reply holds a '1'. A read that times out leaves the run
// waiting for the next tick. Once triggered, the error queue, status and event registers are
// cleared, the trigger source is set back to immediate and the pending reading is read and dropped
// before sampling starts.
void Logging::TriggerTick() {
    LoggingState& state = run();
    if (!state.running) return;
    setStatusBar("Waiting for an External Trigger...");
    // After the trigger has been handled, further ticks on this timer do nothing.
    if (state.triggered) return;
    ViUInt32 count = 0;
    ViStatus status = VI_SUCCESS;
    exchange([&] { status = viWrite(state.workingSession, reinterpret_cast<const ViByte*>("*OPC?"), 5, &count); });
    state.lastStatus = status;
    if (status < VI_SUCCESS) {
        ReportTriggerError(status);
        return;
    }
    state.replyBuffer.assign(256, '\0');
    exchange([&] {
        status = viRead(state.workingSession, reinterpret_cast<ViByte*>(state.replyBuffer.data()), 256, &count);
    });
    state.lastStatus = status;
    state.replyBuffer.resize(status < VI_SUCCESS ? 0 : std::min<ViUInt32>(count, 256));
    if (status < VI_SUCCESS) {
        ReportTriggerError(status);
        return;
    }
    // No '1' yet: the trigger has not happened, so the next tick asks again.
    if (state.replyBuffer.find('1') == std::string::npos) return;
    // Readings may take the long time-out again once the trigger wait is over.
    setTimeout(kSamplingTimeout);
    state.triggered = true;
    struct Step {
        const char* command;
        bool read;
    };
    for (const Step& step : {Step{"syst:err?", true}, Step{"syst:err?", true}, Step{"*cls", false},
                             Step{"*esr?", true}, Step{"trig:sour imm", false}, Step{"read?", true}}) {
        if (!SendCommand(step.command)) return;
        if (step.read && !ReadReply()) return;
    }
    state.waitingForTrigger = false;
    restartSampling();
}

// The timer keeps running, but each tick returns at once while `running` is false.
void Logging::PauseTimer() {
    if (module_.application) ApplyToolbarState(*module_.application, module_.toolbarName, ToolbarEvent::PauseTimer);
    run().running = false;
}

// Sets `running` again, so the still-scheduled timer resumes the run.
void Logging::Stop_Pause() {
    if (module_.application) ApplyToolbarState(*module_.application, module_.toolbarName, ToolbarEvent::Stop_Pause);
    run().running = true;
}

// While a rule-3 run waits for its trigger, the user is asked to free the meter. No, or no
// prompter, resumes the run. Yes sends `*OPC?`. If the reply holds a '1', the meter is cleaned up
// and the run stops; otherwise the question is asked again. Every other case stops at once.
void Logging::StopTimer() {
    LoggingState& state = run();
    state.running = false;
    if (state.startRule == 3 && state.waitingForTrigger) {
        for (;;) {
            // Style 324: Yes and No, the information icon, No the default button.
            const auto answer = env_.prompter
                                    ? env_.prompter->askWithDefault(kTriggerPrompt, module_.messageTitle,
                                                                    ui::PromptIcon::Information,
                                                                    ui::PromptButtons::YesNo, ui::PromptAnswer::No)
                                    : ui::PromptAnswer::No;
            if (answer != ui::PromptAnswer::Yes) {
                state.running = true;
                return;
            }
            ViUInt32 count = 0;
            std::string reply(255, '\0');
            ViStatus status = VI_SUCCESS;
            exchange([&] {
                viWrite(state.workingSession, reinterpret_cast<const ViByte*>("*OPC?"), 5, &count);
                status = viRead(state.workingSession, reinterpret_cast<ViByte*>(reply.data()), 255, &count);
            });
            // Hands the last transfer count to the object that asked for it.
            if (retcount_) *retcount_ = static_cast<ViInt32>(count);
            reply.resize(status < VI_SUCCESS ? 0 : std::min<ViUInt32>(count, 255));
            if (reply.find('1') != std::string::npos) {
                for (const char* command : {"syst:err?", "syst:err?", "*cls", "*esr?", "trig:sour imm"})
                    if (!SendCommand(command)) return;
                StopLogging();
                return;
            }
        }
    }
    StopLogging();
}

// The order matters: `row` is still the next free row when the scroll bars are set, and the saved
// time-out is put back before the session is cleared. Only then is the run reset for the next
// start.
void Logging::StopLogging() {
    LoggingState& state = run();
    state.running = false;
    killTimer();
    // Every end of a run must finish, even when the add-in's bar is gone.
    if (module_.application) {
        try {
            // A toolbar error here is dropped, so that the rest of the stop still runs.
            ApplyToolbarState(*module_.application, module_.toolbarName, ToolbarEvent::StopLogging);
        } catch (const sheet::AutomationError&) {
        }
    }
    if (state.chartMode == 2 && state.worksheet) ConfigureScrollBars(state.row);
    if (state.workingSession != 0) {
        setTimeout(state.savedTimeout);
        exchange([&] { viClear(state.workingSession); });
    }
    setStatusBar("Ready");
    state.row = 2;
    state.triggered = false;
    state.inSheet = false;
    state.worksheet = nullptr;
    state.chart = nullptr;
}

void Logging::SetAtTime(const std::string& text) {
    // A text that does not parse raises a type mismatch and leaves `startTime` unchanged.
    const auto when = ParseDateTime(text);
    if (!when) sheet::Fail(sheet::errors::kTypeMismatch, "Type mismatch: \"" + text + "\" is not yyyy/mm/dd hh:nn:ss");
    run().startTime = *when;
}

void Logging::SetBegin(int rule) {
    run().startRule = rule;
    // Rule 2 writes the current `startTime` to F1, so `SetAtTime` has to come first. This needs a
    // bound worksheet.
    if (rule == 2) SheetOf(run()).Range("F1").SetValue(sheet::Variant::Date(run().startTime));
}

// Adds each positive offset, rounded to whole units, to the F1 time. Hours "1", minutes "30" and
// seconds "" add 1/24 + 30/1440 = 0.0625 days. Zero and negative offsets are skipped. The
// unrounded offsets are what `SaveSetting` stores.
void Logging::SetStopTime(const std::string& hours, const std::string& minutes, const std::string& seconds) {
    LoggingState& state = run();
    state.stopOffsets[0] = ReadingNumber(hours);
    state.stopOffsets[1] = ReadingNumber(minutes);
    state.stopOffsets[2] = ReadingNumber(seconds);
    sheet::Worksheet& ws = SheetOf(state);
    double when = CellNumber(ws, "F1");
    const double unitDays[3] = {1.0 / 24, 1.0 / 1440, 1.0 / 86400};
    for (int i = 0; i < 3; ++i)
        if (state.stopOffsets[i] > 0) when += std::round(state.stopOffsets[i]) * unitDays[i];
    state.stopTime = when;
    ws.Range("F3").SetValue(sheet::Variant::Date(when));
}

} // namespace cellpump
