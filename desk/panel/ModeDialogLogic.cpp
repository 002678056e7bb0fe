/*
 * Holds the mode dialog's state and derives a widget-free form from it, so the dialog only
 * forwards actions and shows the form. open copies the panel's ModeState, lists the records and
 * resets the selector. Each action changes state_ and calls refresh, which recomputes every form
 * field from the state. In multi-device mode the selector shows one position at a time. ok checks
 * that each polled saved position has a record of its own, and finish turns an unfinished choice
 * into no saving.
 */
#include "desk/panel/ModeDialogLogic.h"

#include "desk/app/LanguageText.h"
#include "desk/link/DeviceLabel.h"
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"

#include <algorithm>

namespace desk::panel {

namespace {

constexpr char kIntro[] =
    "Reading Mode can be set to read data from a single device or multiple devices simultaneously.";

int lineOf(int record) { return IsRecordNumber(record) ? record - kFirstRecord : -1; }

} // namespace

ModeDialogLogic::ModeDialogLogic(ui::Prompter& prompter, ColourPicker picker)
    : prompter_(prompter), picker_(std::move(picker)) {}

void ModeDialogLogic::open(const ModeState& state, int meterCount, SlotLabel slotLabel) {
    state_ = state;
    slotLabel_ = std::move(slotLabel);
    // The count is clamped to the positions there are. With no records every save is turned off,
    // and a single meter forces single-device mode.
    meterCount_ = std::clamp(meterCount, 0, kPositions);
    listRecords();
    if (recordLines_.empty()) state_.saveFlags.fill(false);
    if (meterCount_ == 1) state_.multiDevice = false;
    position_ = 0;
    awaitingRecord_.fill(false);
    // The device text is asked of slot 0 only when at least one meter was found and a label
    // callback was given.
    deviceText_ = meterCount_ > 0 && slotLabel_ ? slotLabel_(0) : std::string();
    applyTexts();
    refresh();
}

void ModeDialogLogic::listRecords() {
    recordLines_.clear();
    // The record folder is made when it is missing: records are chosen here
    // first, so without it a new installation could never save a reading.
    const auto folder = RecordFolder(prompter_, record_caption::kModeDialog, FolderUse::Write);
    // Without a folder the list stays empty, so open turns all saving off and the save boxes are
    // disabled.
    if (!folder) return;
    std::vector<std::string> problems;
    recordLines_ = ListAllSlots(*folder, "Record", &problems);
    // Line i of the list stands for record kFirstRecord + i.
    for (int i = 0; i < kRecordSlots; ++i) recordChoices[static_cast<std::size_t>(i)] = kFirstRecord + i;
    if (problems.empty()) return;
    std::string text;
    // All problems go into one error prompt, one per line.
    for (const std::string& problem : problems) text += (text.empty() ? "" : "\n") + problem;
    prompter_.ask(text, "", ui::PromptIcon::Error, ui::PromptButtons::Ok);
}

void ModeDialogLogic::applyTexts() {
    ModeForm& f = form_;
    f.caption = GetText("02", "Setting Mode");
    f.intro = kIntro;
    f.readingModeGroup = GetText("120", "Reading Mode");
    f.singleDevice.text = GetText("121", "Single-Device");
    f.multiDevice.text = GetText("122", "Multi-Device");
    f.dualMeasure.text = "DUAL MEASURE";
    f.reconnect.text = GetText("1074", "Keep the run when a meter drops off (search for it again)");
    f.recordPrompt = GetText("1013", "Please select a record.");
    const std::string colourPrint = GetText("123", "Color Print");
    const std::string changeColour = GetText("124", "Change Color");
    const std::string save = GetText("125", "Save");
    f.colourCaption.text = f.positionColourCaption.text = colourPrint;
    f.changeColour.text = f.changePositionColour.text = changeColour;
    // The second-colour buttons reuse the translated text with a "2ND " prefix.
    f.changeSecondColour.text = f.changePositionSecondColour.text = "2ND " + changeColour;
    f.save.text = f.positionSave.text = save;
    f.settingGroup.text = GetText("85", "Setting");
    f.deviceCaption.text = GetText("126", "Device :");
    f.previous.text = "<<";
    f.next.text = ">>";
    f.ok.text = GetText("07", "OK");
}

// The form follows from the state; nothing in it is remembered apart.
void ModeDialogLogic::refresh() {
    ModeForm& f = form_;
    const bool multi = state_.multiDevice;
    const bool dual = state_.dualMeasure;
    const bool records = !recordLines_.empty();
    const auto p = static_cast<std::size_t>(position_);

    f.singleDevice.checked = !multi;
    f.multiDevice.checked = multi;
    f.singleDevice.enabled = meterCount_ >= 1;
    f.multiDevice.enabled = meterCount_ >= 2;
    f.dualMeasure.checked = dual;
    f.reconnect.checked = state_.reconnect;

    // A position p has its main colour at index p and its second at 4 + p: single-device mode
    // shows 0 and 4, and position 2 shows 2 and 6.
    for (FormControl* c : {&f.colourCaption, &f.changeColour}) c->visible = !multi;
    f.mainSwatch = {state_.colours[0], !multi};
    f.secondSwatch = {state_.colours[4], !multi && dual};
    f.changeSecondColour.visible = !multi && dual;
    f.save.visible = !multi;
    f.save.enabled = meterCount_ >= 1 && records;
    f.save.checked = state_.saveFlags[0];
    f.records.lines = recordLines_;
    f.records.visible = !multi;
    f.records.enabled = f.save.checked;
    // While a record is awaited after ticking Save, the list selects nothing and shows the prompt
    // instead of the earlier record.
    f.records.selected = f.save.checked && !awaitingRecord_[0] ? lineOf(state_.recordNumbers[0]) : -1;

    for (FormControl* c : {&f.settingGroup, &f.deviceCaption, &f.deviceText, &f.previous, &f.next,
                           &f.positionColourCaption, &f.changePositionColour})
        c->visible = multi;
    f.deviceText.text = deviceText_;
    f.previous.enabled = position_ > 0;
    // With 3 meters, next is disabled at position 2 and previous at position 0.
    f.next.enabled = position_ + 1 < meterCount_;
    // The second value belongs to an RV-7310 only.
    const bool secondColour = multi && dual && IsRv7310(deviceText_);
    f.positionSwatch = {state_.colours[p], multi};
    f.positionSecondSwatch = {state_.colours[4 + p], secondColour};
    f.changePositionSecondColour.visible = secondColour;
    f.positionSave.visible = multi;
    f.positionSave.enabled = records;
    f.positionSave.checked = state_.saveFlags[p];
    f.positionRecords.lines = recordLines_;
    f.positionRecords.visible = multi;
    f.positionRecords.enabled = f.positionSave.checked;
    f.positionRecords.selected = f.positionSave.checked && !awaitingRecord_[p] ? lineOf(state_.recordNumbers[p]) : -1;
}

// The positions the chosen mode reads: position 0 alone in single-device
// mode, one per listed meter in multi-device mode.
bool ModeDialogLogic::polled(std::size_t position) const {
    return state_.multiDevice ? static_cast<int>(position) < meterCount_ : position == 0;
}

bool ModeDialogLogic::recordMissing(std::size_t position) const {
    // A saved position lacks a record while one is awaited or while its number is not a valid
    // record.
    return state_.saveFlags[position] && (awaitingRecord_[position] || !IsRecordNumber(state_.recordNumbers[position]));
}

// A saved position may not take a record that another saved position of the
// same mode writes.
bool ModeDialogLogic::conflicts(std::size_t position, int record) {
    // Only a saved position can clash. Positions that are not read, not saved or still awaiting a
    // record are ignored, and the first clash warns and returns true.
    if (!state_.saveFlags[position]) return false;
    for (std::size_t q = 0; q < kPositions; ++q) {
        if (q == position || !polled(q) || !state_.saveFlags[q] || awaitingRecord_[q]
            || state_.recordNumbers[q] != record)
            continue;
        prompter_.ask(GetText("1014", "The record has been selected, please select a different record."), "",
                      ui::PromptIcon::Warning, ui::PromptButtons::Ok);
        return true;
    }
    return false;
}

// Brings a position to the selector (multi-device mode) so the user sees
// what a warning is about.
void ModeDialogLogic::showPosition(std::size_t position) {
    // The selector moves only in multi-device mode; the caller refreshes the form.
    if (!state_.multiDevice || static_cast<int>(position) == position_) return;
    position_ = static_cast<int>(position);
    deviceText_ = slotLabel_ ? slotLabel_(position_) : std::string();
}

void ModeDialogLogic::warnNoRecord() {
    prompter_.ask(form_.recordPrompt, "", ui::PromptIcon::Warning, ui::PromptButtons::Ok);
}

void ModeDialogLogic::chooseSingleDevice() {
    if (meterCount_ < 1) return;
    state_.multiDevice = false;
    refresh();
}

void ModeDialogLogic::chooseMultiDevice() {
    if (meterCount_ < 2) return;
    state_.multiDevice = true;
    refresh();
}

void ModeDialogLogic::setDualMeasure(bool on) {
    state_.dualMeasure = on;
    refresh();
}

void ModeDialogLogic::setReconnect(bool on) {
    state_.reconnect = on;
    refresh();
}

void ModeDialogLogic::previous() { move(-1); }
void ModeDialogLogic::next() { move(+1); }

void ModeDialogLogic::move(int step) {
    const int target = position_ + step;
    // Leaving a position needs a record for it that no other saved position writes. Out-of-range
    // steps and single-device mode do nothing.
    if (!state_.multiDevice || target < 0 || target >= meterCount_) return;
    const auto p = static_cast<std::size_t>(position_);
    if (recordMissing(p)) {
        warnNoRecord();
        return;
    }
    if (conflicts(p, state_.recordNumbers[p])) return;
    position_ = target;
    deviceText_ = slotLabel_ ? slotLabel_(position_) : std::string();
    refresh();
}

void ModeDialogLogic::setSave(bool on) {
    // Ignored while the box is disabled (no meter or no records). Ticking or clearing it marks a
    // record as awaited; once cleared, the position has no save, so recordMissing stays false.
    if (!form_.save.enabled) return;
    state_.saveFlags[0] = on;
    // The list shows the prompt again: a record has to be chosen anew.
    awaitingRecord_[0] = on;
    refresh();
}

void ModeDialogLogic::setPositionSave(bool on) {
    if (!form_.positionSave.enabled || !state_.multiDevice) return;
    const auto p = static_cast<std::size_t>(position_);
    state_.saveFlags[p] = on;
    awaitingRecord_[p] = on;
    refresh();
}

void ModeDialogLogic::chooseRecord(int line) {
    // Single-device mode reads position 0 alone, so no clash is checked here.
    if (line < 0 || line >= static_cast<int>(recordLines_.size()) || !state_.saveFlags[0]) return;
    state_.recordNumbers[0] = recordChoices[static_cast<std::size_t>(line)];
    awaitingRecord_[0] = false;
    refresh();
}

void ModeDialogLogic::choosePositionRecord(int line) {
    if (line < 0 || line >= static_cast<int>(recordLines_.size()) || !state_.multiDevice) return;
    const auto p = static_cast<std::size_t>(position_);
    if (!state_.saveFlags[p]) return;
    const RecordNumber record = recordChoices[static_cast<std::size_t>(line)];
    // A refused choice leaves the previous record, and the list shows it again.
    if (!conflicts(p, record)) {
        state_.recordNumbers[p] = record;
        awaitingRecord_[p] = false;
    }
    refresh();
}

void ModeDialogLogic::chooseColour(ColourButton button) {
    const auto p = static_cast<std::size_t>(position_);
    // Main and Second address the single-device traces 0 and 4; the position buttons address those
    // of the shown position.
    std::size_t trace = 0;
    switch (button) {
    case ColourButton::Main: trace = 0; break;
    case ColourButton::Second: trace = 4; break;
    case ColourButton::PositionMain: trace = p; break;
    case ColourButton::PositionSecond: trace = 4 + p; break;
    }
    // Without a picker nothing changes and the form is not refreshed.
    if (!picker_) return;
    // The picker always starts at black, not at the trace's colour.
    if (const std::optional<QColor> chosen = picker_(QColor(0, 0, 0)); chosen && chosen->isValid())
        state_.colours[trace] = *chosen;
    refresh();
}

bool ModeDialogLogic::ok() {
    // First pass: a polled saved position without a record is brought to the selector and warned
    // about.
    for (std::size_t p = 0; p < kPositions; ++p) {
        if (!polled(p) || !recordMissing(p)) continue;
        showPosition(p);
        refresh();
        warnNoRecord();
        return false;
    }
    // Second pass: the later of two polled saved positions with the same record is shown. With
    // positions 0 and 2 on one record, position 2 is brought up.
    for (std::size_t q = 1; q < kPositions; ++q) {
        if (!polled(q) || !state_.saveFlags[q]) continue;
        for (std::size_t p = 0; p < q; ++p) {
            if (!polled(p) || !state_.saveFlags[p] || state_.recordNumbers[p] != state_.recordNumbers[q]) continue;
            showPosition(q);
            refresh();
            prompter_.ask(GetText("1014", "The record has been selected, please select a different record."), "",
                          ui::PromptIcon::Warning, ui::PromptButtons::Ok);
            return false;
        }
    }
    // finish also drops the saves of positions this mode does not read when they have no valid
    // record.
    finish();
    return true;
}

void ModeDialogLogic::finish() {
    // A position still awaiting a record keeps its save and earlier record if that record is
    // valid; only saves without a valid record are dropped.
    for (std::size_t p = 0; p < kPositions; ++p) {
        awaitingRecord_[p] = false;
        if (state_.saveFlags[p] && !IsRecordNumber(state_.recordNumbers[p])) state_.saveFlags[p] = false;
    }
    refresh();
}

} // namespace desk::panel
