#pragma once
// The function names the panel shows and sends: the labels of the meters'
// SCPI function names, the second-display choices an RV-7310 offers for each
// present function, and the function buttons.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace desk::panel {

struct FunctionLabel {
    std::string_view label;     // shown in the function-name texts and the display-function list
    std::string_view scpiName;  // as "func?"/"func2?" report it and "Function2" takes it
};

inline constexpr std::array<FunctionLabel, 14> FunctionLabels{{
    {"DCV", "VOLT"}, {"DCI", "CURR"}, {"RES", "RES"}, {"FRES", "FRES"},
    {"ACV", "VOLT:AC"}, {"ACI", "CURR:AC"}, {"FREQ", "FREQ"}, {"PERIOD", "PER"},
    {"CURR FREQ", "FREQ:CURR"}, {"CURR PERIOD", "PER:CURR"}, {"CAP", "CAP"},
    {"TCOUPL", "TCO"}, {"TEMP", "TEMP"}, {"NONE", "NONE"},
}};

// Exact matches; a name or label not in the table counts as "NONE".
std::string_view LabelOfFunction(std::string_view scpiName);
std::string_view FunctionOfLabel(std::string_view label);

// The second-display choices for the panel's function text ("Function : DCV"):
// the row of the first key, in table order, that occurs anywhere in the text.
// Empty for a function with no second display (diode, continuity, DC ratio).
std::span<const std::string_view> SecondDisplayChoicesFor(std::string_view functionText);

struct FunctionButton {
    std::string_view name;     // widget name
    std::string_view caption;
    std::string_view command;  // sent with a line feed
    std::uint8_t autoRange;    // what the button sets the device's auto-range flag to
};

// Top row, bottom row, then CAP; the order the panel lays them out in.
inline constexpr std::array<FunctionButton, 13> FunctionButtons{{
    {"dcvButton", "DCV", "CONF:VOLT:DC", 1},
    {"acvButton", "ACV", "CONF:VOLT:AC", 1},
    {"twoWireButton", "2W", "CONF:RES", 1},
    {"freqButton", "FREQ", "CONF:FREQ", 1},
    {"contButton", "CONT", "CONF:CONT", 1},
    {"tempButton", "TEMP", "CONF:TEMP", 0},
    {"dciButton", "DCI", "CONF:CURR:DC", 1},
    {"aciButton", "ACI", "CONF:CURR:AC", 1},
    {"fourWireButton", "4W", "CONF:FRES", 1},
    {"periodButton", "PERIOD", "CONF:PER", 1},
    {"diodeButton", "DIODE", "CONF:DIOD", 1},
    {"tcouplButton", "TCOUPL", "CONF:TCO", 0},
    {"capButton", "CAP", "CONF:CAP", 0},
}};
inline constexpr int kTcouplButton = 11;
inline constexpr int kCapButton = 12;

} // namespace desk::panel
