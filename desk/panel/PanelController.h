#pragma once
// The measurement panel's logic: discovery and the device list, the device
// selection, the function buttons and the second display, the reading cycle
// (START, timer tick, STOP, reading speed) and the trend graph's controls.
// It talks to the meters through a MeterBus, asks the user through a
// Prompter, and keeps everything it shows in a PanelView that the dialog
// copies into its widgets whenever the change listener fires.
//
// At most four meters are used: the panel has four device positions and
// eight traces. A fifth or later meter is listed but cannot be selected and
// is never polled.
//
// A meter that stops answering ends the run: when its "read?" times out or
// its connection is lost, or it gives three replies in a row that hold no
// reading, the panel performs STOP at once and says "Check Device
// Connection". A reply that holds no reading is never shown, plotted or
// logged. Within one command a meter that timed out is not asked again, so a
// silent meter holds the window for one time-out, not one per query.
//
// With the mode's reconnect switch on, a meter that stops answering does not
// end the run: the status line says it is lost, the records stay open (and
// locked), and every few seconds the ticks look for the polled meters again
// by their identity (maker, model, serial) on every bus; when they answer,
// wherever they come back, reading and logging go on into the same records
// and the status line tells how long the gap was. Another instrument in the
// lost one's place is not taken; no message box interrupts the cycle.
#include "desk/link/MeterIdentity.h"
#include "desk/panel/GraphPicture.h"
#include "desk/panel/MeterBus.h"
#include "desk/panel/ModeState.h"
#include "desk/panel/PanelView.h"
#include "desk/panel/ReadingLog.h"
#include "desk/panel/TraceSettings.h"
#include "desk/panel/TrendBuffers.h"
#include "desk/settings/AutoRangeFlags.h"
#include "platform/ui/Prompter.h"

#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace desk::panel {

class LiveStatistics;

enum class PanelChange {
    Readings,           // reading labels only
    ReadingsAndGraph,   // reading labels and the graph picture
    Everything,
};

class PanelController {
public:
    static constexpr int kNoDevice = 10;       // selectedIndex when no device is selected
    static constexpr int kMaxMeters = 4;
    static constexpr std::array<int, 6> kReadingSpeeds = {25, 50, 100, 500, 1000, 2000};
    static constexpr std::array<int, 6> kDotsChoices = {50, 100, 200, 500, 1000, 2000};
    static constexpr int kEmptyRepliesToLose = 3;
    static constexpr std::chrono::milliseconds kSearchEvery{2000};  // between searches for a lost meter
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

    PanelController(MeterBus& bus, ui::Prompter& prompter);
    ~PanelController();
    PanelController(const PanelController&) = delete;
    PanelController& operator=(const PanelController&) = delete;

    // Panel start: first reading speed, no device, discovery, the device list.
    void initialise();
    // The same in two steps, so the window can show before the meters are found:
    // the state without meters, then discovery and the device list.
    void prepare();
    void discoverAtStart();
    // Menu Refresh: finds the meters again.
    void refresh();
    // The user picked a line of the device list.
    void selectDevice(int line);
    // One of FunctionButtons (by index).
    void pressFunctionButton(int button);
    // A line of the display-function list.
    void chooseDisplayFunction(int entry);

    void start();
    void stop();
    // One period of the reading timer.
    void tick();
    void chooseReadingSpeed(int index);

    void chooseDots(int index);
    void selectTrace(int trace);
    void divisionUp();
    void divisionDown();
    void traceUp();
    void traceDown();
    // What the user typed into the offset box.
    void editOffset(std::string text);
    // SET, and Enter in the offset box.
    void setOffset();
    void enterOffset();

    // After the mode dialog has edited mode(): applies mode and colours.
    void applyMode();
    // After the Setting Device dialog from the menu, and from the toolbar.
    void afterSettingDevice();
    void afterSetDeviceButton();
    // After the About dialog (the texts are applied by the dialog).
    void afterAbout();
    // Esc or close: stops reading and closes every session.
    void close();

    const PanelView& view() const { return view_; }
    CommandStates& commands() { return view_.commands; }
    const TraceSettings& traces() const { return traces_; }
    const TrendBuffers& buffers() const { return buffers_; }
    GraphPicture& graph() { return graph_; }
    const GraphPicture& graph() const { return graph_; }
    ModeState& mode() { return mode_; }
    const ModeState& mode() const { return mode_; }
    AutoRangeFlags& autoRangeFlags() { return autoRange_; }
    void setReadingLog(ReadingLog* log) { log_ = log; }
    // Told of START and of every reading that arrives.
    void setLiveStatistics(LiveStatistics* statistics) { statistics_ = statistics; }
    void setChangeListener(std::function<void(PanelChange)> listener) { listener_ = std::move(listener); }

    // Where the search for a lost meter takes its time from; tests move it.
    void setSteadyClock(SteadyClock clock) { steadyNow_ = std::move(clock); }
    // A run waits for a lost meter to come back.
    bool searchingMeter() const { return searching_; }

    bool running() const { return running_; }
    bool timerActive() const { return timer_.isActive(); }
    int timerPeriod() const { return timerPeriod_; }
    int polledCount() const { return polledCount_; }
    int selectedIndex() const { return selectedIndex_; }
    int currentDevice() const { return currentDevice_; }
    int usableDeviceCount() const;
    // The device-list label of the meter polled at `position` (0-based), or ""
    // when none is: without multi-device mode the selected meter is polled,
    // at the first position only.
    std::string meterLabelAt(int position) const;
    const std::string& functionTextOf(int device) const;
    bool secondaryActive(int device) const;

private:
    enum class StopReason { User, LostMeter };
    // One user command: every meter is considered answering again.
    class Operation {
    public:
        explicit Operation(PanelController& panel) { panel.unanswered_.fill(false); }
    };

    static bool validDevice(int device) { return device >= 0 && device < kMaxMeters; }
    bool isRv7310(int device) const;
    void listSilentInstruments();
    std::string ask(int device, const std::string& command);
    void notify(PanelChange change);

    // Device list and selection.
    void discover();
    void listDevices();
    void showNoDevice();
    void hideOtherDevices();
    void handleSelection();
    void restoreSelection();
    void applyModelControls(int line);
    void setFunctionControlsEnabled(bool enabled);

    // Function and second display.
    void showFunctionAndRange(int device);
    void refreshSecondDisplays();
    void fillSecondDisplayList();

    // Reading cycle.
    void stopRun(StopReason reason);
    void loseMeter();
    void meterStoppedAnswering(int device);
    void searchLostMeter();
    void closeLog();
    void startLogging(int position);
    std::string positionName(int position) const;
    std::vector<int> polledDevices() const;

    // Graph.
    void redrawGraph();
    void selectFirstTrace();

    MeterBus& bus_;
    ui::Prompter& prompter_;
    std::vector<std::string> reportedProblems_;  // access problems the user was already told about
    ReadingLog* log_ = nullptr;
    LiveStatistics* statistics_ = nullptr;
    std::function<void(PanelChange)> listener_;

    PanelView view_;
    ModeState mode_;
    AutoRangeFlags autoRange_;
    TraceSettings traces_;
    TrendBuffers buffers_;
    GraphPicture graph_;
    QTimer timer_;

    int selectedIndex_ = kNoDevice;
    int currentDevice_ = kNoDevice;
    int polledCount_ = 0;
    bool running_ = false;
    bool timerStarted_ = false;   // a run started the timer (not just the running layout)
    int timerPeriod_ = 1;
    int tickCount_ = 0;
    std::array<std::string, kMaxMeters> functionText_;
    std::array<bool, kMaxMeters> secondaryActive_{};
    std::array<int, kMaxMeters> emptyReplies_{};
    std::array<bool, kMaxMeters> unanswered_{};
    std::array<bool, kPositions> logging_{};
    std::string continuingRecords_;

    // The lost meter's search.
    std::array<MeterIdentity, kPositions> polledIdentity_;  // who each polled position reads
    bool searching_ = false;
    std::string lostName_;
    std::chrono::steady_clock::time_point lostAt_{};
    std::chrono::steady_clock::time_point nextSearch_{};
    SteadyClock steadyNow_ = [] { return std::chrono::steady_clock::now(); };
};

} // namespace desk::panel
