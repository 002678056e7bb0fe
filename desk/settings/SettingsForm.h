#pragma once
// The state of the Setting Device dialog's controls, kept apart from the
// widgets: the logic fills and reads these, the dialog copies them into its
// widgets and the user's choices back.
#include <array>
#include <string>
#include <vector>

namespace desk::settings {

// A list box or drop-down list.
struct ChoiceBox {
    std::vector<std::string> entries;
    int selected = -1;
    bool enabled = true;
    bool visible = true;

    void clear() {
        entries.clear();
        selected = -1;
    }
    void add(std::string entry) { entries.push_back(std::move(entry)); }
    int count() const { return static_cast<int>(entries.size()); }
    bool hasSelection() const { return selected >= 0 && selected < count(); }
    // Selects an existing entry; anything else selects nothing.
    void select(int index) { selected = index >= 0 && index < count() ? index : -1; }
    std::string selectedText() const { return hasSelection() ? entries[static_cast<std::size_t>(selected)] : std::string(); }
    int find(const std::string& entry) const {
        for (int i = 0; i < count(); ++i)
            if (entries[static_cast<std::size_t>(i)] == entry) return i;
        return -1;
    }
};

struct TextLabel {
    std::string text;
    bool visible = true;
    bool enabled = true;
};

struct EditBox {
    std::string text;
    bool visible = true;
};

inline constexpr std::size_t kCoefficientCount = 6;

struct SettingsForm {
    std::string caption;
    TextLabel deviceListLabel;
    ChoiceBox devices;
    TextLabel settingGroup;      // the frame around the settings; disabled with no meter
    TextLabel functionLabel;
    ChoiceBox functions;
    TextLabel rangeLabel;
    ChoiceBox range;             // range, sensor or thermocouple type
    TextLabel resolutionLabel;
    ChoiceBox resolution;        // digits, integration time, filter, gate time or unit
    // The sensor coefficients, top to bottom; their labels change with the sensor.
    std::array<TextLabel, kCoefficientCount> coefficientLabels;
    std::array<EditBox, kCoefficientCount> coefficientBoxes;
    // The RV-7310's second display.
    TextLabel secondFunctionLabel;
    ChoiceBox secondFunction;
    TextLabel secondRangeLabel;
    ChoiceBox secondRange;
    TextLabel secondResolutionLabel;
    ChoiceBox secondResolution;
    TextLabel submitButton;
    TextLabel getButton;
    TextLabel exitButton;
};

} // namespace desk::settings
