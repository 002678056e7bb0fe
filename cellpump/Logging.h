#pragma once
// A logging run into the worksheet: the exchanges with the working session,
// the timer procedures, the start and stop rules, the chart at the first
// reading and the scroll bars at the end. One run per host thread; its state
// is the module's LoggingState.
#include "cellpump/Environment.h"
#include "cellpump/ModuleState.h"

#include <functional>
#include <optional>
#include <string>

namespace cellpump {

class Logging {
public:
    Logging(ModuleState& module, Environment environment, ViInt32* retcount = nullptr)
        : module_(module), env_(std::move(environment)), retcount_(retcount) {}

    // Exchanges on the working session. A failure is reported to the user and
    // ends the run; the caller learns of it through the result.
    bool SendCommand(const std::string& text);
    std::optional<std::string> ReadReply();  // nullopt: failed (the text would be "Error")
    void ReportTriggerError(ViStatus status);

    // Members of the automation interface.
    void StartTimer(int interval);
    void PauseTimer();
    void Stop_Pause();
    void StopTimer();
    void SetNumberOfReading(int count) { run().readCountLimit = count; }
    void SetAtTime(const std::string& text);
    void SetBegin(int rule);
    void SetTerimnatingUpon(int rule) { run().stopRule = rule; }
    void SetStopTime(const std::string& hours, const std::string& minutes, const std::string& seconds);

    // Timer procedures.
    void SampleTick();
    void AtTimeTick();
    void TriggerTick();

    // Binds the working session, learns whether the meter's second display
    // is on and defines the names the chart follows.
    void AddChart(short chartMode, bool inSheet, ViSession session);
    // The names of the run's chart mode on the run's worksheet, as AddChart
    // defines them once it knows about the second display.
    void DefineChartNames();
    bool QuerySecondDisplay();

    void StopLogging();
    void BuildChart(bool modern);
    void ConfigureScrollBars(int row);

private:
    LoggingState& run() { return module_.logging; }
    void tell(const std::string& text, ui::PromptIcon icon = ui::PromptIcon::Warning);
    void reportExchangeFailure(ViStatus failed);
    void reportIncompleteReply();
    void startTimer(unsigned intervalMs, void (Logging::*tick)());
    void killTimer();
    void restartSampling();
    bool updateCounters();
    void checkStopConditions();
    void setStatusBar(const std::string& text);
    void setTimeout(ViUInt32 ms);
    // Runs a wait on the working session through the host's exchange runner.
    void exchange(const std::function<void()>& call);

    ModuleState& module_;
    Environment env_;
    ViInt32* retcount_;  // the object's public transfer count, when an object asks
};

// The leading decimal number of a reading, after its first comma (a decimal
// comma) became a period; 0 when the text holds no number.
double ReadingNumber(std::string text);

// "yyyy/mm/dd hh:nn:ss" as a date serial; nullopt when the text is not one.
std::optional<double> ParseDateTime(const std::string& text);

} // namespace cellpump
