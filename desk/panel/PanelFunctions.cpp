// The function buttons, the function and range lines and the RV-7310's
// second display.
#include "desk/panel/PanelController.h"

#include "desk/app/LanguageText.h"
#include "desk/panel/FunctionRange.h"

#include <algorithm>

namespace desk::panel {

// Does nothing while running, for an index outside FunctionButtons, or when the view has that
// button disabled.
void PanelController::pressFunctionButton(int button) {
    if (running_ || button < 0 || button >= static_cast<int>(FunctionButtons.size())
        || !view_.functionButtonEnabled[static_cast<std::size_t>(button)])
        return;
    // Within this command every meter counts as answering again.
    Operation operation(*this);
    // The selection is checked before anything is set: "no device" is no slot.
    if (selectedIndex_ == kNoDevice) {
        prompter_.ask(GetText("1003", "Select Device First"), "", ui::PromptIcon::Warning, ui::PromptButtons::Ok);
        return;
    }
    const FunctionButton& pressed = FunctionButtons[static_cast<std::size_t>(button)];
    // The button's auto-range flag is stored for the selected device before the command goes out,
    // so showFunctionAndRange reads the range with it.
    autoRange_.set(selectedIndex_, pressed.autoRange);
    currentDevice_ = selectedIndex_;
    view_.devices[0].reading = "0";
    // The reply is not used; the function shown afterwards is read back from the device.
    ask(currentDevice_, std::string(pressed.command) + "\n");
    functionText_[static_cast<std::size_t>(selectedIndex_)] = std::string(pressed.command);
    showFunctionAndRange(selectedIndex_);
    notify(PanelChange::Everything);
}

// An invalid device, or no texts from ReadFunctionAndRange, leaves the function and range lines
// unchanged.
void PanelController::showFunctionAndRange(int device) {
    if (!validDevice(device)) return;
    const auto texts = ReadFunctionAndRange([&](const std::string& command) { return ask(device, command); },
                                            isRv7310(device), autoRange_.get(device) == 1);
    if (!texts) return;
    view_.functionText = texts->functionText;
    view_.rangeText = texts->rangeText;
    refreshSecondDisplays();
    if (isRv7310(currentDevice_)) fillSecondDisplayList();
}

void PanelController::refreshSecondDisplays() {
    // Device 4's second display is left as it was here; the rows of the
    // polled meters are set below in any case.
    for (std::size_t row = 0; row < 3; ++row) view_.devices[row].secondVisible = false;
    // Example: in multi-device mode with three usable meters, rows 0 to 2 show devices 0 to 2;
    // otherwise one row, row 0, shows currentDevice_.
    polledCount_ = mode_.multiDevice ? usableDeviceCount() : 1;
    for (int i = 0; i < polledCount_; ++i) {
        const int device = mode_.multiDevice ? i : currentDevice_;
        if (!validDevice(device)) continue;
        DeviceRowView& row = view_.devices[static_cast<std::size_t>(mode_.multiDevice ? i : 0)];
        secondaryActive_[static_cast<std::size_t>(device)] = false;
        row.functionName = std::string(LabelOfFunction(WithoutQuotesAndLineFeeds(ask(device, "func?\n"))));
        view_.devices[0].secondReading = "0";
        row.secondReading = "0";
        bool shown = false;
        if (isRv7310(device)) {
            const std::string_view label = LabelOfFunction(WithoutQuotesAndLineFeeds(ask(device, "func2?\n")));
            // "NONE" means no second function, so the second display stays hidden.
            if (label != "NONE") {
                shown = true;
                row.secondCaption = std::string(label);
                secondaryActive_[static_cast<std::size_t>(device)] = true;
            }
        }
        row.secondVisible = shown;
    }
}

void PanelController::fillSecondDisplayList() {
    mode_.dualMeasure = false;
    view_.displayFunctionItems.clear();
    view_.displayFunctionSelection = -1;
    const auto choices = SecondDisplayChoicesFor(view_.functionText);
    view_.displayFunctionEnabled = !choices.empty();
    if (!choices.empty()) {
        const std::string_view current = LabelOfFunction(WithoutQuotesAndLineFeeds(ask(currentDevice_, "func2?\n")));
        for (std::string_view choice : choices) view_.displayFunctionItems.emplace_back(choice);
        const auto found = std::find(choices.begin(), choices.end(), current);
        // A current function missing from the choices selects the last entry: with three choices,
        // selection 2.
        view_.displayFunctionSelection = static_cast<int>(found != choices.end() ? found - choices.begin() : choices.size() - 1);
        const std::string& selected = view_.displayFunctionItems[static_cast<std::size_t>(view_.displayFunctionSelection)];
        // Dual measurement is on unless the selected entry contains "NONE".
        mode_.dualMeasure = selected.find("NONE") == std::string::npos;
    }
    refreshSecondDisplays();
}

void PanelController::chooseDisplayFunction(int entry) {
    if (running_ || entry < 0 || entry >= static_cast<int>(view_.displayFunctionItems.size())) return;
    Operation operation(*this);
    const std::string_view name = FunctionOfLabel(view_.displayFunctionItems[static_cast<std::size_t>(entry)]);
    // Choosing NONE hides the second-display traces, so a first-display trace is selected before
    // the device is told.
    if (name == "NONE") selectFirstTrace();
    ask(currentDevice_, "Function2 \"" + std::string(name) + "\"\n");
    fillSecondDisplayList();
    notify(PanelChange::Everything);
}

} // namespace desk::panel
