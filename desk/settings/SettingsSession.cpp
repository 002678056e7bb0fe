/*
 * Drives the Setting Device form for one run. open lists the meters and picks the first. Each
 * selection of device, function, range or second function then updates the form; a device
 * selection also reads the meter's current settings. Meter queries go through the query callback,
 * with the index of the current device as the slot. Every run starts from resetForm, so nothing
 * from an earlier run remains.
 */
#include "desk/settings/SettingsSession.h"

#include "desk/app/LanguageText.h"
#include "desk/settings/FunctionBoxes.h"
#include "desk/link/InstrumentLink.h"
#include "desk/settings/NumberText.h"
#include "desk/settings/ResolutionChoices.h"
#include "desk/settings/SecondDisplay.h"

namespace desk::settings {

// Bare VOLT and CURR replies map to their DC forms so they match the full names; any other reply
// comes back only stripped.
std::string NormalisedFunctionReply(const std::string& reply) {
    std::string name = WithoutQuotesAndLineFeeds(reply);
    if (name == "VOLT") return "VOLT:DC";
    if (name == "CURR") return "CURR:DC";
    return name;
}

SettingsSession::SettingsSession(AutoRangeFlags& autoRange, ui::Prompter& prompter, SlotQuery query)
    : autoRange_(autoRange), prompter_(prompter), query_(std::move(query)) {
    resetForm();
}

// Every run starts from the same blank controls: nothing chosen in one run
// shows in the next, which reads the meter again.
void SettingsSession::resetForm() {
    form_ = SettingsForm();
    meters_.clear();
    // Until a device is picked, the model defaults to the RV-7320 class with the Kova flag off and
    // slot -1 for queries.
    model_ = ModelClass::Rv7320;
    kova_ = false;
    currentDevice_ = -1;
    coefficients_ = {};
    // The coefficient boxes stay hidden until a User or Sprtd sensor is chosen.
    for (auto& label : form_.coefficientLabels) label.visible = false;
    for (auto& box : form_.coefficientBoxes) box.visible = false;
    // The resource texts, until a sensor or a second function relabels them.
    constexpr const char* kResourceLabels[kCoefficientCount] = {"Alpha", "Beta", "Delta", "Rezero", "B7", "C7"};
    for (std::size_t i = 0; i < kCoefficientCount; ++i) form_.coefficientLabels[i].text = kResourceLabels[i];
    form_.secondFunctionLabel.text = "2ND function";
    form_.secondRangeLabel.text = "Range";
    form_.secondResolutionLabel.text = "NPLC";
    showSecondDisplay(false);
    // Empty until a function fills them.
    form_.range.enabled = form_.resolution.enabled = false;
}

// Queries go to the slot of the device chosen last; before any is chosen, that slot is -1.
std::string SettingsSession::ask(const std::string& command) { return query_(currentDevice_, command); }

MeterQuery SettingsSession::meterQuery() {
    // The lambda keeps this, so it must not outlive the session.
    return [this](const std::string& command) { return ask(command); };
}

std::string SettingsSession::mainFunctionText() const { return form_.functions.selectedText(); }

void SettingsSession::applyTexts() {
    // GetText takes a text id and the English text.
    form_.caption = GetText("01", "Setting Device");
    form_.deviceListLabel.text = GetText("84", "Device List");
    form_.settingGroup.text = GetText("85", "Setting");
    form_.functionLabel.text = GetText("86", "Function");
    form_.submitButton.text = GetText("93", "Submit");
    form_.getButton.text = GetText("94", "Get Multimeter Setting");
    form_.exitButton.text = GetText("95", "Exit");
}

void SettingsSession::showSecondDisplay(bool shown) {
    for (TextLabel* label : {&form_.secondFunctionLabel, &form_.secondRangeLabel, &form_.secondResolutionLabel})
        label->visible = shown;
    for (ChoiceBox* box : {&form_.secondFunction, &form_.secondRange, &form_.secondResolution}) box->visible = shown;
}

void SettingsSession::enableSettings(bool enabled) {
    for (TextLabel* label : {&form_.settingGroup, &form_.functionLabel, &form_.rangeLabel, &form_.resolutionLabel,
                             &form_.submitButton, &form_.getButton})
        label->enabled = enabled;
    form_.functions.enabled = enabled;
    // An empty box stays off: nothing in it could be submitted.
    for (ChoiceBox* box : {&form_.range, &form_.resolution}) box->enabled = enabled && box->count() > 0;
}

// With no meters, the device list gets one placeholder line while meters_ stays empty.
// deviceSelected therefore ignores that line, and the settings stay disabled.
void SettingsSession::open(std::vector<ListedMeter> meters) {
    resetForm();
    meters_ = std::move(meters);
    applyTexts();
    // These translated lines are replaced by English ones as soon as a device is selected.
    for (const FunctionSettings& row : SettingsTable()) form_.functions.add(GetText(row.textId, row.listText));
    ShowCoefficientFields(form_, CoefficientSensor::None, false);

    if (meters_.empty()) {
        form_.devices.add(GetText("1000", "No Device Connected"));
        enableSettings(false);
        return;
    }
    for (const ListedMeter& meter : meters_) form_.devices.add(meter.label);
    enableSettings(true);
    // Selecting the first meter fixes its model and reads its settings at once.
    deviceSelected(0);
}

void SettingsSession::deviceSelected(int line) {
    // Lines outside meters_ are ignored, such as -1 from a cleared list or the placeholder line.
    if (line < 0 || line >= static_cast<int>(meters_.size())) return;
    form_.devices.select(line);
    currentDevice_ = line;
    const std::string& identity = meters_[static_cast<std::size_t>(line)].identity;
    model_ = ModelClassOf(identity);
    // The Kova check applies only to the RV-7320 class.
    kova_ = model_ == ModelClass::Rv7320 && IsKovaIdentity(identity);

    // The lines are the English texts whatever the language: the second
    // display finds a function's row by them.
    form_.functions.clear();
    const int count = FunctionCountOf(model_);
    // The model decides how many of the table's rows it offers, always counted from the top.
    for (int i = 0; i < count; ++i) form_.functions.add(std::string(SettingsTable()[static_cast<std::size_t>(i)].listText));
    showSecondDisplay(model_ == ModelClass::Rv7310);
    getSettings();
}

void SettingsSession::functionSelected(int line) {
    if (line < 0 || line >= form_.functions.count()) return;
    form_.functions.select(line);
    // The current device is taken again from the list, and is -1 when none is selected.
    currentDevice_ = form_.devices.hasSelection() ? form_.devices.selected : -1;
    if (model_ == ModelClass::Rv7310) RefillSecondFunctions(form_, mainFunctionText());
    // The coefficients are hidden first, since a new function has no sensor chosen until its range
    // box is picked.
    ShowCoefficientFields(form_, CoefficientSensor::None, false);
    FillFunctionBoxes(form_, line, model_);
}

void SettingsSession::rangeSelected(int index) {
    form_.range.select(index);
    // Picking a sensor resets its boxes to 0; any other range hides them all.
    ShowCoefficientFields(form_, CoefficientSensorOf(form_.functions.selected, form_.range.selected), true);
}

void SettingsSession::secondFunctionSelected(int index) {
    form_.secondFunction.select(index);
    SecondFunctionSelected(form_, mainFunctionText());
}

void SettingsSession::getSettings() {
    FetchSettings();
    // The second display is read only for an RV-7310 with a meter selected.
    if (model_ == ModelClass::Rv7310 && form_.devices.hasSelection()) LoadSecondDisplay(form_, mainFunctionText(), meterQuery());
}

bool SettingsSession::takeCoefficientBoxes(CoefficientSensor sensor) {
    const auto fields = CoefficientFields(sensor);
    // Parsing into a copy makes this all-or-nothing. At the first box that holds no number, such
    // as Beta typed as abc for User, the user is told, that box goes back to the last accepted
    // value, and coefficients_ stays as it was.
    Coefficients taken = coefficients_;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto value = ParseNumberBox(form_.coefficientBoxes[i].text);
        if (!value) {
            prompter_.tell("Please enter a number for " + std::string(fields[i].label) + ".");
            form_.coefficientBoxes[i].text = FormatNumberBox(coefficients_[i]);
            return false;
        }
        taken[i] = *value;
    }
    coefficients_ = taken;
    return true;
}

void SettingsSession::ReadCoefficients(CoefficientSensor sensor) {
    const auto fields = CoefficientFields(sensor);
    // All queries run first, in field order, before any box changes.
    for (std::size_t i = 0; i < fields.size(); ++i) coefficients_[i] = TextToNumber(ask(std::string(fields[i].query)));
    for (std::size_t i = 0; i < fields.size(); ++i) form_.coefficientBoxes[i].text = FormatNumberBox(coefficients_[i]);
}

void SettingsSession::refuse(const std::string& message) {
    // The answer does not matter: Submit ends either way.
    prompter_.ask(message, "", ui::PromptIcon::Warning, ui::PromptButtons::OkCancel);
}

} // namespace desk::settings
