// "Submit": the commands that put the selected meter into the chosen function,
// range and resolution, each important one read back and checked.
#include "desk/link/InstrumentLink.h"
#include "desk/app/LanguageText.h"
#include "desk/settings/NumberText.h"
#include "desk/settings/ResolutionChoices.h"
#include "desk/settings/SecondDisplay.h"
#include "desk/settings/SettingsSession.h"

namespace desk::settings {

namespace {

// The title of the one message that is shown with the program's title.
constexpr const char* kProgramTitle = "RV-DESK";

// Range indexes below this one are the sub-ampere DC current ranges; applySecondDisplayRule moves
// an RV-7310's selection up to it when a second display is chosen.
constexpr int kFirstAmpereRange = 3;  // "1 Adc" in the DC current list

// Substring test, so a reply that carries quotes, a line feed or extra words around the expected
// text still counts as a match.
bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

std::string Text(std::string_view view) { return std::string(view); }

// The meter keeps one gate time per function: period's is set through its own
// header, so that writing it leaves the frequency's (and a second display's)
// gate time alone.
std::string GateTimeCommand(int functionRow, std::string_view gate) {
    // For example, Period with gate text g gives "SENS:per:APER g\n", and every other row,
    // Frequency included, gets the frequency header.
    return std::string(functionRow == row::Period ? "SENS:per:APER " : "SENS:freq:APER ") + std::string(gate) + "\n";
}

} // namespace

// Checks every index before anything is sent, so an invalid selection never reaches the meter. It
// then configures the function, reads it back, applies the range step for that function and
// finally the resolution. Each read-back that does not match stops the run with Refused.
SubmitOutcome SettingsSession::ApplySettings() {
    const int slot = form_.devices.selected;
    const int functionRow = form_.functions.selected;
    int rangeIndex = form_.range.selected;
    const int resolutionIndex = form_.resolution.selected;
    // A fetch that ended early can leave the lists without a selection; nothing
    // is sent then.
    if (slot < 0 || slot >= static_cast<int>(meters_.size())) return SubmitOutcome::NoSelection;
    if (!form_.functions.hasSelection() || functionRow >= FunctionCountOf(model_)) return SubmitOutcome::NoSelection;
    const auto choices = SettingsTable()[static_cast<std::size_t>(functionRow)].choicesFor(model_);
    if (rangeIndex < 0 || rangeIndex >= static_cast<int>(choices.size())) return SubmitOutcome::NoSelection;
    // When a function has no resolution list, the resolution index is not checked at all.
    const auto values = ResolutionValues(ResolutionKindOf(functionRow), model_, kova_);
    if (!values.empty() && (resolutionIndex < 0 || resolutionIndex >= static_cast<int>(values.size())))
        return SubmitOutcome::NoSelection;
    // Set only after the indexes are known to be in range, and before the first ask.
    currentDevice_ = slot;

    // Every coefficient box must hold a number before anything is written, so
    // a typing error never leaves the meter half set.
    const CoefficientSensor sensor = CoefficientSensorOf(functionRow, rangeIndex);
    // Coefficient boxes are parsed here, before any command, but they are only written later,
    // inside applyTemperature.
    if (sensor != CoefficientSensor::None && !takeCoefficientBoxes(sensor)) return SubmitOutcome::InvalidEntry;

    // rangeIndex is passed by reference, so if a second display is selected every later step uses
    // the forced 1 A range instead of the chosen one.
    if (model_ == ModelClass::Rv7310 && functionRow == row::DcCurrent && rangeIndex < kFirstAmpereRange)
        applySecondDisplayRule(rangeIndex);

    const FunctionSettings& settings = SettingsTable()[static_cast<std::size_t>(functionRow)];
    ask("CONF:" + Text(settings.configureName) + "\n");
    // The function is read back right after CONF; an empty reply is taken to mean the meter no
    // longer answers.
    const std::string function = ask("func?\n");
    if (function.empty()) {
        // The meter has gone; saying nothing would look like success.
        prompter_.tell(GetText("1001", "Check Device Connection"), "", ui::PromptIcon::Error);
        return SubmitOutcome::NoAnswer;
    }
    // The reply is normalised before it is compared with the table's root, so differences in
    // spelling between the meter and the table do not count as a refusal.
    if (NormalisedFunctionReply(function) != FunctionTable[static_cast<std::size_t>(functionRow)].scpiRoot) {
        refuse("Shift FUNCTION error.Try again.");
        return SubmitOutcome::Refused;
    }
    // Stored for the slot, 1 only when the chosen entry's text is "AUTO". The flags object ignores
    // slots outside 0..3.
    autoRange_.set(slot, choices[static_cast<std::size_t>(rangeIndex)].text == "AUTO" ? 1 : 0);

    bool carryOn = true;
    switch (functionRow) {
    case row::Continuity:
    case row::Diode:
        // These two functions take neither a range nor a resolution, so Done is returned once CONF
        // is confirmed.
        return SubmitOutcome::Done;
    case row::Frequency:
    case row::Period:
        carryOn = applyFrequencyRange(functionRow, rangeIndex, resolutionIndex);
        break;
    case row::Temperature:
        carryOn = applyTemperature(rangeIndex, resolutionIndex);
        break;
    case row::Thermocouple:
        carryOn = applyThermocouple(rangeIndex, resolutionIndex);
        break;
    default:
        carryOn = applyRange(functionRow, rangeIndex);
        break;
    }
    if (!carryOn) return SubmitOutcome::Refused;
    // Runs only after the range step has been confirmed; its own writes are not read back.
    applyResolution(functionRow, resolutionIndex);
    return SubmitOutcome::Done;
}

// An RV-7310 measures DC current below 1 A only without its second display.
void SettingsSession::applySecondDisplayRule(int& rangeIndex) {
    const std::string second = form_.secondFunction.selectedText();
    // An empty text or "NONE" means no second display is selected.
    if (!second.empty() && second != "NONE") {
        form_.range.select(kFirstAmpereRange);
        rangeIndex = kFirstAmpereRange;
        // The run then continues with the forced range, and the meter's second function is left as
        // it is.
        prompter_.tell("The DCI range must set between 1A and 10A.\n", kProgramTitle);
        return;
    }
    // The meter's second function is written only when the query does not already report NONE.
    if (!Contains(ask("func2?\n"), "NONE")) ask("func2 \"NONE\"\n");
}

bool SettingsSession::applyRange(int functionRow, int rangeIndex) {
    const RangeChoice& choice =
        SettingsTable()[static_cast<std::size_t>(functionRow)].choicesFor(model_)[static_cast<std::size_t>(rangeIndex)];
    // An RV-7320 measures DC ratio with its DC-voltage settings; an RV-7310
    // has ratio settings of its own.
    const bool ratio = functionRow == row::DcRatio && model_ == ModelClass::Rv7310;
    // On an RV-7320, DC ratio is read from the DC-voltage row, so its configure name and ranges
    // are used instead.
    const int settingsRow = functionRow == row::DcRatio && !ratio ? row::DcVolts : functionRow;
    const std::string name = ratio ? "VOLT:DC:RAT" : Text(SettingsTable()[static_cast<std::size_t>(settingsRow)].configureName);

    if (choice.text == "AUTO") {
        // The short form RANG is the meter's own spelling for these two.
        ask(ratio ? "SENS:VOLT:DC:RAT:RANGE:AUTO 1\n" : "SENS:" + name + ":RANG:AUTO 1\n");
        const std::string reply = ask(ratio ? "SENS:VOLT:DC:RAT:RANGE:AUTO?\n" : "SENS:" + name + ":RANG:AUTO?\n");
        // The reply is stripped of quotes and line feeds before the "1" is looked for.
        if (!Contains(WithoutQuotesAndLineFeeds(reply), "1")) {
            refuse("Shift AUTO RANGE error. Try again.");
            return false;
        }
        return true;
    }
    // Auto range is switched off first so that the fixed value written next takes effect.
    ask("SENS:" + name + ":RANGE:AUTO 0\n");
    ask("SENS:" + name + ":RANGE " + FormatFixed(choice.value, 12) + "\n");
    // The value read back is compared exactly with the table value, with no tolerance.
    const double answered = TextToNumber(ask("SENS:" + name + ":RANGE?\n"));
    // The RV-7320 is sent 750 for its top AC range and reports it as 1000.
    const bool topAcRange = model_ == ModelClass::Rv7320 && functionRow == row::AcVolts && rangeIndex == 5 && answered == 1000;
    if (answered != choice.value && !topAcRange) {
        refuse("Shift RANGE error. Try again.");
        return false;
    }
    return true;
}

bool SettingsSession::applyFrequencyRange(int functionRow, int rangeIndex, int resolutionIndex) {
    const FunctionSettings& settings = SettingsTable()[static_cast<std::size_t>(functionRow)];
    const double value = settings.choicesFor(model_)[static_cast<std::size_t>(rangeIndex)].value;
    const std::string name(settings.configureName);
    // A range value of 0 stands for automatic input-voltage ranging.
    if (value == 0) ask("SENS:" + name + ":volt:rang:auto on\n");
    else ask("SENS:" + name + ":volt:rang " + FormatFixed(value, 1) + "\n");
    // The gate time is written here on both models. An RV-7310 writes it again in applyResolution.
    ask(GateTimeCommand(functionRow, GateTimes()[static_cast<std::size_t>(resolutionIndex)]));
    // Nothing is read back, so this step always lets the run go on.
    return true;
}

bool SettingsSession::applyTemperature(int rangeIndex, int resolutionIndex) {
    // For temperature, the range entry's text is the RTD type sent to the meter.
    const std::string sensor(SettingsTable()[row::Temperature].choicesFor(model_)[static_cast<std::size_t>(rangeIndex)].text);
    ask("SENS:TEMP:RTD:TYPE " + sensor + "\n");
    // The type only has to appear somewhere in the reply.
    if (!Contains(ask("SENS:TEMP:RTD:TYPE?\n"), sensor)) {
        refuse("Converting data error\uFF0Cplease retry");
        return false;
    }
    const CoefficientSensor coefficients = CoefficientSensorOf(row::Temperature, rangeIndex);
    // Coefficients are written only for sensors that have them, and only after the type is
    // confirmed; the unit comes last.
    if (coefficients != CoefficientSensor::None && !WriteCoefficients(coefficients)) return false;
    return applyUnit(resolutionIndex);
}

// The sensor type stays set in the meter when a coefficient is refused.
bool SettingsSession::WriteCoefficients(CoefficientSensor sensor) {
    // A message from the check means it failed; it is shown and no coefficient command is sent.
    if (const auto message = CheckCoefficients(sensor, coefficients_)) {
        prompter_.tell(*message);
        return false;
    }
    // Commands are sent in list order and their replies are ignored.
    for (const std::string& command : CoefficientWrites(sensor, coefficients_)) ask(command);
    return true;
}

bool SettingsSession::applyThermocouple(int rangeIndex, int resolutionIndex) {
    const std::string type(SettingsTable()[row::Thermocouple].choicesFor(model_)[static_cast<std::size_t>(rangeIndex)].text);
    ask("SENS:TCO:TYPE " + type + "\n");
    const std::string reply = ask("SENS:TCO:TYPE?\n");
    // An RV-7320 must answer with the exact type text; other models only need to contain it.
    const bool confirmed = model_ == ModelClass::Rv7320 ? reply == type : Contains(reply, type);
    if (!confirmed) {
        refuse("Shift TCopule TYPE error. Try again.");
        return false;
    }
    return applyUnit(resolutionIndex);
}

bool SettingsSession::applyUnit(int resolutionIndex) {
    const std::string unit(UnitLetters()[static_cast<std::size_t>(resolutionIndex)]);
    ask("SENS:UNIT " + unit + "\n");
    // The unit is confirmed by substring, in the same way as the RTD type.
    if (!Contains(ask("SENS:UNIT?\n"), unit)) {
        refuse("Shift UNIT error. Try again.");
        return false;
    }
    return true;
}

void SettingsSession::applyResolution(int functionRow, int resolutionIndex) {
    // Picks the list entry at resolutionIndex and turns it into a string for the command.
    const auto value = [&](std::span<const std::string_view> list) {
        return Text(list[static_cast<std::size_t>(resolutionIndex)]);
    };
    if (model_ == ModelClass::Rv7320) {
        switch (functionRow) {
        case row::DcVolts:
        case row::DcCurrent:
        case row::Res2W:
        case row::Res4W:
        case row::DcRatio: {
            // An RV-7320's DC ratio takes its NPLC from the DC-voltage header, matching
            // applyRange.
            const int settingsRow = functionRow == row::DcRatio ? row::DcVolts : functionRow;
            ask("SENS:" + Text(SettingsTable()[static_cast<std::size_t>(settingsRow)].configureName) + ":NPLC " +
                value(DigitsValues(kova_)) + "\n");
            break;
        }
        case row::AcVolts:
        case row::AcCurrent:
            ask("SENS:DET:BAND " + value(Bandwidths()) + "\n");
            break;
        default:
            break;
        }
        return;
    }

    // Only the RV-7310 path applies the second display, and it does so before the main function's
    // resolution is written.
    ApplySecondDisplay(form_, mainFunctionText(), meterQuery());
    switch (functionRow) {
    case row::DcVolts:
    case row::DcCurrent:
    case row::Res2W:
    case row::Res4W:
        ask("SENS:" + Text(SettingsTable()[static_cast<std::size_t>(functionRow)].configureName) + ":NPLC " +
            value(IntegrationTimes()) + "\n");
        break;
    case row::AcVolts:
    case row::AcCurrent:
        ask("SENS:DET:BAND " + value(Bandwidths()) + "\n");
        break;
    case row::Frequency:
    case row::Period:
        ask(GateTimeCommand(functionRow, value(GateTimes())));
        break;
    case row::Temperature:
    case row::Thermocouple:
        // The unit is written again here even though applyUnit has already confirmed it.
        ask("SENS:UNIT " + value(UnitLetters()) + "\n");
        break;
    case row::DcRatio:
        // An RV-7310's ratio has an NPLC header of its own.
        ask("SENS:VOLT:DC:RAT:NPLC " + value(IntegrationTimes()) + "\n");
        break;
    default:
        break;
    }
}

} // namespace desk::settings
