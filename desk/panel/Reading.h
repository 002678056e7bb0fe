#pragma once
// One "read?" reply: splitting it into the primary and the secondary value,
// and what the reading labels and the trend trace make of each value.
#include <optional>
#include <string>
#include <string_view>

namespace desk::panel {

// A magnitude at or above this is an overload (the meters send 9.9E37).
inline constexpr double kOverloadThreshold = 9.9e20;
// The secondary value of a reply that had none.
inline constexpr double kNoSecondValue = 9.9e21;
// What a reading of exactly 0 is stored as: 0 in a trace means "no point".
inline constexpr double kZeroPoint = 1e-25;
// At or above this, a diode reading is an open junction and is not plotted.
inline constexpr double kDiodeOpenVolts = 1.2;

struct ParsedReading {
    // nullopt when the reply holds no number: nothing arrived to show, plot or log.
    std::optional<double> primary;
    double secondary = kNoSecondValue;
};

// An RV-7310 reply may carry "primary,secondary"; any other meter's reply is
// one number, and a comma in it ends that number. A second part that holds
// no number counts as no second value.
ParsedReading ParseReadingReply(std::string_view reply, bool rv7310);

struct ShownReading {
    std::string label;            // "%.15f", "OVLD" or "OPEN"
    std::optional<double> point;  // the value for the trend trace; nullopt stores nothing
};

// The label and trace point of one value. functionText is what the panel
// believes the meter measures ("CONF:DIOD", "DIOD", ...): continuity and
// diode show an overload as "OPEN", and a diode at 1.2 V or more is not plotted.
ShownReading ShowReading(double value, std::string_view functionText);

// The secondary label before the part rules run: the value with "%.15f", or
// "OVLD" for an overload of either sign and for "no second value".
std::string SecondaryLabel(double secondary);

} // namespace desk::panel
