/*
 * Keeps the panel's view model, mode state and trace settings, and reaches the meters through
 * MeterBus. Most public operations return at once while a run is going. Otherwise they hold an
 * Operation for the call, rewrite view_ and report PanelChange::Everything to the listener.
 * Device-list line i is bus device slot i. Lines from kMaxMeters on, and the silent instruments
 * listed after them, cannot be selected. initialise() runs prepare() before discoverAtStart(), and
 * a timer drives tick() during a run.
 */
#include "desk/panel/PanelController.h"

#include "desk/app/LanguageText.h"
#include "desk/link/DeviceLabel.h"

#include <algorithm>

namespace desk::panel {

// A precise timer keeps the reading period from being coarsened. Nothing runs yet, so both STOP
// commands start disabled.
PanelController::PanelController(MeterBus& bus, ui::Prompter& prompter) : bus_(bus), prompter_(prompter) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    view_.commands.setEnabled(PanelCommand::ToolbarStop, false);
    view_.commands.setEnabled(PanelCommand::RunStop, false);
}

// Destruction runs close(), which stops the timer and closes the log and every meter.
PanelController::~PanelController() { close(); }

// Meters found beyond kMaxMeters stay listed but never count as usable.
int PanelController::usableDeviceCount() const {
    return std::min(static_cast<int>(bus_.devices().size()), kMaxMeters);
}

// In single-device mode only position 0 has a label, taken from the selected line. In multi-device
// mode the position is the line itself. Any out-of-range case gives an empty string.
std::string PanelController::meterLabelAt(int position) const {
    if (!mode().multiDevice && position > 0) return {};
    const int line = mode().multiDevice ? position : selectedIndex();
    if (line < 0 || line >= usableDeviceCount() || line >= static_cast<int>(view().deviceList.size())) return {};
    return view().deviceList[static_cast<std::size_t>(line)].text;
}

// Tests the identity the bus reports, whereas applyModelControls tests the list text.
bool PanelController::isRv7310(int device) const {
    const auto& devices = bus_.devices();
    return device >= 0 && device < static_cast<int>(devices.size())
           && IsRv7310(devices[static_cast<std::size_t>(device)].identity);
}

// The static empty string lets an invalid device still get a reference back.
const std::string& PanelController::functionTextOf(int device) const {
    static const std::string none;
    return validDevice(device) ? functionText_[static_cast<std::size_t>(device)] : none;
}

bool PanelController::secondaryActive(int device) const {
    return validDevice(device) && secondaryActive_[static_cast<std::size_t>(device)];
}

// Returns empty without querying when the device is outside the usable count or already marked
// unanswered. A timeout or lost connection sets that mark, so later asks to that meter return
// empty at once.
std::string PanelController::ask(int device, const std::string& command) {
    if (device < 0 || device >= usableDeviceCount() || unanswered_[static_cast<std::size_t>(device)]) return {};
    std::string reply = bus_.query(device, command);
    const visa::ViStatus status = bus_.lastStatus();
    if (status == visa::VI_ERROR_TMO || status == visa::VI_ERROR_CONN_LOST)
        unanswered_[static_cast<std::size_t>(device)] = true;
    return reply;
}

void PanelController::notify(PanelChange change) {
    if (listener_) listener_(change);
}

void PanelController::initialise() {
    prepare();
    discoverAtStart();
}

// Resets speed, dots, trace settings, selection and the trace list. The first run's timer period
// is 1. No position saves until the mode dialog turns saving on.
void PanelController::prepare() {
    view_.readingSpeedIndex = 0;
    view_.statusText = "ReadSpeed : 25ms";
    timerPeriod_ = 1;  // the first run reads as fast as it can; the list's rule applies from its first change
    selectedIndex_ = currentDevice_ = kNoDevice;
    view_.devices[0].secondVisible = false;
    traces_ = TraceSettings();
    view_.dotsIndex = 1;
    view_.dotsLabel = "100";
    buffers_.setDots(kDotsChoices[1]);
    mode_.saveFlags.fill(false);
    continuingRecords_.clear();
    notify(PanelChange::Everything);
}

void PanelController::discoverAtStart() {
    Operation operation(*this);
    discover();
    listDevices();
    if (usableDeviceCount() > 0) {
        view_.deviceListSelection = 0;
        handleSelection();
        DeviceRowView& first = view_.devices[0];
        first.swatchVisible = first.readingVisible = first.functionNameVisible = true;
    } else {
        showNoDevice();
    }
    selectFirstTrace();
    notify(PanelChange::Everything);
}

// Finds the meters; an instrument that is there but out of reach (a device
// node the user may not open) is told about once, so the user learns why a
// plugged-in meter is missing instead of seeing a bare "No Device Connected".
void PanelController::discover() {
    // reportedProblems_ remembers every problem already told, so a later Refresh stays silent
    // about it. New problems are joined, a blank line apart, into one warning.
    bus_.discover();
    std::string fresh;
    for (const auto& problem : bus_.accessProblems()) {
        if (std::find(reportedProblems_.begin(), reportedProblems_.end(), problem) != reportedProblems_.end()) continue;
        reportedProblems_.push_back(problem);
        fresh += (fresh.empty() ? "" : "\n\n") + problem;
    }
    if (!fresh.empty())
        prompter_.tell(GetText("1085", "An instrument was found but cannot be used:") + "\n\n" + fresh, "RV-DESK",
                       ui::PromptIcon::Warning);
}

// A line is selectable only while its index is below kMaxMeters. The selection is cleared, and
// callers set it again.
void PanelController::listDevices() {
    view_.deviceList.clear();
    const auto labels = bus_.deviceLabels();
    for (std::size_t i = 0; i < labels.size(); ++i)
        view_.deviceList.push_back({labels[i], static_cast<int>(i) < kMaxMeters});
    listSilentInstruments();
    view_.deviceListSelection = -1;
}

// After the meters, so that a line's row stays its device slot; never selected.
void PanelController::listSilentInstruments() {
    const std::string words = GetText("1032", "not answering");
    for (const std::string& resource : bus_.silentResources())
        view_.deviceList.push_back({NotAnsweringLabel(resource, words), false});
}

// The list becomes one unselectable line with the no-device text, plus any silent instruments. Row
// 0 and the display-function control are hidden.
void PanelController::showNoDevice() {
    const std::string text = GetText("1000", "No Device Connected");
    view_.deviceList = {{text, false}};
    listSilentInstruments();
    view_.deviceDescription = text;
    DeviceRowView& first = view_.devices[0];
    first.labelVisible = first.swatchVisible = first.secondVisible = false;
    first.readingVisible = first.functionNameVisible = false;
    view_.deviceListEnabled = false;
    view_.displayFunctionVisible = false;
    view_.displayFunctionItems.clear();
    view_.displayFunctionSelection = -1;
}

// Row 0 is left as it is; each row after it is hidden.
void PanelController::hideOtherDevices() {
    for (std::size_t i = 1; i < view_.devices.size(); ++i) {
        DeviceRowView& row = view_.devices[i];
        row.labelVisible = row.readingVisible = row.swatchVisible = false;
        row.radioVisible = row.functionNameVisible = row.markerVisible = false;
    }
}

// With two or more meters, Refresh falls back to single-device mode on trace 0. handleSelection
// runs a second time after that switch because the first call, made while still in multi-device
// mode, set no row-0 label or description.
void PanelController::refresh() {
    if (running_) return;
    Operation operation(*this);
    discover();
    listDevices();
    if (usableDeviceCount() == 0) {
        showNoDevice();
        view_.functionText.clear();
        view_.rangeText.clear();
        selectedIndex_ = currentDevice_ = kNoDevice;
        polledCount_ = 0;  // nothing left to poll, in either mode
    } else {
        view_.deviceListSelection = 0;
        handleSelection();
        DeviceRowView& first = view_.devices[0];
        first.labelVisible = first.swatchVisible = first.readingVisible = first.functionNameVisible = true;
        view_.deviceListEnabled = true;
        hideOtherDevices();
        if (usableDeviceCount() >= 2) {
            mode_.multiDevice = false;
            traces_.selectTrace(0);
        }
        handleSelection();
    }
    // Every row's secondary display goes off and its reading shows "0".
    for (std::size_t d = 0; d < view_.devices.size(); ++d) {
        secondaryActive_[d] = false;
        view_.devices[d].secondVisible = false;
        view_.devices[d].reading = "0";
    }
    // A START refused for want of a device left the function buttons off;
    // a Refresh while stopped brings the idle controls back.
    setFunctionControlsEnabled(true);
    // setFunctionControlsEnabled(true) just enabled CAP for every model, so the model rule is
    // applied again.
    if (selectedIndex_ != kNoDevice) applyModelControls(selectedIndex_);
    selectFirstTrace();
    redrawGraph();
    notify(PanelChange::Everything);
}

// Ignored while running, and for a line out of range or not selectable.
void PanelController::selectDevice(int line) {
    if (running_ || line < 0 || line >= static_cast<int>(view_.deviceList.size())
        || !view_.deviceList[static_cast<std::size_t>(line)].selectable)
        return;
    Operation operation(*this);
    // The reading on show belongs to the meter shown until now: under the
    // name of another it would be a stale value.
    if (!mode_.multiDevice && line != selectedIndex_) {
        view_.devices[0].reading = "0";
        view_.devices[0].secondReading = "0";
    }
    view_.deviceListSelection = line;
    handleSelection();
    notify(PanelChange::Everything);
}

// A line outside the usable count clears the current device and touches nothing else. In
// single-device mode row 0 takes the line's label and the bus identity. An RV-7310 without DUAL
// MEASURE is sent the func2 "NONE" command before the second displays are refreshed.
void PanelController::handleSelection() {
    const int line = view_.deviceListSelection;
    if (line < 0 || line >= usableDeviceCount()) {
        selectedIndex_ = currentDevice_ = kNoDevice;
        return;
    }
    selectedIndex_ = currentDevice_ = line;
    showFunctionAndRange(currentDevice_);
    if (!mode_.multiDevice) {
        view_.devices[0].label = view_.deviceList[static_cast<std::size_t>(line)].text;
        view_.deviceDescription = bus_.devices()[static_cast<std::size_t>(line)].identity;
    }
    applyModelControls(line);
    if (!mode_.dualMeasure && isRv7310(currentDevice_)) ask(currentDevice_, "func2 \"NONE\" \n");
    refreshSecondDisplays();
}

// What handleSelection sets, without asking any meter: the current device
// back at the selected line, its label and the controls of its model.
void PanelController::restoreSelection() {
    const int line = view_.deviceListSelection;
    if (line < 0 || line >= usableDeviceCount()) {
        selectedIndex_ = currentDevice_ = kNoDevice;
        return;
    }
    selectedIndex_ = currentDevice_ = line;
    if (!mode_.multiDevice) {
        view_.devices[0].label = view_.deviceList[static_cast<std::size_t>(line)].text;
        view_.deviceDescription = bus_.devices()[static_cast<std::size_t>(line)].identity;
    }
    applyModelControls(line);
}

// CAP and the second display exist only on an RV-7310.
void PanelController::applyModelControls(int line) {
    // The model is judged from the list line's text, and CAP follows it. TCOUPL is enabled again
    // whatever the model.
    if (line < 0 || line >= static_cast<int>(view_.deviceList.size())) return;
    const bool rv7310 = IsRv7310(view_.deviceList[static_cast<std::size_t>(line)].text);
    view_.functionButtonEnabled[kCapButton] = rv7310;
    view_.functionButtonEnabled[kTcouplButton] = true;
    view_.displayFunctionVisible = rv7310;
}

void PanelController::setFunctionControlsEnabled(bool enabled) {
    view_.functionButtonEnabled.fill(enabled);
    view_.displayFunctionEnabled = enabled;
    // The device list stays disabled whenever no meter is usable, even when enabled is true.
    view_.deviceListEnabled = enabled && usableDeviceCount() > 0;
}

// Applies the mode dialog's result. With nothing polled or no meter at the selected line, the
// selection is cleared and only the graph is redrawn. Multi-device mode with two or more meters
// shows a full row for each usable meter. Single-device mode selects that device's trace and
// resets the offset box to "0".
void PanelController::applyMode() {
    if (running_) return;
    Operation operation(*this);
    const int line = view_.deviceListSelection;
    currentDevice_ = line >= 0 && line < usableDeviceCount() ? line : kNoDevice;
    hideOtherDevices();
    if (polledCount_ == 0 || currentDevice_ == kNoDevice) {
        view_.deviceListSelection = -1;
        selectedIndex_ = kNoDevice;
        redrawGraph();
        notify(PanelChange::Everything);
        return;
    }
    if (mode_.multiDevice && usableDeviceCount() > 1) {
        for (int i = 0; i < usableDeviceCount(); ++i) {
            DeviceRowView& row = view_.devices[static_cast<std::size_t>(i)];
            row.label = view_.deviceList[static_cast<std::size_t>(i)].text;
            row.labelVisible = row.readingVisible = row.swatchVisible = true;
            row.radioVisible = row.functionNameVisible = row.markerVisible = true;
        }
    }
    if (!mode_.multiDevice) {
        view_.deviceListEnabled = true;
        view_.deviceListSelection = currentDevice_;
        selectedIndex_ = currentDevice_;
        traces_.selectTrace(currentDevice_);
        traces_.setOffsetBox("0");
    }
    selectFirstTrace();
    showFunctionAndRange(currentDevice_);
    refreshSecondDisplays();
    handleSelection();
    view_.deviceListEnabled = true;
    continuingRecords_.clear();
    redrawGraph();
    notify(PanelChange::Everything);
}

void PanelController::afterSettingDevice() {
    // Skipped while running or when nothing is polled.
    if (running_ || polledCount_ <= 0) return;
    Operation operation(*this);
    handleSelection();
    notify(PanelChange::Everything);
}

void PanelController::afterSetDeviceButton() {
    // Nothing to re-read while no meter is listed.
    if (running_ || usableDeviceCount() == 0) return;
    Operation operation(*this);
    handleSelection();
    notify(PanelChange::Everything);
}

void PanelController::afterAbout() {
    // The no-device text in the new language; the meters are not searched
    // again (Refresh does that).
    if (usableDeviceCount() == 0) {
        showNoDevice();
        notify(PanelChange::Everything);
    }
}

void PanelController::close() {
    // The timer stops first so that no tick runs against the log or the meters once they are
    // closed.
    timer_.stop();
    timerStarted_ = false;
    running_ = false;
    closeLog();
    bus_.closeAll();
}

} // namespace desk::panel
