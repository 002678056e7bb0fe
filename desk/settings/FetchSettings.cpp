// "Get Multimeter Setting": reads the selected meter's function, resolution
// and range and selects the matching entries. The first reply that matches
// nothing ends the fetch silently, leaving what was filled until then.
#include "desk/link/InstrumentLink.h"
#include "desk/settings/NumberText.h"
#include "desk/settings/ResolutionChoices.h"
#include "desk/settings/SecondDisplay.h"
#include "desk/settings/SettingsSession.h"

namespace desk::settings {

namespace {

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The first value of the list equal to the number; -1 for none.
int FirstEqual(std::span<const std::string_view> values, double number) {
    // Compares parsed numbers exactly, and the lowest index wins. For example, if entries 1 and 2
    // both equal the meter's value, 1 is returned.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (TextToNumber(values[i]) == number) return static_cast<int>(i);
    return -1;
}

int FirstRangeEqual(std::span<const RangeChoice> choices, double number) {
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].value == number) return static_cast<int>(i);
    return -1;
}

} // namespace

// Fills the form step by step: function, then resolution, then range. A false result leaves
// earlier selections in place, and the range is selected only after both reads succeed.
bool SettingsSession::FetchSettings() {
    if (!form_.devices.hasSelection() || form_.devices.selected >= static_cast<int>(meters_.size())) return false;
    currentDevice_ = form_.devices.selected;

    const std::string reply = ask("func?\n");
    // An empty reply stops the fetch before anything is selected.
    if (reply.empty()) return false;
    std::string name = NormalisedFunctionReply(reply);
    const auto found = FindFunctionRow(name);
    // An RV-7320's list has no capacitance line to select.
    if (!found || *found >= form_.functions.count()) return false;
    int functionRow = *found;
    // The form is given the unmapped row, so an RV-7320 still shows DC ratio while the reads below
    // use DC volts.
    functionSelected(functionRow);

    const bool ratio = functionRow == row::DcRatio && model_ == ModelClass::Rv7310;
    if (functionRow == row::DcRatio && !ratio) {
        name = "VOLT:DC";
        functionRow = row::DcVolts;
    }
    if (!fetchResolution(functionRow, ratio)) return false;
    int entry = 0;
    if (!fetchRange(functionRow, ratio, name, entry)) return false;

    form_.range.select(entry);
    // Uses the form's row, which stays DC ratio on an RV-7320, rather than the remapped one.
    const CoefficientSensor sensor = CoefficientSensorOf(form_.functions.selected, form_.range.selected);
    ShowCoefficientFields(form_, sensor, false);
    return true;
}

bool SettingsSession::fetchResolution(int functionRow, bool ratio) {
    int entry = -1;
    switch (functionRow) {
    case row::DcVolts:
    case row::DcCurrent:
    case row::Res2W:
    case row::Res4W:
    case row::DcRatio: {
        const std::string configureName(SettingsTable()[static_cast<std::size_t>(functionRow)].configureName);
        const double nplc = TextToNumber(ask(ratio ? "SENS:VOLT:DC:RAT:NPLC?\n" : "SENS:" + configureName + ":NPLC?\n"));
        // Two digits entries share each value; the first of them is taken.
        entry = FirstEqual(model_ == ModelClass::Rv7310 ? IntegrationTimes() : DigitsValues(kova_), nplc);
        break;
    }
    case row::AcVolts:
    case row::AcCurrent:
        entry = FirstEqual(Bandwidths(), TextToNumber(ask("SENS:DET:BAND?\n")));
        break;
    case row::Frequency:
    case row::Period:
        // Each function's own gate time, the one Submit sets.
        entry = FirstEqual(GateTimes(),
                           TextToNumber(ask(functionRow == row::Period ? "SENS:PER:APER?\n" : "SENS:FREQ:APER?\n")));
        break;
    case row::Temperature:
    case row::Thermocouple: {
        const std::string unit = ask("SENS:UNIT?\n");
        const auto letters = UnitLetters();
        // The first unit letter found in the reply is taken.
        for (std::size_t i = 0; i < letters.size() && entry < 0; ++i)
            if (Contains(unit, letters[i])) entry = static_cast<int>(i);
        break;
    }
    default:
        return true;  // continuity, diode, capacitance: no resolution
    }
    // A value that is missing from the form's list, or out of its range, ends the fetch.
    if (entry < 0 || entry >= form_.resolution.count()) return false;
    form_.resolution.select(entry);
    return true;
}

bool SettingsSession::fetchRange(int functionRow, bool ratio, const std::string& name, int& entry) {
    // Choices come from the form's selected function, not from the remapped functionRow.
    const auto choices = SettingsTable()[static_cast<std::size_t>(form_.functions.selected)].choicesFor(model_);
    switch (functionRow) {
    case row::Continuity:
    case row::Diode:
        entry = 0;
        return true;
    case row::Frequency:
    case row::Period: {
        // Here auto counts only when the stripped reply is exactly "1", unlike the substring test
        // used below.
        if (WithoutQuotesAndLineFeeds(ask("SENS:" + name + ":volt:rang:auto?\n")) == "1") {
            entry = 0;
            return true;
        }
        double volts = TextToNumber(ask("SENS:" + name + ":volt:rang?\n"));
        // For example, 1000 is clamped to 750 and then matched against the offered 750 entry.
        if (model_ == ModelClass::Rv7320 && volts >= 750) volts = 750;
        entry = FirstRangeEqual(choices, volts);
        return entry >= 0;
    }
    case row::Temperature:
    case row::Thermocouple: {
        const std::string reply = ask(functionRow == row::Temperature ? "SENS:TEMP:RTD:TYPE?\n" : "SENS:TCO:TYPE?\n");
        entry = -1;
        if (model_ == ModelClass::Rv7320) {
            for (std::size_t i = 0; i < choices.size() && entry < 0; ++i)
                if (choices[i].text == reply) entry = static_cast<int>(i);
        } else {
            // Only for models other than the RV-7320, this loads the second-display settings
            // before the sensor reply is matched.
            LoadSecondDisplay(form_, form_.functions.selectedText(), meterQuery());
            // Every entry is a real, non-empty text, so an empty reply matches none.
            for (std::size_t i = 0; i < choices.size() && entry < 0; ++i)
                if (Contains(reply, choices[i].text)) entry = static_cast<int>(i);
        }
        if (entry < 0) return false;
        const CoefficientSensor sensor = CoefficientSensorOf(functionRow, entry);
        // Coefficients are read only for sensors that have them, so their fields match what the
        // meter holds.
        if (sensor != CoefficientSensor::None) ReadCoefficients(sensor);
        return true;
    }
    default:
        break;
    }
    const std::string autoReply = ask(ratio ? "SENS:VOLT:DC:RAT:RANGE:AUTO?\n" : name + ":range:auto?\n");
    // Any "1" in the stripped reply means auto range, which is entry 0.
    if (Contains(WithoutQuotesAndLineFeeds(autoReply), "1")) {
        entry = 0;
        return true;
    }
    const double value = TextToNumber(ask(ratio ? "SENS:VOLT:DC:RAT:RANGE?\n" : name + ":range?\n"));
    // The RV-7320 reports its top AC range, offered as 750 V, as 1000.
    if (model_ == ModelClass::Rv7320 && functionRow == row::AcVolts && value == 1000) {
        // Entry 5 is chosen directly, because 1000 matches no offered value.
        entry = 5;
        return true;
    }
    entry = FirstRangeEqual(choices, value);
    return entry >= 0;
}

} // namespace desk::settings
