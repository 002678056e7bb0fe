#pragma once
// The logic of the Setting Device dialog: it fills the dialog's controls
// (a SettingsForm) as the user picks a meter, a function, a range or a second
// display function, and moves settings between the controls and the selected
// meter: Submit writes them and checks most by reading them back; Get reads
// the meter's present settings into the controls. No widgets here: the dialog
// copies the form into its widgets and the user's choices back.
#include "desk/settings/AutoRangeFlags.h"
#include "desk/settings/MeterQuery.h"
#include "desk/settings/SensorCoefficients.h"
#include "desk/settings/SettingsForm.h"
#include "desk/settings/SettingsTable.h"
#include "platform/ui/Prompter.h"

#include <functional>
#include <string>
#include <vector>

namespace desk::settings {

struct ListedMeter {
    std::string label;     // the device-list line
    std::string identity;  // its "*IDN?" reply
};

enum class SubmitOutcome {
    Done,          // every step ran
    NoSelection,   // no meter, function, range or resolution selected: nothing sent
    InvalidEntry,  // a coefficient box is not a number: nothing sent
    NoAnswer,      // the meter did not answer "func?"
    Refused,       // a read-back or a coefficient check failed; its message was shown
};

class SettingsSession {
public:
    // Sends a command to a device slot; see MeterQuery for the reply.
    using SlotQuery = std::function<std::string(int deviceSlot, const std::string& command)>;

    SettingsSession(AutoRangeFlags& autoRange, ui::Prompter& prompter, SlotQuery query);

    // The dialog opens with these meters listed: texts, device list, and the
    // first meter selected and read.
    void open(std::vector<ListedMeter> meters);

    void deviceSelected(int line);
    void functionSelected(int line);
    // Shows or hides the coefficient boxes; picking "USER" or "SPRTD" resets them to "0".
    void rangeSelected(int index);
    void secondFunctionSelected(int index);

    // "Submit": writes the selections to the meter.
    SubmitOutcome ApplySettings();
    // "Get Multimeter Setting": reads the meter's settings into the controls,
    // and an RV-7310's second display.
    void getSettings();
    // The settings alone; false when it ended early at a reply it could not
    // match (the controls keep what was filled until then).
    bool FetchSettings();

    SettingsForm& form() { return form_; }
    const SettingsForm& form() const { return form_; }
    ModelClass modelClass() const { return model_; }
    int currentDevice() const { return currentDevice_; }
    const Coefficients& coefficients() const { return coefficients_; }

private:
    std::string ask(const std::string& command);
    MeterQuery meterQuery();
    std::string mainFunctionText() const;
    void resetForm();
    void applyTexts();
    void showSecondDisplay(bool shown);
    void enableSettings(bool enabled);
    bool takeCoefficientBoxes(CoefficientSensor sensor);
    // The coefficients of the "USER" or "SPRTD" sensor: checked, then written
    // (false, with the field's message shown, when one is out of range) ...
    bool WriteCoefficients(CoefficientSensor sensor);
    // ... and read back into the boxes.
    void ReadCoefficients(CoefficientSensor sensor);
    void refuse(const std::string& message);

    // Steps of Submit; each returns false when Submit must end there.
    void applySecondDisplayRule(int& rangeIndex);
    bool applyRange(int functionRow, int rangeIndex);
    bool applyFrequencyRange(int functionRow, int rangeIndex, int resolutionIndex);
    bool applyTemperature(int rangeIndex, int resolutionIndex);
    bool applyThermocouple(int rangeIndex, int resolutionIndex);
    bool applyUnit(int resolutionIndex);
    void applyResolution(int functionRow, int resolutionIndex);

    // Steps of the fetch; each returns false when the fetch must end there.
    bool fetchResolution(int functionRow, bool ratio);
    bool fetchRange(int functionRow, bool ratio, const std::string& name, int& entry);

    AutoRangeFlags& autoRange_;
    ui::Prompter& prompter_;
    SlotQuery query_;
    SettingsForm form_;
    std::vector<ListedMeter> meters_;
    ModelClass model_ = ModelClass::Rv7320;
    bool kova_ = false;
    int currentDevice_ = -1;
    Coefficients coefficients_{};
};

// The texts of the replies the dialog compares: quotes and line feeds
// removed, "VOLT" and "CURR" read as their DC functions.
std::string NormalisedFunctionReply(const std::string& reply);

} // namespace desk::settings
