#pragma once
// The decisions of the mode dialog, without widgets: single- or multi-device
// reading, DUAL MEASURE, which positions save into which record, and the
// trace colours. Each user action changes the mode state at once and the
// form (what the widgets show) is rebuilt from that state, so every way of
// ending the dialog hands the panel what the user saw.
//
// Rules:
// - a position saves only with a record number from 1 to 10. Checking Save
//   asks for a record; OK and the selector insist on one, while Esc and the
//   close box keep the record the position had before (and a position that
//   never had one does not save).
// - no two saved positions that the chosen mode reads may write one record:
//   a record choice, the selector and OK refuse it with the "1014" warning,
//   and OK shows the position at fault. Single-device mode reads position 0
//   only, so it never touches the multi-device positions kept for later.
//   Whatever is left (a dialog ended with Esc) is refused, and named, at
//   START; the dialog itself never switches saving off behind the user's back.
// - without a record folder nothing can be saved: both Save boxes are off
//   and disabled.
// The selector never goes past the fourth meter: the panel has four
// positions.
#include "desk/panel/ModeForm.h"
#include "desk/panel/ModeState.h"
#include "desk/records/store/RecordNames.h"
#include "platform/ui/Prompter.h"

#include <QColor>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace desk::panel {

enum class ColourButton {
    Main,            // single-device: main colour of position 0
    Second,          // single-device: second colour of position 0
    PositionMain,    // multi-device: main colour of the selected position
    PositionSecond,  // multi-device: second colour of the selected position
};

class ModeDialogLogic {
public:
    // The colour picker: the chosen colour, or nothing when cancelled.
    using ColourPicker = std::function<std::optional<QColor>(const QColor& initial)>;
    // The device-list label of a device slot, asked afresh of that meter.
    using SlotLabel = std::function<std::string(int slot)>;

    ModeDialogLogic(ui::Prompter& prompter, ColourPicker picker);

    // A new run: the panel's state, the number of meters found, and the
    // labels of their slots. Lists the records of the record folder.
    void open(const ModeState& state, int meterCount, SlotLabel slotLabel);

    void chooseSingleDevice();
    void chooseMultiDevice();
    void setDualMeasure(bool on);
    void setReconnect(bool on);
    void previous();
    void next();
    void setSave(bool on);
    void setPositionSave(bool on);
    void chooseRecord(int line);
    void choosePositionRecord(int line);
    void chooseColour(ColourButton button);

    // OK: false while a position the mode reads saves without a record, or two
    // of them share one (the user was told why and is shown that position);
    // true when the dialog may end (finish() has run).
    bool ok();
    // Every end of the dialog: a Save checked again without a new record
    // keeps the record it had.
    void finish();

    const ModeState& state() const { return state_; }
    const ModeForm& form() const { return form_; }
    int position() const { return position_; }
    const std::string& deviceText() const { return deviceText_; }
    int meterCount() const { return meterCount_; }

private:
    bool polled(std::size_t position) const;
    bool recordMissing(std::size_t position) const;
    void showPosition(std::size_t position);
    bool conflicts(std::size_t position, int record);
    void warnNoRecord();
    void move(int step);
    void listRecords();
    void applyTexts();
    void refresh();

    ui::Prompter& prompter_;
    ColourPicker picker_;
    SlotLabel slotLabel_;
    ModeState state_;
    ModeForm form_;
    int meterCount_ = 0;
    int position_ = 0;
    std::string deviceText_;
    std::vector<std::string> recordLines_;  // empty: no record folder
    // The record number of each line of the two record lists.
    std::array<RecordNumber, kRecordSlots> recordChoices{};
    // Save checked again and no record chosen since: the list shows the
    // prompt, while the state keeps the record the position had.
    std::array<bool, kPositions> awaitingRecord_{};
};

} // namespace desk::panel
