/*
 * Sets up the add-in's bar of nine buttons and switches their visibility and enabled state to
 * match a logging run. ConfigureToolbar gives buttons 1 to 9 their macros and tips, then leaves
 * the bar in the SetApp state. ApplyToolbarState first gathers show, hide, enable and disable
 * steps for the event, then sorts them by button number and carries them out one button at a time.
 * Buttons are numbered from 1, so button n takes row n - 1 of the table.
 */
#include "cellpump/Toolbar.h"

#include "platform/sheet/Application.h"

#include <algorithm>
#include <vector>

namespace cellpump {
namespace {

// One table row per button: the macro it runs and its tip text.
struct ButtonText {
    const char* macro;
    const char* tip;  // empty for the About button, whose tip names the bar
};
// Row order is button order: row 0 is button 1 (About) and row 8 is button 9 (STOP).
constexpr ButtonText kButtons[9] = {
    {"DmmAbout", ""},
    {"DmmConnect", "Connect to Device"},
    {"DmmFiles", "File Access"},
    {"DmmFuncs", "Set up Instrument"},
    {"DmmMeas", "Get Single Reading"},
    {"DmmChart", "Logging Charts"},
    {"DmmTimerStart", "START"},
    {"DmmTimerPause", "PAUSE"},
    {"DmmTimerStop", "STOP"},
};

// What a step does to one button: Show and Hide change whether it is visible, Enable and Disable
// whether it can be pressed.
enum class Change { Show, Hide, Enable, Disable };
struct Step {
    int control;
    Change change;
};

} // namespace

void ConfigureToolbar(sheet::Application& application, const std::string& toolbarName) {
    auto controls = application.CommandBars().Item(toolbarName).Controls();
    for (int n = 1; n <= 9; ++n) controls.Item(n).SetOnAction(kButtons[n - 1].macro);
    for (int n = 1; n <= 9; ++n)
        controls.Item(n).SetToolTipText(n == 1 ? "About " + toolbarName : std::string(kButtons[n - 1].tip));
    // A newly configured bar starts with START, PAUSE and STOP (buttons 7 to 9) disabled.
    ApplyToolbarState(application, toolbarName, ToolbarEvent::SetApp);
}

void ApplyToolbarState(sheet::Application& application, const std::string& toolbarName, ToolbarEvent event) {
    std::vector<Step> steps;
    auto add = [&](std::initializer_list<int> controls, Change change) {
        for (int control : controls) steps.push_back({control, change});
    };
    // Buttons an event does not name keep their state. For example, StartTimer never touches
    // button 1, and PauseTimer leaves buttons 1 to 6 as they were.
    switch (event) {
    case ToolbarEvent::SetApp: add({7, 8, 9}, Change::Disable); break;
    case ToolbarEvent::StartTimer:
        add({2, 3, 4, 5, 6}, Change::Hide);
        add({8, 9}, Change::Enable);
        add({7}, Change::Disable);
        break;
    case ToolbarEvent::PauseTimer:
        add({7, 9}, Change::Enable);
        add({8}, Change::Disable);
        break;
    case ToolbarEvent::Stop_Pause:
        add({8, 9}, Change::Enable);
        add({7}, Change::Disable);
        break;
    case ToolbarEvent::StopLogging:
        add({1, 2, 3, 4, 5, 6}, Change::Show);
        add({7, 8, 9}, Change::Disable);
        break;
    }
    // Control by control in ascending order, as the buttons change on screen.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.control < b.control; });
    auto controls = application.CommandBars().Item(toolbarName).Controls();
    for (const Step& step : steps) {
        auto control = controls.Item(step.control);
        switch (step.change) {
        case Change::Show: control.SetVisible(true); break;
        case Change::Hide: control.SetVisible(false); break;
        case Change::Enable: control.SetEnabled(true); break;
        case Change::Disable: control.SetEnabled(false); break;
        }
    }
}

} // namespace cellpump
