/*
 * Maps a function row and range index to one of two temperature sensors, and keeps each sensor's
 * coefficient fields in a constant table: label, write command, query, inclusive bounds and
 * out-of-range message. The form shows one box per field from the top. Entered values are checked
 * against the table in field order, and each value then becomes one write command. The tables'
 * order fixes which box, and which index of a Coefficients array, holds which coefficient.
 */
#include "desk/settings/SensorCoefficients.h"

#include "desk/app/LanguageText.h"
#include "desk/settings/NumberText.h"
#include "desk/settings/SettingsTable.h"

namespace desk::settings {

namespace {

// The messages carry a full-width comma, as the translations do.
constexpr CoefficientField kUserFields[] = {
    {"Alpha", "SENS:TEMP:RTD:ALPH ", "SENS:TEMP:RTD:ALPH?\n", 0, 0.01, "1004",
     "ALPHA range is 0 - 0.01\uFF0Cplease re-enter."},
    {"Beta", "SENS:TEMP:RTD:BETA ", "SENS:TEMP:RTD:BETA?\n", 0, 1, "1005", "BETA range is 0 - 1\uFF0Cplease re-enter."},
    {"Delta", "SENS:TEMP:RTD:DELT ", "SENS:TEMP:RTD:DELT?\n", 0, 5, "1006", "DELTA range is 0 - 5\uFF0Cplease re-enter."},
    {"R-zero", "SENS:TEMP:RTD:RZER ", "SENS:TEMP:RTD:RZER?\n", 10, 1000, "1007",
     "R-ZERO range is 10 - 1000\uFF0Cplease re-enter."},
};

// The meter takes the last three names with a lower-case x and answers the
// queries spelled with an upper-case one.
constexpr CoefficientField kSprtdFields[] = {
    {"R-zero", "SENS:TEMP:SPRTD:RZER ", "SENS:TEMP:SPRTD:RZER?\n", 10, 1000, "1007",
     "R-ZERO range is 10 - 1000\uFF0Cplease re-enter."},
    {"A4", "SENS:TEMP:SPRTD:A4 ", "SENS:TEMP:SPRTD:A4?\n", -1, 1, "1008", "A4 range is (-1) - 1\uFF0Cplease re-enter."},
    {"B4", "SENS:TEMP:SPRTD:B4 ", "SENS:TEMP:SPRTD:B4?\n", -1, 1, "1009", "B4 range is (-1) - 1\uFF0Cplease re-enter."},
    {"A7", "SENS:TEMP:SPRTD:Ax ", "SENS:TEMP:SPRTD:AX?\n", -1, 1, "1010", "A7 range is (-1) - 1\uFF0Cplease re-enter."},
    {"B7", "SENS:TEMP:SPRTD:Bx ", "SENS:TEMP:SPRTD:BX?\n", -1, 1, "1011", "B7 range is (-1) - 1\uFF0Cplease re-enter."},
    {"C7", "SENS:TEMP:SPRTD:Cx ", "SENS:TEMP:SPRTD:CX?\n", -1, 1, "1012", "C7 range is (-1) - 1\uFF0Cplease re-enter."},
};

} // namespace

// Only the temperature row has coefficient sensors; any other row gives None whatever the range
// index.
CoefficientSensor CoefficientSensorOf(int functionRow, int rangeIndex) {
    if (functionRow != row::Temperature) return CoefficientSensor::None;
    if (rangeIndex == kUserSensor) return CoefficientSensor::User;
    if (rangeIndex == kSprtdSensor) return CoefficientSensor::Sprtd;
    return CoefficientSensor::None;
}

// The spans view static tables, so they stay valid for the program's life; None yields an empty
// span, which makes the loops below do nothing.
std::span<const CoefficientField> CoefficientFields(CoefficientSensor sensor) {
    switch (sensor) {
    case CoefficientSensor::User: return kUserFields;
    case CoefficientSensor::Sprtd: return kSprtdFields;
    case CoefficientSensor::None: break;
    }
    return {};
}

// With User, boxes 0 to 3 are shown and boxes 4 and 5 are hidden; the labels of hidden boxes keep
// their old text.
void ShowCoefficientFields(SettingsForm& form, CoefficientSensor sensor, bool resetBoxes) {
    const auto fields = CoefficientFields(sensor);
    for (std::size_t i = 0; i < kCoefficientCount; ++i) {
        const bool used = i < fields.size();
        form.coefficientLabels[i].visible = used;
        form.coefficientBoxes[i].visible = used;
        if (!used) continue;
        form.coefficientLabels[i].text = std::string(fields[i].label);
        if (resetBoxes) form.coefficientBoxes[i].text = "0";
    }
}

// The test is negated so that a NaN, which fails both comparisons, counts as out of range.
// Example: User with Beta 1.5 passes Alpha, fails Beta and returns the text of id 1005.
std::optional<std::string> CheckCoefficients(CoefficientSensor sensor, const Coefficients& values) {
    const auto fields = CoefficientFields(sensor);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const double v = values[i];
        if (!(v >= fields[i].minimum && v <= fields[i].maximum)) return GetText(fields[i].messageId, fields[i].message);
    }
    return std::nullopt;
}

// Values are taken from index 0 up to the field count, so a User write ignores indices 4 and 5; no
// range check happens here.
std::vector<std::string> CoefficientWrites(CoefficientSensor sensor, const Coefficients& values) {
    std::vector<std::string> commands;
    const auto fields = CoefficientFields(sensor);
    for (std::size_t i = 0; i < fields.size(); ++i)
        commands.push_back(std::string(fields[i].write) + FormatFixed(values[i], 15) + "\n");
    return commands;
}

} // namespace desk::settings
