/*
 * Splits a reading reply into primary and secondary values and turns values into labels and trend
 * points, marking overloads and open diodes.
 */
#include "desk/panel/Reading.h"

#include "desk/app/NumberText.h"
#include "desk/records/store/ReadingReply.h"

#include <cmath>

namespace desk::panel {

ParsedReading ParseReadingReply(std::string_view reply, bool rv7310) {
    // The split every record writer uses, so the panel stores what a burst would.
    const MeterReading split = SplitReadingReply(reply, rv7310);
    // A missing second value becomes kNoSecondValue, which SecondaryLabel shows as "OVLD" because
    // 9.9e21 exceeds the threshold.
    return {split.value, split.secondValue.value_or(kNoSecondValue)};
}

ShownReading ShowReading(double value, std::string_view functionText) {
    const bool diode = functionText.find("DIOD") != std::string_view::npos;
    const bool continuity = functionText.find("CONT") != std::string_view::npos;
    ShownReading shown;
    if (std::fabs(value) >= kOverloadThreshold || std::isnan(value)) {
        shown.label = continuity || diode ? "OPEN" : "OVLD";
        return shown;
    }
    // An exact 0 is stored as kZeroPoint, because 0 in a trace means no point; the label still
    // reads 0.000000000000000.
    if (value == 0) value = kZeroPoint;
    shown.label = FormatFixed(value, 15);
    // The diode test uses the rounded label value. At exactly 1.2 the label stays numeric (not >
    // 1.2) but no point is stored (>= 1.2).
    const double shownValue = TextToNumber(shown.label);
    if (diode && shownValue > kDiodeOpenVolts) shown.label = "OPEN";
    if (!(diode && shownValue >= kDiodeOpenVolts)) shown.point = value;
    return shown;
}

std::string SecondaryLabel(double secondary) {
    if (std::fabs(secondary) > kOverloadThreshold || std::isnan(secondary)) return "OVLD";
    return FormatFixed(secondary, 15);
}

} // namespace desk::panel
