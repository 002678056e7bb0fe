// START, the timer tick, STOP and the reading speed.
#include "desk/panel/PanelController.h"

#include "desk/app/LanguageText.h"
#include "desk/link/DeviceLabel.h"
#include "desk/link/ExchangeRunner.h"
#include "desk/panel/LoggingPlan.h"
#include "desk/panel/LiveStatistics.h"
#include "desk/panel/Reading.h"
#include "desk/records/store/RecordTime.h"

#include <algorithm>
#include <cstdio>

namespace desk::panel {

namespace {

bool meterLost(visa::ViStatus status) { return status == visa::VI_ERROR_TMO || status == visa::VI_ERROR_CONN_LOST; }

// The commands a run grays; STOP enables them again.
constexpr PanelCommand kGrayedWhileRunning[] = {
    PanelCommand::SettingDevice, PanelCommand::ReadingManager, PanelCommand::SettingScan,
    PanelCommand::ViewRecord,    PanelCommand::ChartRecord,    PanelCommand::MultipleReadings,
    PanelCommand::RunStart,      PanelCommand::CommandControl, PanelCommand::Refresh,
};

// "HH:MM:SS" of the local time now.
std::string clockText() {
    const LocalDateTime now = SystemNow();
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    return text;
}

} // namespace

std::vector<int> PanelController::polledDevices() const {
    std::vector<int> devices;
    if (mode_.multiDevice) {
        for (int p = 0; p < polledCount_; ++p) devices.push_back(p);
    } else if (validDevice(currentDevice_)) {
        devices.push_back(currentDevice_);
    }
    return devices;
}

void PanelController::start() {
    if (running_) return;
    Operation operation(*this);
    view_.functionButtonEnabled.fill(false);
    view_.displayFunctionEnabled = false;
    view_.deviceListEnabled = false;
    buffers_.clear();

    if (!mode_.multiDevice && selectedIndex_ == kNoDevice) {
        notify(PanelChange::Everything);
        prompter_.ask(GetText("1002", "Select Device"), "", ui::PromptIcon::Warning, ui::PromptButtons::Ok);
        // Nothing started, so nothing needs a STOP: the idle controls come back
        // (STOP itself was never enabled, and could not bring them back).
        setFunctionControlsEnabled(true);
        applyModelControls(selectedIndex_);
        notify(PanelChange::Everything);
        return;
    }
    CommandStates& commands = view_.commands;
    commands.setEnabled(PanelCommand::ToolbarStart, false);
    commands.setEnabled(PanelCommand::ToolbarSetDevice, false);
    commands.setEnabled(PanelCommand::ToolbarStop, true);
    commands.setEnabled(PanelCommand::RunStop, true);
    for (PanelCommand c : kGrayedWhileRunning) commands.setEnabled(c, false);
    running_ = true;
    tickCount_ = 1;
    if (polledCount_ == 0) {
        // The running layout stays until STOP; no timer runs.
        notify(PanelChange::Everything);
        prompter_.ask(GetText("1000", "No Device Connected"), "", ui::PromptIcon::Warning, ui::PromptButtons::Ok);
        return;
    }
    if (!mode_.multiDevice) polledCount_ = 1;

    emptyReplies_.fill(0);
    logging_.fill(false);
    continuingRecords_.clear();
    searching_ = false;
    for (int p = 0; p < kPositions; ++p) {
        const int d = mode_.multiDevice ? p : selectedIndex_;
        const bool polled = p < polledCount_ && d >= 0 && d < static_cast<int>(bus_.devices().size());
        polledIdentity_[static_cast<std::size_t>(p)] =
            polled ? ParseMeterIdentity(bus_.devices()[static_cast<std::size_t>(d)].identity) : MeterIdentity{};
    }
    const std::vector<UnloggedPosition> unlogged = UnloggedPositions(mode_, polledCount_);
    if (!unlogged.empty()) {
        notify(PanelChange::Everything);
        prompter_.tell(UnloggedMessage(unlogged, [this](int position) { return positionName(position); }));
    }
    for (int p = 0; p < polledCount_; ++p) {
        currentDevice_ = mode_.multiDevice ? p : selectedIndex_;
        if (mode_.saveFlags[static_cast<std::size_t>(p)] && !IsUnlogged(unlogged, p)) startLogging(p);
        // The tick reads the function text of the device it polls, so it is
        // kept under the device's slot in both modes.
        functionText_[static_cast<std::size_t>(currentDevice_)] = bus_.query(currentDevice_, "func?\n");
        // STOP pressed meanwhile: the run ends without its timer ever starting.
        if (StopRequestPending()) return;
        if (meterLost(bus_.lastStatus())) {
            loseMeter();
            return;
        }
    }
    if (!mode_.multiDevice) currentDevice_ = selectedIndex_;
    if (!continuingRecords_.empty()) {
        notify(PanelChange::Everything);
        const auto answer = prompter_.ask(continuingRecords_ + " will continue saving the readings.  Continue?", "",
                                          ui::PromptIcon::Question, ui::PromptButtons::YesNo);
        if (answer != ui::PromptAnswer::Yes) {
            stopRun(StopReason::User);
            return;
        }
    }
    if (statistics_) statistics_->startRun();
    graph_.clearDrawing();
    graph_.SetUpGraphMapping(buffers_.dots());
    timer_.start(timerPeriod_);
    timerStarted_ = true;
    buffers_.resetFill();
    notify(PanelChange::Everything);
}

// A position logs only with a record number of 1-10 that no earlier
// position of this run writes already: two writers never share a file.
void PanelController::startLogging(int position) {
    if (!log_) return;
    const int record = mode_.recordNumbers[static_cast<std::size_t>(position)];
    if (record < 1 || record > 10) return;
    for (int q = 0; q < position; ++q)
        if (logging_[static_cast<std::size_t>(q)] && mode_.recordNumbers[static_cast<std::size_t>(q)] == record) return;
    const ReadingLog::Opened opened = log_->StartLogging(position, record);
    logging_[static_cast<std::size_t>(position)] = opened.logging;
    if (opened.logging && opened.existed) {
        if (!continuingRecords_.empty()) continuingRecords_ += ",";
        continuingRecords_ += "Record " + std::to_string(record);
    }
}

// The device-list line of the meter a logging position reads.
std::string PanelController::positionName(int position) const {
    const int line = mode_.multiDevice ? position : selectedIndex_;
    if (line < 0 || line >= static_cast<int>(view_.deviceList.size())) return "Device " + std::to_string(position + 1);
    return view_.deviceList[static_cast<std::size_t>(line)].text;
}

void PanelController::tick() {
    // A stop request waiting to be carried out: no further exchange.
    if (!running_ || !timerStarted_ || StopRequestPending()) return;
    if (searching_) {
        searchLostMeter();
        return;
    }
    ++tickCount_;
    const std::vector<int> devices = polledDevices();
    std::vector<int> traces;
    for (int d : devices) {
        traces.push_back(d);
        traces.push_back(d + 4);
    }
    // The traces move on with the first reading that arrives: a tick that
    // brings none (a meter lost, or replies without a number) stores no
    // point, so the chart stays as it was.
    int point = -1;

    for (std::size_t p = 0; p < devices.size(); ++p) {
        const int d = devices[p];
        const std::string reply = bus_.query(d, "read?\n");
        // STOP pressed while this meter was read: nothing more is shown or stored.
        if (StopRequestPending()) return;
        if (meterLost(bus_.lastStatus())) {
            meterStoppedAnswering(d);
            return;
        }
        const ParsedReading parsed = ParseReadingReply(reply, isRv7310(d));
        int& empty = emptyReplies_[static_cast<std::size_t>(d)];
        if (!parsed.primary) {
            // Nothing arrived: nothing is shown, plotted or logged.
            if (++empty >= kEmptyRepliesToLose) {
                meterStoppedAnswering(d);
                return;
            }
            continue;
        }
        empty = 0;
        if (point < 0) point = buffers_.advance(traces);
        if (statistics_) statistics_->add(mode_.multiDevice ? d : 0, *parsed.primary, parsed.secondary);

        DeviceRowView& row = view_.devices[static_cast<std::size_t>(mode_.multiDevice ? d : 0)];
        const std::string& function = functionText_[static_cast<std::size_t>(d)];
        row.secondReading = SecondaryLabel(parsed.secondary);
        const ShownReading primary = ShowReading(*parsed.primary, function);
        row.reading = primary.label;
        if (primary.point) buffers_.set(d, point, *primary.point);
        if (mode_.dualMeasure && secondaryActive_[static_cast<std::size_t>(d)]) {
            const ShownReading secondary = ShowReading(parsed.secondary, function);
            row.secondReading = secondary.label;
            if (secondary.point) buffers_.set(d + 4, point, *secondary.point);
        }

        const std::size_t position = polledCount_ == 1 ? 0 : p;
        if (log_ && logging_[position]) log_->LogReading(static_cast<int>(position), *parsed.primary, parsed.secondary);
    }

    const int every = buffers_.dots() / 50;
    if (every > 0 && tickCount_ % every == 0) {
        redrawGraph();
        tickCount_ = 0;
        notify(PanelChange::ReadingsAndGraph);
    } else {
        notify(PanelChange::Readings);
    }
}

void PanelController::stop() {
    Operation operation(*this);
    stopRun(StopReason::User);
}

void PanelController::stopRun(StopReason reason) {
    continuingRecords_.clear();
    CommandStates& commands = view_.commands;
    commands.setEnabled(PanelCommand::ToolbarStop, false);
    commands.setEnabled(PanelCommand::ToolbarStart, true);
    commands.setEnabled(PanelCommand::ToolbarSetDevice, true);
    commands.setEnabled(PanelCommand::RunStop, false);
    for (PanelCommand c : kGrayedWhileRunning) commands.setEnabled(c, true);

    timer_.stop();
    timerStarted_ = false;
    running_ = false;
    searching_ = false;
    closeLog();
    redrawGraph();

    setFunctionControlsEnabled(true);
    // The device selection is restored either way, so the next command goes
    // to the selected meter. After a lost meter no meter is asked: the lost
    // one would not answer, and the others would hold the window as long.
    if (polledCount_ > 0 && reason == StopReason::User) handleSelection();
    else if (polledCount_ > 0) restoreSelection();
    else applyModelControls(selectedIndex_);
    selectFirstTrace();
    notify(PanelChange::Everything);
}

// Closes only what a run opened.
void PanelController::closeLog() {
    const bool opened = std::find(logging_.begin(), logging_.end(), true) != logging_.end();
    if (log_ && opened) log_->CloseRecordFiles();
    logging_.fill(false);
}

void PanelController::loseMeter() {
    stopRun(StopReason::LostMeter);
    prompter_.ask(GetText("1001", "Check Device Connection"), "ERROR", ui::PromptIcon::Error, ui::PromptButtons::Ok);
}

void PanelController::meterStoppedAnswering(int device) {
    const std::size_t position = mode_.multiDevice ? static_cast<std::size_t>(device) : 0;
    if (!mode_.reconnect || position >= polledIdentity_.size() || !polledIdentity_[position].known()) {
        loseMeter();
        return;
    }
    // The timer goes on: its ticks search, the records stay open.
    searching_ = true;
    lostAt_ = nextSearch_ = steadyNow_();
    lostName_ = MeterShortName(polledIdentity_[position]);
    view_.statusText = lostName_ + " lost at " + clockText() + ", searching";
    notify(PanelChange::Everything);
}

void PanelController::searchLostMeter() {
    const auto now = steadyNow_();
    if (now < nextSearch_) return;
    nextSearch_ = now + kSearchEvery;
    bus_.discover();
    const std::vector<DeviceSlot>& found = bus_.devices();
    auto slotOf = [&found](const MeterIdentity& who) {
        for (std::size_t i = 0; i < found.size() && i < static_cast<std::size_t>(kMaxMeters); ++i)
            if (IsSameMeter(who, found[i].identity)) return static_cast<int>(i);
        return -1;
    };
    std::vector<int> backAt;
    for (int p = 0; p < polledCount_; ++p) {
        const int slot = slotOf(polledIdentity_[static_cast<std::size_t>(p)]);
        // Each meter of a multi-device run must be back in its own place,
        // so that every position goes on logging the meter it logged.
        if (slot < 0 || (mode_.multiDevice && slot != p)) return;
        backAt.push_back(slot);
    }
    if (!mode_.multiDevice) selectedIndex_ = currentDevice_ = backAt.front();
    for (int d : backAt) {
        functionText_[static_cast<std::size_t>(d)] = bus_.query(d, "func?\n");
        if (meterLost(bus_.lastStatus())) return;  // gone again: the next search
    }
    listDevices();
    if (!mode_.multiDevice) view_.deviceListSelection = selectedIndex_;
    emptyReplies_.fill(0);
    searching_ = false;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(steadyNow_() - lostAt_).count();
    std::string status = "back at " + clockText() + " after " + std::to_string(seconds) + " s";
    std::optional<std::int64_t> missing;
    for (int p = 0; p < kPositions; ++p)
        if (log_ && logging_[static_cast<std::size_t>(p)])
            if (const auto m = log_->MissingReadings(p)) missing = missing.value_or(0) + *m;
    if (missing) status += ", " + std::to_string(*missing) + (*missing == 1 ? " reading" : " readings") + " lost in the file";
    view_.statusText = status;
    notify(PanelChange::Everything);
}

void PanelController::chooseReadingSpeed(int index) {
    if (index < 0 || index >= static_cast<int>(kReadingSpeeds.size())) return;
    view_.readingSpeedIndex = index;
    timerPeriod_ = kReadingSpeeds[static_cast<std::size_t>(index)] - 19;  // 19 ms is one exchange's budget
    if (timerStarted_) timer_.start(timerPeriod_);
    view_.statusText = "ReadSpeed : " + std::to_string(timerPeriod_) + "ms";
    notify(PanelChange::Everything);
}

} // namespace desk::panel
