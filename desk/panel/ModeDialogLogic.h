#pragma once
// The decisions of the mode dialog, without widgets: single- or multi-device
// reading, DUAL MEASURE, which positions save into which record, and the
// trace colours. Each user action changes the mode state at once and the
// form (what the widgets show) is rebuilt from that state, so every way of
// ending the dialog hands the panel what the user saw.
//
// Rules kept whatever way the dialog ends (OK, Esc or the close box):
// - a position saves only with a record number from 1 to 10; Save checked
//   without a record chosen is switched off;
// - no two saved positions write one record: a later position that repeats
//   the record of an earlier one is switched off. (OK and the selector
//   refuse such a choice outright; the single-device list can still pick a
//   record that a hidden multi-device position holds.)
// - without a record folder nothing can be saved: both Save boxes are off
//   and disabled.
// The selector never goes past the fourth meter: the panel has four
// positions.
#include "desk/panel/ModeForm.h"
#include "desk/panel/ModeState.h"
#include "desk/records/RecordNames.h"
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
    void previous();
    void next();
    void setSave(bool on);
    void setPositionSave(bool on);
    void chooseRecord(int line);
    void choosePositionRecord(int line);
    void chooseColour(ColourButton button);

    // OK: false while a shown choice is incomplete or conflicts (the user
    // was told why); true when the dialog may end (finish() has run).
    bool ok();
    // Every end of the dialog: applies the rules above.
    void finish();

    const ModeState& state() const { return state_; }
    const ModeForm& form() const { return form_; }
    int position() const { return position_; }
    const std::string& deviceText() const { return deviceText_; }
    int meterCount() const { return meterCount_; }

private:
    std::size_t shownPosition() const;
    bool recordMissing(std::size_t position) const;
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
};

} // namespace desk::panel
