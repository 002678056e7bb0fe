/*
 * Holds one constant row per measurement function, in FunctionTable order, pairing a list text id,
 * its English text and the name sent in "CONF:" with two spans of range choices that choicesFor
 * picks by ModelClass. Where both models share a list, the same array fills both slots; where they
 * differ, the same label may carry another value or sit at another position. The model comes from
 * the meter's identity, and the length of the function list comes from the model.
 */
#include "desk/settings/SettingsTable.h"

#include "desk/link/DeviceLabel.h"

namespace desk::settings {

namespace {

// Values are in base units (volts here; amperes, ohms and farads below), and "AUTO" is 0 in every
// list that has it.
constexpr RangeChoice kDcVolts[] = {
    {"AUTO", 0}, {"100m Vdc", 0.1}, {"1 Vdc", 1}, {"10 Vdc", 10}, {"100 Vdc", 100}, {"1000 Vdc", 1000}};
constexpr RangeChoice kDcCurrent7320[] = {
    {"AUTO", 0}, {"10m Adc", 0.01}, {"100m Adc", 0.1}, {"1 Adc", 1}, {"3 Adc", 3}};
constexpr RangeChoice kDcCurrent7310[] = {
    {"AUTO", 0}, {"10m Adc", 0.01}, {"100m Adc", 0.1}, {"1 Adc", 1}, {"3 Adc", 3}, {"10 Adc", 10}};
// The top AC range is labelled 750 V; an RV-7310 only takes it as 1000.
constexpr RangeChoice kAcVolts7320[] = {
    {"AUTO", 0}, {"100m Vac", 0.1}, {"1 Vac", 1}, {"10 Vac", 10}, {"100 Vac", 100}, {"750 Vac", 750}};
constexpr RangeChoice kAcVolts7310[] = {
    {"AUTO", 0}, {"100m Vac", 0.1}, {"1 Vac", 1}, {"10 Vac", 10}, {"100 Vac", 100}, {"750 Vac", 1000}};
constexpr RangeChoice kAcCurrent7320[] = {{"AUTO", 0}, {"1 Aac", 1}, {"3 Aac", 3}};
constexpr RangeChoice kAcCurrent7310[] = {{"AUTO", 0}, {"1 Aac", 1}, {"3 Aac", 3}, {"10 Aac", 10}};
constexpr RangeChoice kResistance[] = {
    {"AUTO", 0},          {"100 ohm", 100},        {"1K ohm", 1000},       {"10K ohm", 10000},
    {"100K ohm", 100000}, {"1M ohm", 1000000},     {"10M ohm", 10000000}, {"100M ohm", 100000000}};
constexpr RangeChoice kAutoOnly[] = {{"AUTO", 0}};
// kSprtdSensor and kUserSensor index this list, so SPRTD must stay at 6 and USER at 7.
constexpr RangeChoice kSensors[] = {
    {"PT100", 0}, {"D100", 0}, {"F100", 0}, {"PT385", 0}, {"PT3916", 0}, {"NTCT", 0}, {"SPRTD", 0}, {"USER", 0}};
// The two thermocouple lists are in different orders: index 0 is "E" for an RV-7320 but "K" for an
// RV-7310, so an index means a type only together with its model.
constexpr RangeChoice kThermocouples7320[] = {
    {"E", 0}, {"J", 0}, {"K", 0}, {"N", 0}, {"R", 0}, {"S", 0}, {"T", 0}};
constexpr RangeChoice kThermocouples7310[] = {
    {"K", 0}, {"J", 0}, {"R", 0}, {"S", 0}, {"T", 0}, {"E", 0}, {"N", 0}, {"B", 0}};
constexpr RangeChoice kCapacitance[] = {
    {"AUTO", 0},     {"1 nF", 1e-9},   {"10 nF", 1e-8},  {"100 nF", 1e-7}, {"1 uF", 1e-6},
    {"10 uF", 1e-5}, {"100 uF", 1e-4}, {"1 mF", 0.001},  {"10 mF", 0.01}};

// Rows must follow the row:: constants, and the capacitance row must stay last, because
// FunctionCountOf drops the last row for an RV-7320.
constexpr std::array<FunctionSettings, kFunctionCount> kTable{{
    {"71", "DC Voltage", "VOLT:DC", {kDcVolts, kDcVolts}},
    {"72", "DC Current", "CURR:DC", {kDcCurrent7320, kDcCurrent7310}},
    {"73", "AC Voltage", "VOLT:AC", {kAcVolts7320, kAcVolts7310}},
    {"74", "AC Current", "CURR:AC", {kAcCurrent7320, kAcCurrent7310}},
    {"75", "Resistance(2W)", "RES", {kResistance, kResistance}},
    {"76", "Resistance(4W)", "FRES", {kResistance, kResistance}},
    // Frequency and period are ranged by the voltage of their input.
    {"77", "Frequency", "FREQ", {kAcVolts7320, kAcVolts7310}},
    {"78", "Period", "PER", {kAcVolts7320, kAcVolts7310}},
    {"79", "Continuity", "CONT", {kAutoOnly, kAutoOnly}},
    {"80", "Diode", "DIODE", {kAutoOnly, kAutoOnly}},
    {"81", "TEMP", "TEMP", {kSensors, kSensors}},
    {"82", "TCOUPL", "TCOUPLE", {kThermocouples7320, kThermocouples7310}},
    {"83", "DC Ratio", "VOLT:RAT", {kDcVolts, kDcVolts}},
    {"210", "CAP", "CAP", {kCapacitance, kCapacitance}},
}};

} // namespace

// Any identity that IsRv7310 does not accept, including an empty one, counts as an RV-7320.
ModelClass ModelClassOf(std::string_view identity) {
    return IsRv7310(identity) ? ModelClass::Rv7310 : ModelClass::Rv7320;
}

const std::array<FunctionSettings, kFunctionCount>& SettingsTable() { return kTable; }

int FunctionCountOf(ModelClass model) {
    // For an RV-7320 the list is one line shorter, so it ends at the row before CAP.
    return model == ModelClass::Rv7310 ? static_cast<int>(kFunctionCount) : static_cast<int>(kFunctionCount) - 1;
}

} // namespace desk::settings
