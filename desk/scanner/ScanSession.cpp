// Configuring the card: the listed meters, the channels and their functions,
// the shunt resistance and offset of current channels, and the settings a run
// uses.
#include "desk/scanner/ScanSession.h"

#include "desk/app/LanguageText.h"
#include "desk/app/NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

namespace desk::scanner {

namespace {

// Ranges that takeBoundValues enforces: scan count 0 to 2000, timer 0 to 60 seconds, and scan
// number 1 to 200; the dialog's spin box is given the same 1 to 200 range.
constexpr int kMaxScanCount = 2000;
constexpr double kMaxTimer = 60.0;
constexpr int kMinScanNumber = 1;
constexpr int kMaxScanNumber = 200;

// Dci and Aci are the functions whose readings use the shunt R and the offset I, so only they show
// those fields.
bool isCurrent(int function) { return function == Dci || function == Aci; }

// Strips spaces and tabs only, from both ends; an empty text or one of blanks only gives an empty
// string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The whole text as an integer; a number too large for an int comes back
// clamped, so the range check refuses it.
std::optional<int> parseWholeInt(const std::string& text) {
    // from_chars takes no leading plus, so one is dropped here: "+7" parses as 7.
    std::string t = trimmed(text);
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    long long value = 0;
    // Parsed into a long long so that a value just past the int range is still read whole and
    // clamped below.
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Trailing characters ("12a") or an empty text refuse the entry, except when the digits
    // overflowed even a long long, which falls through to the clamping.
    if (t.empty() || end != t.data() + t.size()) {
        if (error != std::errc::result_out_of_range) return std::nullopt;
    }
    // Twenty nines overflow a long long and come back as INT_MAX; with a leading minus they come
    // back as INT_MIN.
    if (error == std::errc::result_out_of_range) return t.front() == '-' ? INT_MIN : INT_MAX;
    if (error != std::errc()) return std::nullopt;
    // For example 3000000000 fits a long long and is clamped to INT_MAX, which the range check in
    // takeBoundValues then refuses.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The whole text as a finite double: a plus sign is dropped as above, and trailing characters,
// overflow, infinity and NaN all refuse it.
std::optional<double> parseWholeNumber(const std::string& text) {
    std::string t = trimmed(text);
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    double value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || error != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "0.0", "12.00": digits, a point, and zeros after it.
bool IsZeroFractionText(const std::string& text) {
    // True for "0.0" and "12.00"; false for "0.5", for "0." (nothing after the point), for ".0"
    // (nothing before it) and for "1.0e".
    const auto point = text.find('.');
    if (point == std::string::npos || point == 0) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Before the point only digits pass, after it only zeros; the point itself is skipped, so
        // a second point also refuses the text.
        if (i < point ? !(c >= '0' && c <= '9') : i > point && c != '0') return false;
    }
    return point + 1 < text.size();
}

} // namespace

// The texts are applied and the card is marked absent first, so the form is consistent before open
// is called.
ScanSession::ScanSession(ui::Prompter& prompter, ScanClock& clock, ScanLink link)
    : prompter_(prompter), clock_(clock), link_(std::move(link)) {
    applyTexts();
    setCardPresent(false);
}

// Without a selected meter or a query function no command is sent, and the reply is empty.
std::string ScanSession::ask(const std::string& command) {
    if (selectedMeter_ < 0 || !link_.query) return {};
    return link_.query(selectedMeter_, command);
}

// A link without a lastFailed function never reports a failure.
bool ScanSession::exchangeFailed() const { return link_.lastFailed && link_.lastFailed(); }

// Captions come from GetText with an English fallback; the shunt and offset labels, the formula
// and the export button keep fixed text.
void ScanSession::applyTexts() {
    form_.caption = GetText("03", "Setting Scan");
    form_.deviceListLabel.text = GetText("84", "Device List");
    form_.settingGroup.text = GetText("85", "Setting");
    form_.channelLabel.text = GetText("108", "Channel");
    form_.functionLabel.text = GetText("86", "Function");
    form_.shuntLabel.text = "R =";
    form_.offsetLabel.text = "(\u03A9)  , I =";
    form_.offsetUnitLabel.text = "(A)  (Offset)";
    form_.formulaLabel.text = "DCI , ACI  =  (  Measurement  Voltage  /  R  )  +  Offset ";
    form_.scanCountLabel.text = GetText("110", "Scan count");
    form_.timerLabel.text = GetText("109", "Timer");
    form_.atTime.text = GetText("111", "At Time");
    form_.stopTime.text = GetText("112", "Stop Time");
    form_.interval.text = GetText("113", "PerScan Interval");
    form_.stopAfter.text = GetText("114", "Stop After N scans");
    form_.startButton.text = GetText("61", "Start Reading");
    form_.exportButton.text = "Out_2_Exl";
    form_.exitButton.text = GetText("09", "Exit");
    form_.refreshButton.text = GetText("05", "Refresh");
    form_.stopButton.text = GetText("1033", "Stop");
}

// Without a card the setting group and Start Reading are disabled; in the dialog, disabling the
// group also disables every setting widget inside it.
void ScanSession::setCardPresent(bool present) {
    form_.settingGroup.enabled = present;
    form_.startButton.enabled = present;
}

// close stops any run and its timers before the form and grid are replaced, and the texts are
// applied again because the form was just replaced.
void ScanSession::open(std::vector<std::string> meterLabels, std::vector<std::string> notAnswering) {
    close();
    form_ = ScanForm{};
    grid_ = ScanGrid{};
    applyTexts();
    // All run state returns to its starting values, so nothing from an earlier opening carries
    // into this one.
    selectedMeter_ = -1;
    channels_ = 0;
    phase_ = ScanPhase::Idle;
    scanCounter_ = 1;
    atTimeArmed_ = 1;
    appendRow_ = 1;
    headerRebuild_ = false;
    savedFunctions_ = {};
    functions_ = {};

    // The function list starts with every entry of ScanFunctions; refreshChannel later drops or
    // restores its last entry.
    for (const auto& f : ScanFunctions) form_.functions.entries.push_back(f.shown);
    form_.mode.entries = {"SCAN", "STEP"};
    form_.statusLabel.text.clear();

    // SCAN is preselected only when at least one meter is listed.
    if (!meterLabels.empty()) form_.mode.select(0);
    listMeters(std::move(meterLabels), std::move(notAnswering));

    form_.exportButton.enabled = false;
    // Both pickers start at the present time and the interval at ten seconds; Stop Time stays
    // disabled until Interval is checked.
    const QDateTime now = clock_.now();
    form_.atTimePicker.value = now;
    form_.stopTimePicker.value = now;
    form_.intervalPicker.value = QTime(0, 0, 10);
    form_.stopTime.enabled = false;
    form_.stopTimePicker.enabled = false;
    showShuntFields(false);
}

// selectableDevices counts the leading entries that are meters; the dialog disables every line
// from there on, which covers the not-answering lines and also the "No Device Connected" line.
void ScanSession::listMeters(std::vector<std::string> meterLabels, std::vector<std::string> notAnswering) {
    meterCount_ = static_cast<int>(meterLabels.size());
    form_.selectableDevices = meterCount_;
    selectedMeter_ = -1;
    channels_ = 0;
    form_.channels.clear();
    // With no meter only the placeholder line is shown, nothing is selected and the card counts as
    // absent.
    if (meterLabels.empty()) {
        form_.devices.entries = {GetText("1000", "No Device Connected")};
        form_.devices.selected = -1;
        form_.devices.enabled = false;
        setCardPresent(false);
    } else {
        form_.devices.entries = std::move(meterLabels);
        form_.devices.enabled = true;
        form_.devices.select(0);
        setCardPresent(true);
        // Reading the first meter's card sets channels_, so the scan count below defaults to its
        // channel count, for example 20 for a 20-channel card, or 0 without a card.
        meterSelected(0);
        scanCount_ = channels_;
        timer_ = 0.5;
        scanNumber_ = 1;
        scanCounter_ = 1;
        showBoundValues();
    }
    // The not-answering lines go after the meters or the placeholder, beyond selectableDevices, so
    // they can never be chosen.
    for (auto& line : notAnswering) form_.devices.entries.push_back(std::move(line));
}

// Ignored while a run or one of its waits is going; the grid rows stay, while the meter list, the
// selection and the card are read anew as at opening.
void ScanSession::relist(std::vector<std::string> meterLabels, std::vector<std::string> notAnswering) {
    if (runGoing()) return;
    listMeters(std::move(meterLabels), std::move(notAnswering));
    // Without a card no channel is shown, so the shunt fields are hidden.
    if (channels_ == 0) showShuntFields(false);
}

// An Idle phase with a pending Repeat timer still counts as a run going.
bool ScanSession::runGoing() const { return phase_ != ScanPhase::Idle || clock_.timerActive(ScanTimer::Repeat); }

void ScanSession::meterSelected(int line) {
    // The "No Device Connected" line is no meter.
    if (line < 0 || line >= meterCount_) return;
    form_.devices.select(line);
    selectedMeter_ = line;
    // Each meter selection queries the card: the route state gives the channel count, and zero
    // means no card.
    channels_ = ChannelCountFromReply(ask(RouteStateQuery));
    if (channels_ == 0) {
        form_.channels.clear();
        setCardPresent(false);
        return;
    }
    setCardPresent(true);
    form_.channels.clear();
    for (int k = 1; k <= channels_; ++k) {
        form_.channels.entries.push_back("CH" + std::to_string(k));
        // One function query per channel; the shunt and offset of each channel start at zero, so
        // values entered for another meter are not kept.
        functions_[static_cast<std::size_t>(k - 1)] = FunctionIndexFromReply(ask(ChannelFunctionQuery(k)));
        shunt_[static_cast<std::size_t>(k - 1)] = 0;
        offset_[static_cast<std::size_t>(k - 1)] = 0;
    }
    // Entries past the card's channels are set to None, so the table holds nothing beyond the real
    // channels.
    for (int k = channels_; k < MaxChannels; ++k) functions_[static_cast<std::size_t>(k)] = None;
    form_.shuntEdit.text = "0";
    form_.offsetEdit.text = "0";
    // Shows CH1 with its function and fields.
    channelSelected(0);
}

void ScanSession::showShuntFields(bool shown) {
    for (Control* c : std::initializer_list<Control*>{&form_.shuntLabel, &form_.shuntEdit, &form_.offsetLabel,
                                                      &form_.offsetEdit, &form_.offsetUnitLabel, &form_.formulaLabel})
        c->visible = shown;
}

// Out-of-range indexes, including -1 from a cleared combo box, are ignored.
void ScanSession::channelSelected(int index) {
    if (index < 0 || index >= channels_) return;
    currentChannel_ = index;
    form_.channels.select(index);
    refreshChannel();
}

void ScanSession::refreshChannel() {
    const int i = currentChannel_;
    // Channels in the upper half offer one function fewer: with 20 channels, indexes 10 to 19 lose
    // the last entry, and a lower-half channel gets the FourWire entry back. The size checks keep
    // the list from shrinking or growing twice.
    const int half = channels_ / 2;
    auto& list = form_.functions.entries;
    if (i >= half && list.size() == ScanFunctions.size()) list.pop_back();
    if (i < half && list.size() == ScanFunctions.size() - 1) list.push_back(ScanFunctions[FourWire].shown);
    // The function is locked for any channel that IsSensePartner reports for the current table and
    // channel count.
    form_.functions.enabled = !IsSensePartner(functions_, channels_, i);
    const int function = functions_[static_cast<std::size_t>(i)];
    form_.functions.select(function);
    // A current channel shows its own stored shunt and offset; any other channel has the fields
    // hidden and set to "0".
    if (isCurrent(function)) {
        showShuntFields(true);
        form_.shuntEdit.text = FormatTrimmed(shunt_[static_cast<std::size_t>(i)]);
        form_.offsetEdit.text = FormatTrimmed(offset_[static_cast<std::size_t>(i)]);
    } else {
        showShuntFields(false);
        form_.shuntEdit.text = "0";
        form_.offsetEdit.text = "0";
    }
}

// The index is checked against the entries shown, so the entry dropped in the upper half cannot be
// set on those channels.
void ScanSession::functionSelected(int index) {
    if (channels_ == 0 || index < 0 || index >= form_.functions.count()) return;
    functions_[static_cast<std::size_t>(currentChannel_)] = index;
    form_.functions.select(index);
    // Choosing a current function redisplays the channel, so its fields appear with its stored
    // values.
    if (isCurrent(index)) refreshChannel();
    else showShuntFields(false);
}

// The typed text stays in the edit unless IsNumberEditText refuses it; then a warning is shown and
// the edit is rewritten as the number with two decimals. Either way the channel's value is
// TextToNumber of the typed text.
void ScanSession::shuntEdited(const std::string& text) {
    form_.shuntEdit.text = text;
    if (!IsNumberEditText(text)) {
        prompter_.tell("The value of \"R\" is error.", "", ui::PromptIcon::Warning);
        form_.shuntEdit.text = FormatFixed(TextToNumber(text), 2);
    }
    // With no card there is no channel to store into.
    if (channels_ > 0) shunt_[static_cast<std::size_t>(currentChannel_)] = TextToNumber(text);
}

void ScanSession::offsetEdited(const std::string& text) {
    form_.offsetEdit.text = text;
    if (!IsNumberEditText(text)) {
        prompter_.tell("The value of \"I\" is error.", "", ui::PromptIcon::Warning);
        form_.offsetEdit.text = FormatFixed(TextToNumber(text), 2);
    }
    if (channels_ > 0) offset_[static_cast<std::size_t>(currentChannel_)] = TextToNumber(text);
}

void ScanSession::timerEdited(const std::string& text) {
    form_.timerEdit.text = text;
    // A number being typed ("1.", "2e", "-") is left alone until it is whole.
    if (!text.empty()) {
        const char last = text.back();
        if (last == '.' || last == 'e' || last == 'E' || last == '-') return;
    }
    // takeBoundValues reads all three edits, not only the timer, and showBoundValues then writes
    // each edit back from its bound value, so an entry that does not parse returns to the last
    // value taken.
    takeBoundValues();
    showBoundValues();
    // The value goes back tidied ("+3" as "3", " 4" as "4", "0.50" as "0.5"),
    // except a fraction of zeros only, which is a number still being typed:
    // "0.0" rewritten as "0" would make "0.05" impossible to type.
    const auto typed = parseWholeNumber(text);
    // For "0.0" the bound value is 0, equal to the typed number, so the typed text replaces the
    // tidied one; for "0.50" the condition fails and the tidied text stays.
    if (typed && *typed == timer_ && IsZeroFractionText(text)) form_.timerEdit.text = text;
}

// Checked at every keystroke: the prompt appears as soon as the text is no integer or leaves 0 to
// 2000.
void ScanSession::scanCountEdited(const std::string& text) {
    form_.scanCountEdit.text = text;
    takeBoundValues();
    showBoundValues();
}

// Only the text is stored here; the scan number is checked when takeBoundValues next runs.
void ScanSession::scanNumberEdited(const std::string& text) { form_.scanNumberEdit.text = text; }

void ScanSession::modeSelected(int index) { form_.mode.select(index); }

void ScanSession::atTimeClicked(bool checked) { form_.atTime.checked = checked; }

void ScanSession::stopTimeClicked(bool checked) { form_.stopTime.checked = checked; }

// Checking Interval locks the scan count, and Stop Time becomes available unless Stop After is
// checked.
void ScanSession::intervalClicked(bool checked) {
    form_.interval.checked = checked;
    if (checked) {
        form_.scanCountEdit.enabled = false;
        if (!form_.stopAfter.checked) form_.stopTime.enabled = form_.stopTimePicker.enabled = true;
        return;
    }
    form_.scanCountEdit.enabled = true;
    form_.stopTime.enabled = form_.stopTimePicker.enabled = false;
    form_.stopTime.checked = false;
    // Stop After keeps the scan count locked even with Interval unchecked.
    if (form_.stopAfter.checked) form_.scanCountEdit.enabled = false;
    // Unchecking ends an open-ended repetition.
    atTimeArmed_ = 1;
    appendRow_ = 1;
    scanCounter_ = 1;
    clock_.stopTimer(ScanTimer::Repeat);
    // A bounded repetition waiting between scans ends here, and EndRun enables the settings again.
    if (phase_ == ScanPhase::WaitingRepeat) {
        phase_ = ScanPhase::Idle;
        EndRun();
    }
}

// Stop After and Stop Time exclude each other; with Stop After cleared, Stop Time comes back only
// under Interval, and the scan count is editable only with neither checked.
void ScanSession::stopAfterClicked(bool checked) {
    form_.stopAfter.checked = checked;
    if (checked) {
        form_.stopTime.checked = false;
        form_.stopTime.enabled = form_.stopTimePicker.enabled = false;
        form_.scanCountEdit.enabled = false;
    } else if (form_.interval.checked) {
        form_.stopTime.enabled = form_.stopTimePicker.enabled = true;
        form_.scanCountEdit.enabled = false;
    } else {
        form_.scanCountEdit.enabled = true;
    }
    // Any change restarts the count of repeated scans.
    scanCounter_ = 1;
}

// Reads the three bound edits into their values as the window framework
// does: the first entry that is no number, or out of its range, is reported
// and ends the exchange. An out-of-range number is still taken (the run
// checks the ranges again before it starts the card).
bool ScanSession::takeBoundValues() {
    // Prompts with the range filled in, for example "between 0 and 2000".
    const auto integerPrompt = [this](int min, int max) {
        prompter_.tell(FillText(GetText("1082", "Please enter an integer between %1 and %2."),
                                {std::to_string(min), std::to_string(max)}),
                       "", ui::PromptIcon::Warning);
    };
    // The order is scan count, timer, scan number, so a bad scan count leaves the timer and the
    // scan number unread.
    const auto count = parseWholeInt(form_.scanCountEdit.text);
    if (!count) {
        prompter_.tell(GetText("1084", "Please enter an integer."), "", ui::PromptIcon::Warning);
        return false;
    }
    scanCount_ = *count;
    if (scanCount_ < 0 || scanCount_ > kMaxScanCount) {
        integerPrompt(0, kMaxScanCount);
        return false;
    }
    const auto timer = parseWholeNumber(form_.timerEdit.text);
    if (!timer) {
        prompter_.tell("Please enter a number.", "", ui::PromptIcon::Warning);
        return false;
    }
    timer_ = *timer;
    if (timer_ < 0 || timer_ > kMaxTimer) {
        prompter_.tell("Please enter a number between 0 and 60.", "", ui::PromptIcon::Warning);
        return false;
    }
    const auto n = parseWholeInt(form_.scanNumberEdit.text);
    if (!n) {
        prompter_.tell(GetText("1084", "Please enter an integer."), "", ui::PromptIcon::Warning);
        return false;
    }
    scanNumber_ = *n;
    if (scanNumber_ < kMinScanNumber || scanNumber_ > kMaxScanNumber) {
        integerPrompt(kMinScanNumber, kMaxScanNumber);
        return false;
    }
    return true;
}

// The scan count and scan number are written with std::to_string, so "+3" or " 4" comes back as
// "3" or "4"; the timer goes through FormatBoundNumber.
void ScanSession::showBoundValues() {
    form_.scanCountEdit.text = std::to_string(scanCount_);
    form_.timerEdit.text = FormatBoundNumber(timer_);
    form_.scanNumberEdit.text = std::to_string(scanNumber_);
}

} // namespace desk::scanner
