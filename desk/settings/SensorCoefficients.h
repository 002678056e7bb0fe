#pragma once
// The coefficients of the two temperature sensors the user describes himself:
// "USER" (alpha, beta, delta, resistance at 0 degrees) and "SPRTD"
// (resistance at 0 degrees and five deviation coefficients). Each sensor uses
// the coefficient boxes from the top; a box's label depends on the sensor.
#include "desk/settings/SettingsForm.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace desk::settings {

enum class CoefficientSensor { None, User, Sprtd };

// Which sensor a function row and range (sensor) index describe.
CoefficientSensor CoefficientSensorOf(int functionRow, int rangeIndex);

using Coefficients = std::array<double, kCoefficientCount>;

struct CoefficientField {
    std::string_view label;
    std::string_view write;      // the command before the value
    std::string_view query;      // the whole query, line feed included
    double minimum;
    double maximum;
    std::string_view messageId;
    std::string_view message;    // English text of the out-of-range message
};

// The fields of a sensor, top box first; empty for CoefficientSensor::None.
std::span<const CoefficientField> CoefficientFields(CoefficientSensor sensor);

// Shows the labels and boxes the sensor uses and hides the others (all of
// them for None). With resetBoxes every shown box is set to "0", as when the
// user picks the sensor; a fetch keeps the values it read.
void ShowCoefficientFields(SettingsForm& form, CoefficientSensor sensor, bool resetBoxes);

// The message (looked up by its text id) of the first field out of range, in
// the order of the fields; nullopt when all are in range. Bounds are inclusive.
std::optional<std::string> CheckCoefficients(CoefficientSensor sensor, const Coefficients& values);

// The write commands of the sensor, each value with fifteen decimals.
std::vector<std::string> CoefficientWrites(CoefficientSensor sensor, const Coefficients& values);

} // namespace desk::settings
