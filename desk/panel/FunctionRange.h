#pragma once
// The panel's function and range lines of one meter, worked out from the
// meter's replies: "func?", the auto-range query and the range or sensor-type
// query that the function calls for.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace desk::panel {

// Sends one command to the meter and gives the cleaned reply.
using MeterQuery = std::function<std::string(const std::string& command)>;

struct FunctionAndRange {
    std::string functionText;  // "Function : DCV"
    std::string rangeText;     // "Range : 100  Ohm", "Range : AUTO", "Type : K", ""
};

// Asks the meter for its function and range. nullopt (texts unchanged) when
// "func?" gives nothing or a function this panel does not know; an unknown
// reply is never sent back to the meter. autoRangeFlag is the device's
// auto-range flag, set by the function buttons and the settings.
std::optional<FunctionAndRange> ReadFunctionAndRange(const MeterQuery& query, bool rv7310, bool autoRangeFlag);

// A range value as the range line prints it: "100m", "1K", "10M", "100".
std::string FormatRangeValue(double value);
// A capacitance range: "10 n", "1 u", "1 m", "1".
std::string FormatCapacitanceRange(double value);

// Whether a "func?" reply (already normalised) may be sent back to the meter
// inside a query: letters, digits and ':' only, starting with a known root.
bool IsKnownFunctionName(std::string_view function);

} // namespace desk::panel
