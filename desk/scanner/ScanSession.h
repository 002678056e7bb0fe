#pragma once
// The logic of the scanner dialog: configuring the card of the selected
// RV-7320 channel by channel, starting a scan, waiting for its start time,
// polling its progress, repeating it at an interval, and laying the fetched
// readings into the result grid. No widgets here: the dialog copies the form
// and the grid into its widgets and forwards the user's entries and its
// timers' ticks. Waits never block: each is a timer of the ScanClock, and the
// commands keep the order a blocking wait would give them.
#include "desk/scanner/ScanClock.h"
#include "desk/scanner/ScanForm.h"
#include "desk/scanner/ScanFunctions.h"
#include "desk/scanner/ScanGrid.h"
#include "platform/ui/Prompter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace desk::scanner {

// The dialog's way to the listed meters.
struct ScanLink {
    // Writes the command to a device slot; a query's cleaned reply, else "".
    std::function<std::string(int slot, const std::string& command)> query;
    // Whether the latest exchange failed (time-out, lost connection).
    std::function<bool()> lastFailed;
};

enum class ScanPhase {
    Idle,           // nothing running; an open-ended repetition may be waiting (Repeat timer)
    WaitingAtTime,  // the At Time has not come yet
    Scanning,       // the card is scanning; its progress is polled
    Fetching,       // the scan is done; its readings are fetched after a pause
    WaitingRepeat,  // between two scans of a bounded repetition
};

class ScanSession {
public:
    ScanSession(ui::Prompter& prompter, ScanClock& clock, ScanLink link);

    // The dialog opens with these meters listed (RV-7320s only), and after
    // them the lines of instruments that did not answer, which are never
    // selected.
    void open(std::vector<std::string> meterLabels, std::vector<std::string> notAnswering = {});
    // After a new search: the meter list again, the first meter selected and
    // its card read, as at opening; the rows of the grid and the run settings
    // stay.
    void relist(std::vector<std::string> meterLabels, std::vector<std::string> notAnswering = {});
    // Whether a run is going: a scan, a wait for its start or for its next
    // repetition. The meters may not be searched for meanwhile.
    bool runGoing() const;

    void meterSelected(int line);
    void channelSelected(int index);
    void functionSelected(int index);
    void shuntEdited(const std::string& text);
    void offsetEdited(const std::string& text);
    void timerEdited(const std::string& text);
    void scanCountEdited(const std::string& text);
    void scanNumberEdited(const std::string& text);
    void modeSelected(int index);
    void atTimeClicked(bool checked);
    void stopTimeClicked(bool checked);
    void intervalClicked(bool checked);
    void stopAfterClicked(bool checked);

    // "Start Reading", and every repetition.
    void startReading();
    void timerFired(ScanTimer id);
    // Stop: the run ends as at close, and the dialog stays with its rows.
    void stopRun();
    // The dialog closes: every timer stops, and a scan in progress is stopped
    // on the card.
    void close();

    ScanForm& form() { return form_; }
    const ScanForm& form() const { return form_; }
    const ScanGrid& grid() const { return grid_; }

    ScanPhase phase() const { return phase_; }
    int channelCount() const { return channels_; }
    const FunctionTable& functionTable() const { return functions_; }
    double shunt(int channel) const { return shunt_[static_cast<std::size_t>(channel)]; }
    double offset(int channel) const { return offset_[static_cast<std::size_t>(channel)]; }
    int readingsPerScan() const { return readingsPerScan_; }
    int totalReadings() const { return totalReadings_; }
    const std::vector<int>& activeChannels() const { return active_; }
    int scanCounter() const { return scanCounter_; }
    int appendRow() const { return appendRow_; }
    int scanCount() const { return scanCount_; }
    double timerSeconds() const { return timer_; }
    int scanNumber() const { return scanNumber_; }

    // The start command sequence (also used when the At Time comes).
    void SendScanSetup();
    // Enables the settings again at the end of a run.
    void EndRun();
    // Lays one "fetch?" reply into the grid.
    void FillScanGrid(const std::string& reply);

    // More rows than this and Start Reading does nothing.
    static constexpr int MaxGridRows = 65534;
    // A fetch that lacks readings is repeated this often, one channel dwell apart.
    static constexpr int MaxExtraFetches = 3;
    // What a STEP fetch waits beyond the channel timer for the last reading.
    static constexpr int DwellMarginMs = 300;

private:
    std::string ask(const std::string& command);
    bool exchangeFailed() const;
    void applyTexts();
    void setCardPresent(bool present);
    void setRunControlsEnabled(bool enabled);
    void showShuntFields(bool shown);
    void refreshChannel();
    bool takeBoundValues();
    void showBoundValues();
    void readFunctionsFromCard();
    void listMeters(std::vector<std::string> meterLabels, std::vector<std::string> notAnswering);

    void refuseStart(bool repetition, const std::string& message);
    int channelDwellMs() const;
    void pollTick();
    void atTimeTick();
    void repeatTick();
    void beginFinish(bool repeating);
    void fetchTick();
    void afterRepeatedScan();
    void meterLost();
    void writeHeadings();
    qint64 nowSeconds() const;

    ui::Prompter& prompter_;
    ScanClock& clock_;
    ScanLink link_;
    ScanForm form_;
    ScanGrid grid_;

    int meterCount_ = 0;
    int selectedMeter_ = -1;
    int channels_ = 0;          // M: 10 or 20, 0 without a card
    int currentChannel_ = 0;    // from 0
    FunctionTable functions_{};
    std::array<double, MaxChannels> shunt_{};
    std::array<double, MaxChannels> offset_{};

    // Bound values of the edits.
    int scanCount_ = 0;
    double timer_ = 0.5;
    int scanNumber_ = 1;

    // Run state.
    ScanPhase phase_ = ScanPhase::Idle;
    int readingsPerScan_ = 0;   // P
    int totalReadings_ = 0;     // T of the latest command set
    std::vector<int> active_;   // channels (from 1) that give readings
    int scanCounter_ = 1;
    int atTimeArmed_ = 1;       // -1 while a repetition restarts the run
    qint64 lastScanSeconds_ = 0;
    double intervalLessOne_ = 0;
    int appendRow_ = 1;
    QDateTime scanStart_;
    FunctionTable savedFunctions_{};
    bool headerRebuild_ = false;
    bool fetchThenRepeat_ = false;
    int fetchAttempts_ = 0;
};

} // namespace desk::scanner
