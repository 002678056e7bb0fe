// A run of the card: Start Reading's checks, the start commands, the wait for
// the start time, polling, the pause before the fetch, repetitions and the
// end of the run.
#include "desk/scanner/ScanSession.h"

#include "desk/app/LanguageText.h"
#include "desk/app/NumberText.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace desk::scanner {

namespace {

constexpr int kMaxTotalReadings = 2000;

bool isCurrent(int function) { return function == Dci || function == Aci; }

int truncatedCount(const std::string& reply) {
    const double v = TextToNumber(reply);
    if (!std::isfinite(v)) return v > 0 ? INT_MAX : INT_MIN;
    return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

qint64 ScanSession::nowSeconds() const { return clock_.now().toSecsSinceEpoch(); }

void ScanSession::setRunControlsEnabled(bool enabled) {
    for (Control* c : std::initializer_list<Control*>{
             &form_.devices, &form_.channels, &form_.startButton, &form_.functions, &form_.shuntEdit,
             &form_.offsetEdit, &form_.timerEdit, &form_.mode, &form_.atTime, &form_.atTimePicker, &form_.interval,
             &form_.intervalPicker, &form_.stopAfter, &form_.scanNumberEdit})
        c->enabled = enabled;
    form_.stopButton.enabled = !enabled;
    if (!enabled) {
        form_.scanCountEdit.enabled = false;
        form_.stopTime.enabled = form_.stopTimePicker.enabled = false;
    }
}

// A start that does not happen changes nothing: the rows already appended
// stay where they are and a waiting repetition keeps waiting (when it was the
// repetition's own start that was refused, for one more interval). The reason
// is told, with no repetition falling due while the message shows.
void ScanSession::refuseStart(bool repetition, const std::string& message) {
    const bool repeatWaiting = clock_.timerActive(ScanTimer::Repeat);
    clock_.stopTimer(ScanTimer::Repeat);
    atTimeArmed_ = 1;
    if (!message.empty()) prompter_.tell(message, "", ui::PromptIcon::Error);
    if (repetition) {
        scanCounter_ = std::max(1, scanCounter_ - 1);
        lastScanSeconds_ = nowSeconds();
    }
    if (repetition || repeatWaiting) clock_.startTimer(ScanTimer::Repeat, WaitPeriodMs);
}

void ScanSession::startReading() {
    const bool repetition = atTimeArmed_ < 0;
    if (channels_ == 0 || selectedMeter_ < 0) {
        refuseStart(repetition, {});
        return;
    }
    if (form_.stopTime.checked && form_.stopTimePicker.value.toSecsSinceEpoch() - nowSeconds() < 0) {
        clock_.stopTimer(ScanTimer::Repeat);
        atTimeArmed_ = 1;
        appendRow_ = 1;
        phase_ = ScanPhase::Idle;
        EndRun();
        return;
    }
    if (!IsTimerEditText(form_.timerEdit.text)) {
        refuseStart(repetition, "The value of \"Timer\" is error ! Please re-enter.");
        return;
    }
    if (!IsScanNumberText(form_.scanNumberEdit.text)) {
        refuseStart(repetition, "The value of \"N Scan\" is error ! Please re-enter.");
        return;
    }
    takeBoundValues();
    if (grid_.rows() > MaxGridRows) {
        // A full grid takes no further scan (and says nothing, as it always
        // did); a repetition ends here with its rows kept.
        if (repetition || clock_.timerActive(ScanTimer::Repeat)) {
            clock_.stopTimer(ScanTimer::Repeat);
            atTimeArmed_ = 1;
            scanCounter_ = 1;
            phase_ = ScanPhase::Idle;
            EndRun();
        }
        return;
    }
    if (isCurrent(functions_[static_cast<std::size_t>(currentChannel_)]) && TextToNumber(form_.shuntEdit.text) == 0) {
        refuseStart(repetition, "The value of \"R\" can't equal to 0 ! Please re-enter.");
        return;
    }
    if (ReadingsPerScan(functions_, channels_) == 0) {
        refuseStart(repetition,
                    "No channel has a function. Choose a function for at least one channel, then start again.");
        return;
    }

    setRunControlsEnabled(false);
    // A user's start while an open-ended repetition waits replaces that wait.
    clock_.stopTimer(ScanTimer::Repeat);
    for (int k = 0; k < channels_; ++k) {
        int& f = functions_[static_cast<std::size_t>(k)];
        if (shunt_[static_cast<std::size_t>(k)] == 0) {
            if (f == Dci) f = Dcv;
            else if (f == Aci) f = Acv;
        }
    }
    form_.functions.select(functions_[static_cast<std::size_t>(currentChannel_)]);
    readingsPerScan_ = ReadingsPerScan(functions_, channels_);
    lastScanSeconds_ = nowSeconds();
    if (form_.interval.checked) {
        const QTime t = form_.intervalPicker.value;
        intervalLessOne_ = t.hour() * 3600.0 + t.minute() * 60.0 + t.second() - 1.0;
    }
    if (form_.atTime.checked && atTimeArmed_ > 0) {
        phase_ = ScanPhase::WaitingAtTime;
        clock_.startTimer(ScanTimer::AtTime, WaitPeriodMs);
        return;
    }
    SendScanSetup();
}

void ScanSession::SendScanSetup() {
    if (scanCount_ < 0 || scanCount_ > 2000 || !(timer_ >= 0 && timer_ <= 60) || scanNumber_ < 1 || scanNumber_ > 200) {
        phase_ = ScanPhase::Idle;
        EndRun();
        return;
    }
    const int p = readingsPerScan_;
    const long long total = form_.interval.checked ? p
                            : form_.stopAfter.checked ? static_cast<long long>(scanNumber_) * p
                                                      : scanCount_;
    if (total > kMaxTotalReadings) {
        prompter_.tell("This scan needs " + std::to_string(total) + " readings; the card takes at most " +
                           std::to_string(kMaxTotalReadings) + " in one run. Lower N or use fewer channels.",
                       "", ui::PromptIcon::Error);
        phase_ = ScanPhase::Idle;
        EndRun();
        return;
    }
    active_.clear();
    for (int k : CommandedChannels(functions_, channels_)) {
        const int f = functions_[static_cast<std::size_t>(k - 1)];
        ask(ChannelFunctionCommand(k, f));
        if (f != None) active_.push_back(k);
    }
    totalReadings_ = static_cast<int>(total);
    ask(CountCommand(totalReadings_));
    ask(TimerCommand(timer_));
    scanStart_ = clock_.now();
    ask(form_.mode.selected == 1 ? StepGoCommand : ScanGoCommand);
    form_.exportButton.enabled = false;
    showBoundValues();
    phase_ = ScanPhase::Scanning;
    clock_.startTimer(ScanTimer::Poll, PollPeriodMs);
}

void ScanSession::timerFired(ScanTimer id) {
    switch (id) {
    case ScanTimer::Poll: pollTick(); break;
    case ScanTimer::AtTime: atTimeTick(); break;
    case ScanTimer::Repeat: repeatTick(); break;
    case ScanTimer::FetchWait: fetchTick(); break;
    }
}

void ScanSession::atTimeTick() {
    if (form_.atTimePicker.value.toSecsSinceEpoch() - nowSeconds() >= 0) return;
    lastScanSeconds_ = nowSeconds();
    clock_.stopTimer(ScanTimer::AtTime);
    SendScanSetup();
}

void ScanSession::pollTick() {
    if (phase_ != ScanPhase::Scanning) {
        clock_.stopTimer(ScanTimer::Poll);
        return;
    }
    const std::string reply = ask(ProgressQuery);
    if (exchangeFailed()) {
        meterLost();
        return;
    }
    const int v = truncatedCount(reply);
    const int p = readingsPerScan_;
    int target = scanCount_;
    if (form_.interval.checked) target = p;
    else if (form_.stopAfter.checked) target = scanCount_ = scanNumber_ * p;
    form_.statusLabel.text = std::to_string(v) + "/" + std::to_string(target);

    if (form_.interval.checked) {
        lastScanSeconds_ = nowSeconds();
        if (v >= p) beginFinish(true);
    } else if (v >= target) {
        beginFinish(false);
    }
    showBoundValues();
}

// The scan is done: the readings are fetched after a pause (and in STEP mode
// after the last channel's dwell), without holding up the window meanwhile.
// STEP counts a channel when it closes, so its reading is ready one channel
// timer later: the fetch never comes sooner than that, whatever the mode of
// repetition.
void ScanSession::beginFinish(bool repeating) {
    clock_.stopTimer(ScanTimer::Poll);
    fetchThenRepeat_ = repeating;
    fetchAttempts_ = 0;
    int delay = FetchPauseMs;
    if (!repeating && form_.mode.selected == 1 && !form_.stopAfter.checked && !form_.interval.checked)
        delay += StepFetchDelayMs(timer_);
    if (form_.mode.selected == 1) delay = std::max(delay, channelDwellMs());
    phase_ = ScanPhase::Fetching;
    clock_.startTimer(ScanTimer::FetchWait, delay);
}

int ScanSession::channelDwellMs() const {
    return static_cast<int>(std::ceil(std::clamp(timer_, 0.0, 60.0) * 1000.0)) + DwellMarginMs;
}

void ScanSession::fetchTick() {
    clock_.stopTimer(ScanTimer::FetchWait);
    if (phase_ != ScanPhase::Fetching) return;
    const std::string reply = ask(FetchQuery);
    if (exchangeFailed()) {
        meterLost();
        return;
    }
    // A reading still being taken is fetched again after one more channel
    // dwell; one that never comes leaves its cell empty, and the user is told.
    const int items = ReplyItemCount(reply);
    if (items < totalReadings_ && fetchAttempts_ < MaxExtraFetches) {
        ++fetchAttempts_;
        clock_.startTimer(ScanTimer::FetchWait, channelDwellMs());
        return;
    }
    if (functions_ != savedFunctions_) {
        savedFunctions_ = functions_;
        headerRebuild_ = true;
    }
    FillScanGrid(reply);
    if (items < totalReadings_)
        prompter_.tell("The card gave " + std::to_string(items) + " of the " + std::to_string(totalReadings_) +
                           " readings of this scan; the cells of the missing readings are empty.",
                       "", ui::PromptIcon::Warning);
    if (fetchThenRepeat_) {
        afterRepeatedScan();
    } else {
        phase_ = ScanPhase::Idle;
        EndRun();
    }
}

void ScanSession::afterRepeatedScan() {
    if (form_.stopTime.checked) {
        if (form_.stopTimePicker.value.toSecsSinceEpoch() - nowSeconds() < 0) {
            clock_.stopTimer(ScanTimer::Repeat);
            appendRow_ = 1;
            phase_ = ScanPhase::Idle;
            EndRun();
        } else {
            phase_ = ScanPhase::WaitingRepeat;
            clock_.startTimer(ScanTimer::Repeat, WaitPeriodMs);
        }
    } else if (form_.stopAfter.checked) {
        if (scanCounter_ >= scanNumber_) {
            scanCounter_ = 1;
            clock_.stopTimer(ScanTimer::Repeat);
            appendRow_ = 1;
            phase_ = ScanPhase::Idle;
            EndRun();
        } else {
            phase_ = ScanPhase::WaitingRepeat;
            clock_.startTimer(ScanTimer::Repeat, WaitPeriodMs);
        }
    } else {
        // Open-ended: the settings are usable between scans; unchecking
        // "PerScan Interval" ends the repetition.
        clock_.startTimer(ScanTimer::Repeat, WaitPeriodMs);
        phase_ = ScanPhase::Idle;
        EndRun();
    }
}

void ScanSession::repeatTick() {
    if (static_cast<double>(nowSeconds() - lastScanSeconds_) <= intervalLessOne_) return;
    // With a meter without a card selected the repetition waits until one
    // with a card is selected again.
    if (channels_ == 0 || selectedMeter_ < 0) return;
    atTimeArmed_ = -1;
    ++scanCounter_;
    clock_.stopTimer(ScanTimer::Repeat);
    startReading();
}

// A poll or fetch that got no answer: the meter is gone or stuck. Polling on
// would block the window for a time-out every half second.
void ScanSession::meterLost() {
    for (ScanTimer t : {ScanTimer::Poll, ScanTimer::FetchWait, ScanTimer::Repeat, ScanTimer::AtTime})
        clock_.stopTimer(t);
    appendRow_ = 1;
    phase_ = ScanPhase::Idle;
    EndRun();
    prompter_.tell(GetText("1001", "Check Device Connection"), "ERROR", ui::PromptIcon::Error);
}

void ScanSession::EndRun() {
    if (!form_.stopAfter.checked) {
        if (form_.interval.checked) form_.stopTime.enabled = form_.stopTimePicker.enabled = true;
        else form_.scanCountEdit.enabled = true;
    }
    atTimeArmed_ = 1;
    setRunControlsEnabled(true);
    // A sense partner of a four-wire channel stays without a function of its own.
    form_.functions.enabled = !IsSensePartner(functions_, channels_, currentChannel_);
}

// Stop: what closing the dialog does to a run, with the dialog left open,
// the settings usable again and the rows taken kept (and exportable).
void ScanSession::stopRun() {
    if (!form_.stopButton.enabled) return;
    close();
    appendRow_ = 1;
    EndRun();
    if (grid_.rows() > 1) form_.exportButton.enabled = true;
}

void ScanSession::close() {
    const bool scanning = phase_ == ScanPhase::Scanning || phase_ == ScanPhase::Fetching;
    for (ScanTimer t : {ScanTimer::Poll, ScanTimer::AtTime, ScanTimer::Repeat, ScanTimer::FetchWait})
        clock_.stopTimer(t);
    if (scanning) ask(StopScanCommand);
    phase_ = ScanPhase::Idle;
}

} // namespace desk::scanner
