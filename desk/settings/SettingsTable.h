#pragma once
// What the Setting Device dialog offers for each measurement function: the
// function list text, the name used in "CONF:", and the range (or sensor, or
// thermocouple type) choices of each model class. Rows are those of
// FunctionTable; a model's range values may differ for the same text
// ("750 Vac" is sent as 750 to an RV-7320 and as 1000 to an RV-7310).
#include "desk/app/MeasurementTables.h"

#include <array>
#include <span>
#include <string_view>

namespace desk::settings {

enum class ModelClass { Rv7320 = 0, Rv7310 = 1 };

// An identity (or device-list label) naming the RV-7310 is one; every other
// listed meter is an RV-7320.
ModelClass ModelClassOf(std::string_view identity);

// Row numbers of FunctionTable, as the dialog addresses them.
namespace row {
inline constexpr int DcVolts = 0;
inline constexpr int DcCurrent = 1;
inline constexpr int AcVolts = 2;
inline constexpr int AcCurrent = 3;
inline constexpr int Res2W = 4;
inline constexpr int Res4W = 5;
inline constexpr int Frequency = 6;
inline constexpr int Period = 7;
inline constexpr int Continuity = 8;
inline constexpr int Diode = 9;
inline constexpr int Temperature = 10;
inline constexpr int Thermocouple = 11;
inline constexpr int DcRatio = 12;
inline constexpr int Capacitance = 13;
} // namespace row

struct RangeChoice {
    std::string_view text;
    double value = 0;  // base units; 0 for "AUTO" and for sensor and type names
};

struct FunctionSettings {
    std::string_view textId;        // the function list text's id ...
    std::string_view listText;      // ... and its English text
    std::string_view configureName; // as in "CONF:%s"
    std::array<std::span<const RangeChoice>, 2> choices;  // indexed by ModelClass

    std::span<const RangeChoice> choicesFor(ModelClass model) const {
        return choices[static_cast<std::size_t>(model)];
    }
};

const std::array<FunctionSettings, kFunctionCount>& SettingsTable();

// How many lines the function list has for a model: the RV-7320 lacks the
// last row (capacitance).
int FunctionCountOf(ModelClass model);

// The position of "USER" and "SPRTD" in the sensor list of row::Temperature.
inline constexpr int kSprtdSensor = 6;
inline constexpr int kUserSensor = 7;

} // namespace desk::settings
