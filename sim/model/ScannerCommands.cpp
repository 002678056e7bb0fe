// The scanner card's commands (RV-7320): per-channel functions, the reading
// count, the channel timer, starting a scan in SCAN or STEP mode, its progress,
// and stopping it. The readings of a scan are fetched with "FETCh?".
#include "sim/model/Commands.h"
#include "sim/model/HeaderPattern.h"
#include "sim/model/Parameters.h"
#include "sim/model/ScannerCard.h"
#include "sim/model/ScpiText.h"

#include <array>
#include <cmath>

namespace sim {

namespace {

using Reply = std::optional<std::string>;

// Every scanner handler except the ROUTe:STATe query and ABORt goes through here. On an RV-7320
// without a card (0 channels), they fail with -221 Settings conflict, not an undefined header.
ScannerCard& fittedCard(MeterCore& meter)
{
    ScannerCard& card = meter.scanner();
    if (!card.fitted())
        throw ScpiError{scpi_error::SettingsConflict};
    return card;
}

// Reads a count or channel number with no unit suffix. MIN and MAX give the bounds, and any other
// keyword, such as DEF, gives -224. A number is rounded to the nearest whole value before the
// range check. On a 10-channel card, "10.4" becomes 10 and is accepted, while "10.5" rounds half
// away from zero to 11 and fails with -222, as does a non-finite value.
int wholeNumber(const Parameter& parameter, double min, double max)
{
    const NumericValue value = parseNumeric(parameter, "");
    if (value.keyword == NumericKeyword::Minimum)
        return static_cast<int>(min);
    if (value.keyword == NumericKeyword::Maximum)
        return static_cast<int>(max);
    if (value.keyword != NumericKeyword::None)
        throw ScpiError{scpi_error::IllegalParameterValue};
    const double rounded = std::round(value.value);
    if (!std::isfinite(rounded) || rounded < min || rounded > max)
        throw ScpiError{scpi_error::DataOutOfRange};
    return static_cast<int>(rounded);
}

// Needs no fitted card, so it answers "0" when the card is absent.
Reply routeState(MeterCore& meter, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    return meter.scanner().stateReply();
}

Reply channelFunction(MeterCore& meter, const Call& call)
{
    ScannerCard& card = fittedCard(meter);
    // The query takes only the channel. It answers the function's report name in quotes, or "NONE"
    // for a channel without a function.
    if (call.query) {
        expectParameterCount(call.parameters, 1, 1);
        const int channel = wholeNumber(call.parameters[0], 1, card.channels());
        const auto fn = card.function(channel);
        return '"' + std::string(fn ? functionInfo(*fn).reportName : "NONE") + '"';
    }
    expectParameterCount(call.parameters, 2, 2);
    const int channel = wholeNumber(call.parameters[0], 1, card.channels());
    const std::string& name = call.parameters[1].text;
    // NONE is tested case-insensitively after trimming, and before the function lookup. It clears
    // the channel, and the channel then gives no reading in a scan.
    if (equalsIgnoreCase(trim(name), "NONE")) {
        card.setFunction(channel, std::nullopt);
        return std::nullopt;
    }
    // The name is matched node by node against the functions of this meter's model, and a name
    // that matches none gives -224. setFunction can still reject the pairing with its own errors.
    const auto fn = findFunction(splitNodes(name), meter.modelMask());
    if (!fn)
        throw ScpiError{scpi_error::IllegalParameterValue};
    card.setFunction(channel, *fn);
    return std::nullopt;
}

Reply scanCount(MeterCore& meter, const Call& call)
{
    ScannerCard& card = fittedCard(meter);
    if (call.query) {
        expectParameterCount(call.parameters, 0, 0);
        // Always signed, for example "+20".
        return '+' + std::to_string(card.count());
    }
    expectParameterCount(call.parameters, 1, 1);
    // The count must lie within 0..2000 (ScannerMaxCount).
    card.setCount(wholeNumber(call.parameters[0], 0, ScannerMaxCount));
    return std::nullopt;
}

Reply scanTimer(MeterCore& meter, const Call& call)
{
    ScannerCard& card = fittedCard(meter);
    if (call.query) {
        expectParameterCount(call.parameters, 0, 0);
        return formatScpiNumber(card.timer());
    }
    expectParameterCount(call.parameters, 1, 1);
    // Accepts an "S" suffix. MIN and DEF both give 0 and MAX gives 60 s. A plain number reaches
    // setTimer without a range check here.
    const NumericValue value = parseNumeric(call.parameters[0], "S");
    switch (value.keyword) {
    case NumericKeyword::Minimum:
    case NumericKeyword::Default: card.setTimer(0.0); break;
    case NumericKeyword::Maximum: card.setTimer(ScannerMaxTimer); break;
    case NumericKeyword::None: card.setTimer(value.value); break;
    }
    return std::nullopt;
}

Reply scanProgress(MeterCore& meter, const Call& call)
{
    ScannerCard& card = fittedCard(meter);
    expectParameterCount(call.parameters, 0, 0);
    // Counts readings taken in SCAN mode and channels closed in STEP mode, signed like the count
    // reply.
    return '+' + std::to_string(card.progress());
}

Reply startScan(MeterCore& meter, const Call& call)
{
    ScannerCard& card = fittedCard(meter);
    expectParameterCount(call.parameters, 0, 0);
    // Starts at the card's own clock, as last advanced by update, so a scan follows test time as
    // well as real time.
    card.start(card.now(), false);
    // "FETCh?" answers from now on, with the readings taken so far.
    meter.lastReadings = std::string();
    return std::nullopt;
}

Reply startStep(MeterCore& meter, const Call& call)
{
    ScannerCard& card = fittedCard(meter);
    expectParameterCount(call.parameters, 0, 0);
    card.start(card.now(), true);
    meter.lastReadings = std::string();
    return std::nullopt;
}

// The meter's ABORt also stops a scan of its card; without a card there is
// nothing else for it to stop (readings are taken at once).
Reply abortAll(MeterCore& meter, const Call& call)
{
    // Unlike the other scanner handlers, this one does not call fittedCard. ABORt is registered
    // for both meters and must succeed without a card.
    expectParameterCount(call.parameters, 0, 0);
    ScannerCard& card = meter.scanner();
    card.abort(card.now(), meter);
    return std::nullopt;
}

// All entries except ABORt exist only on the RV-7320. The two STATe headers are query-only, while
// SCAN, STEP and ABORt are set-only.
constexpr std::array kCommands{
    CommandSpec{"ROUTe:STATe", routeState, access::Query, Rv7320Only},
    CommandSpec{"ROUTe:SCAN:FUNCtion", channelFunction, access::Both, Rv7320Only},
    CommandSpec{"ROUTe:SCAN:COUNt", scanCount, access::Both, Rv7320Only},
    CommandSpec{"ROUTe:SCAN:TIMer", scanTimer, access::Both, Rv7320Only},
    CommandSpec{"ROUTe:SCAN:STATe", scanProgress, access::Query, Rv7320Only},
    CommandSpec{"ROUTe:SCAN:STEP", startStep, access::Set, Rv7320Only},
    CommandSpec{"ROUTe:SCAN", startScan, access::Set, Rv7320Only},
    CommandSpec{"ABORt", abortAll, access::Set, BothMeters},
};

} // namespace

// The table has static storage, so the returned span stays valid for the program's life.
std::span<const CommandSpec> scannerCommands()
{
    return kCommands;
}

} // namespace sim
