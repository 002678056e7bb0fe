#pragma once
// The RV-7310's second display in the Setting Device dialog: which second
// functions a main function allows, the range and resolution lists of each,
// how the three boxes follow the user, how they are read from the meter and
// the commands that set it. These commands carry no "SENS:" prefix.
#include "desk/settings/MeterQuery.h"
#include "desk/settings/SettingsForm.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace desk::settings {

struct SecondFunctionName {
    std::string_view display;  // as the function box shows it
    std::string_view command;  // as "Function2" is given it
    std::string_view reply;    // as "func2?" answers it
};

// The fourteen second functions; the last is "NONE".
std::span<const SecondFunctionName> SecondFunctions();
std::optional<SecondFunctionName> SecondFunctionByDisplay(std::string_view display);

// The second functions a main function allows, found from the English text of
// its function-list line; nullopt for a main function without a second display
// (continuity, diode, DC ratio). Every list ends with "NONE".
std::optional<std::span<const std::string_view>> AllowedSecondFunctions(std::string_view mainFunctionText);

// Range (or unit) entries of a second function, by display name.
std::span<const std::string_view> SecondRangeEntries(std::string_view display);

enum class SecondResolutionKind { None, GateTime, Filter, Sensor, Type, IntegrationTime };

// Decided on the command name: "CAP" has none, frequency and period a gate
// time, the AC functions a filter, and so on.
SecondResolutionKind SecondResolutionKindOf(std::string_view command);
std::string_view SecondResolutionLabel(SecondResolutionKind kind);
std::span<const std::string_view> SecondResolutionEntries(SecondResolutionKind kind);

// The range parameter for a range entry: unit words dropped and the prefix
// letter written out ("1K OHM" gives "1000 ", "1u F" gives "1E-6", "10 V"
// stays "10 V").
std::string SecondRangeParameter(std::string entry);

// The text a manual resistance or capacitance range reply is looked up by in
// the range entries ("1K", "100 ", "10n "); nullopt for a value that has no
// such text (not a finite number, or too large).
std::optional<std::string> SecondRangeLabel(double value);

// Main function changed: the function box offers the allowed second
// functions with "NONE" selected; the other two boxes are empty and disabled.
void RefillSecondFunctions(SettingsForm& form, std::string_view mainFunctionText);

// The user chose an entry of the function box: fill the range and resolution
// boxes for it.
void SecondFunctionSelected(SettingsForm& form, std::string_view mainFunctionText);

// Reads the meter's present second display into the three boxes.
void LoadSecondDisplay(SettingsForm& form, std::string_view mainFunctionText, const MeterQuery& query);

// Writes the second display chosen in the boxes; nothing is read back.
void ApplySecondDisplay(const SettingsForm& form, std::string_view mainFunctionText, const MeterQuery& query);

} // namespace desk::settings
