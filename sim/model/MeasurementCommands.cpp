// Choosing the function (main and second display), taking readings and the
// trigger model.
#include "sim/model/Commands.h"
#include "sim/model/HeaderPattern.h"
#include "sim/model/Parameters.h"
#include "sim/model/ScpiText.h"

#include <array>
#include <cmath>

namespace sim {

namespace {

using Reply = std::optional<std::string>;

constexpr unsigned Meters = BothMeters;

std::string quoted(std::string_view text)
{
    return '"' + std::string(text) + '"';
}

// Counts are sent with an explicit plus sign, so 5 gives +5.
std::string formatCount(int count)
{
    return '+' + std::to_string(count);
}

// Only an unquoted word counts, so a quoted "AUTO" is not the AUTO keyword.
bool isWord(const Parameter& parameter, std::string_view upper)
{
    return !parameter.quoted && toUpper(parameter.text) == upper;
}

// The range part of "CONF:<function> [range[,resolution]]" and "MEAS:...?",
// checked completely before anything changes.
struct ConfigureRequest {
    bool autoRange = true;
    std::size_t rangeIndex = 0;
    std::string sensor;  // for the temperature functions
};

// Validates everything before configure changes any state. Fixed-range functions take no
// parameters. Temperatures take an optional sensor, and DEF leaves it unchanged. Selectable
// functions take AUTO, DEF or a range; pickAtLeast turns a range into an index, with the last
// range as its fallback.
ConfigureRequest parseConfigure(MeterCore& meter, Fn fn, std::span<const Parameter> parameters)
{
    const FunctionInfo& info = functionInfo(fn);
    ConfigureRequest request;
    switch (info.rangeKind) {
    case RangeKind::Fixed:
        expectParameterCount(parameters, 0, 0);
        return request;
    case RangeKind::None:
        expectParameterCount(parameters, 0, 1);
        if (!parameters.empty() && !isWord(parameters[0], "DEF"))
            request.sensor = parseWord(parameters[0]);
        return request;
    case RangeKind::Selectable:
        break;
    }
    expectParameterCount(parameters, 0, 2);
    if (!parameters.empty() && !isWord(parameters[0], "AUTO")) {
        const NumericValue range = parseNumeric(parameters[0], info.rangeUnit);
        if (range.keyword != NumericKeyword::Default) {
            const auto ranges = meter.ranges(fn);
            request.autoRange = false;
            request.rangeIndex = pickAtLeast(ranges, range, ranges.size() - 1);
        }
    }
    // The resolution is only checked, never stored: a plain number must be above zero, which also
    // rejects NaN, while any keyword passes.
    if (parameters.size() == 2) {
        const NumericValue resolution = parseNumeric(parameters[1], info.rangeUnit);
        if (resolution.keyword == NumericKeyword::None && !(resolution.value > 0.0))
            throw ScpiError{scpi_error::DataOutOfRange};
    }
    return request;
}

// An empty sensor means none was given. RTD types must equal an entry of rtdSensorTypes, and a
// thermocouple type must be one letter from the model's list, so 'J' is taken and 'JK' is not.
// Anything else throws IllegalParameterValue.
void applySensor(MeterCore& meter, Fn fn, const std::string& sensor)
{
    if (sensor.empty())
        return;
    Settings& settings = meter.settings();
    if (fn == Fn::Rtd) {
        for (const char* type : rtdSensorTypes())
            if (sensor == type) {
                settings.rtdType = sensor;
                return;
            }
    } else if (fn == Fn::Thermocouple) {
        const std::string_view allowed = thermocoupleTypes(meter.model());
        if (sensor.size() == 1 && allowed.find(sensor.front()) != std::string_view::npos) {
            settings.thermocoupleType = sensor;
            return;
        }
    }
    throw ScpiError{scpi_error::IllegalParameterValue};
}

// Parsing and the sensor check may throw, and both run before the range, function or readings
// change, so a rejected CONF leaves the meter as it was. Clearing lastReadings makes a following
// FETCh? fail with DataStale.
void configure(MeterCore& meter, Fn fn, std::span<const Parameter> parameters)
{
    const ConfigureRequest request = parseConfigure(meter, fn, parameters);
    if (!request.sensor.empty())
        applySensor(meter, fn, request.sensor);
    if (functionInfo(fn).rangeKind == RangeKind::Selectable) {
        if (request.autoRange)
            meter.setAutoRange(fn, true);
        else
            meter.setManualRange(fn, request.rangeIndex);
    }
    meter.settings().function = fn;
    meter.lastReadings.reset();
}

Reply configureFunction(MeterCore& meter, const Call& call)
{
    // call.function is always set here, because this handler is registered only under a '<F>'
    // pattern.
    configure(meter, *call.function, call.parameters);
    return std::nullopt;
}

Reply measureFunction(MeterCore& meter, const Call& call)
{
    // If takeReadings throws TooMuchData, the new configuration stays and lastReadings is already
    // cleared.
    configure(meter, *call.function, call.parameters);
    meter.lastReadings = meter.takeReadings();
    return meter.lastReadings;
}

Fn functionNamed(MeterCore& meter, const Parameter& parameter)
{
    // The text is split into nodes whether or not it was quoted, and the search is limited to the
    // meter's own model bits.
    const auto fn = findFunction(splitNodes(parameter.text), meter.modelMask());
    if (!fn)
        throw ScpiError{scpi_error::IllegalParameterValue};
    return *fn;
}

Reply mainFunction(MeterCore& meter, const Call& call)
{
    if (call.query) {
        expectParameterCount(call.parameters, 0, 0);
        return quoted(functionInfo(meter.settings().function).reportName);
    }
    expectParameterCount(call.parameters, 1, 1);
    meter.settings().function = functionNamed(meter, call.parameters[0]);
    meter.lastReadings.reset();
    return std::nullopt;
}

// NONE, in any letter case and with spaces trimmed, removes the second function. Continuity, Diode
// and DcRatio are refused, because their table entries are not marked for the second display.
Reply secondFunction(MeterCore& meter, const Call& call)
{
    Settings& settings = meter.settings();
    if (call.query) {
        expectParameterCount(call.parameters, 0, 0);
        return quoted(settings.secondFunction ? functionInfo(*settings.secondFunction).reportName : "NONE");
    }
    expectParameterCount(call.parameters, 1, 1);
    const Parameter& name = call.parameters[0];
    if (equalsIgnoreCase(trim(name.text), "NONE")) {
        settings.secondFunction.reset();
        return std::nullopt;
    }
    const Fn fn = functionNamed(meter, name);
    if (!functionInfo(fn).onSecondDisplay)
        throw ScpiError{scpi_error::IllegalParameterValue};
    settings.secondFunction = fn;
    meter.lastReadings.reset();
    return std::nullopt;
}

Reply read(MeterCore& meter, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    meter.lastReadings = meter.takeReadings();
    return meter.lastReadings;
}

// Returns the readings of the last READ?, MEAS? or INIT without taking new ones; a CONF, FUNC or
// FUNC2 change in between clears them.
Reply fetch(MeterCore& meter, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    if (!meter.lastReadings)
        throw ScpiError{scpi_error::DataStale};
    return meter.lastReadings;
}

// Stores the readings without replying, so a later FETCh? returns them.
Reply initiate(MeterCore& meter, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    // The trigger is taken as arriving at once, whatever its source.
    meter.lastReadings = meter.takeReadings();
    return std::nullopt;
}

Reply abort(MeterCore&, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    return std::nullopt;
}

// Shared by SAMPle:COUNt and TRIGger:COUNt. The query takes an optional Minimum, Maximum or
// Default keyword and answers with that bound rather than the setting; a number there is refused.
// Set values are rounded, so 2.5 becomes 3, while 0.4 rounds to 0 and fails. Each count alone is
// limited to MaxReadingsPerRequest, but takeReadings also refuses when their product exceeds it.
Reply countSetting(int& count, const Call& call)
{
    if (call.query) {
        expectParameterCount(call.parameters, 0, 1);
        if (!call.parameters.empty()) {
            const NumericValue bound = parseNumeric(call.parameters[0], "");
            if (bound.keyword == NumericKeyword::Minimum || bound.keyword == NumericKeyword::Default)
                return formatCount(1);
            if (bound.keyword == NumericKeyword::Maximum)
                return formatCount(MaxReadingsPerRequest);
            throw ScpiError{scpi_error::IllegalParameterValue};
        }
        return formatCount(count);
    }
    expectParameterCount(call.parameters, 1, 1);
    const NumericValue request = parseNumeric(call.parameters[0], "");
    switch (request.keyword) {
    case NumericKeyword::Minimum:
    case NumericKeyword::Default:
        count = 1;
        return std::nullopt;
    case NumericKeyword::Maximum:
        count = MaxReadingsPerRequest;
        return std::nullopt;
    case NumericKeyword::None:
        break;
    }
    const double rounded = std::round(request.value);
    if (rounded < 1.0 || rounded > MaxReadingsPerRequest)
        throw ScpiError{scpi_error::DataOutOfRange};
    count = static_cast<int>(rounded);
    return std::nullopt;
}

Reply sampleCount(MeterCore& meter, const Call& call)
{
    return countSetting(meter.settings().sampleCount, call);
}

Reply triggerCount(MeterCore& meter, const Call& call)
{
    return countSetting(meter.settings().triggerCount, call);
}

// Long and short spellings are both accepted, and the query always answers with the short form.
Reply triggerSource(MeterCore& meter, const Call& call)
{
    TriggerSource& source = meter.settings().triggerSource;
    if (call.query) {
        expectParameterCount(call.parameters, 0, 0);
        switch (source) {
        case TriggerSource::External: return std::string("EXT");
        case TriggerSource::Bus: return std::string("BUS");
        case TriggerSource::Immediate: break;
        }
        return std::string("IMM");
    }
    expectParameterCount(call.parameters, 1, 1);
    const std::string word = parseWord(call.parameters[0]);
    if (word == "IMM" || word == "IMMEDIATE")
        source = TriggerSource::Immediate;
    else if (word == "EXT" || word == "EXTERNAL")
        source = TriggerSource::External;
    else if (word == "BUS")
        source = TriggerSource::Bus;
    else
        throw ScpiError{scpi_error::IllegalParameterValue};
    return std::nullopt;
}

// A Maximum keyword sets 3600 s and any other keyword sets 0. An explicit delay also turns the
// automatic delay off.
Reply triggerDelay(MeterCore& meter, const Call& call)
{
    Settings& settings = meter.settings();
    if (call.query) {
        expectParameterCount(call.parameters, 0, 0);
        return formatScpiNumber(settings.triggerDelay);
    }
    expectParameterCount(call.parameters, 1, 1);
    const NumericValue delay = parseNumeric(call.parameters[0], "S");
    double seconds = delay.value;
    if (delay.keyword == NumericKeyword::Maximum)
        seconds = 3600.0;
    else if (delay.keyword != NumericKeyword::None)
        seconds = 0.0;
    if (seconds < 0.0 || seconds > 3600.0)
        throw ScpiError{scpi_error::DataOutOfRange};
    settings.triggerDelay = seconds;
    settings.triggerDelayAuto = false;
    return std::nullopt;
}

Reply triggerDelayAuto(MeterCore& meter, const Call& call)
{
    Settings& settings = meter.settings();
    if (call.query) {
        expectParameterCount(call.parameters, 0, 0);
        return std::string(settings.triggerDelayAuto ? "1" : "0");
    }
    expectParameterCount(call.parameters, 1, 1);
    settings.triggerDelayAuto = parseBoolean(call.parameters[0]);
    return std::nullopt;
}

// dispatch enforces the forms, so MEAS is query-only and CONF set-only. TRIG:DEL:AUTO is never
// taken for TRIG:DEL, because a match must consume every node.
constexpr std::array kCommands{
    CommandSpec{"CONFigure:<F>", configureFunction, access::Set, Meters},
    CommandSpec{"MEASure:<F>", measureFunction, access::Query, Meters},
    CommandSpec{"[SENSe]:FUNCtion:[ON]", mainFunction, access::Both, Meters},
    CommandSpec{"[SENSe]:FUNCtion2:[ON]", secondFunction, access::Both, Rv7310Only},
    CommandSpec{"READ", read, access::Query, Meters},
    CommandSpec{"FETCh", fetch, access::Query, Meters},
    CommandSpec{"INITiate:[IMMediate]", initiate, access::Set, Meters},
    CommandSpec{"ABORt", abort, access::Set, Meters},
    CommandSpec{"SAMPle:COUNt", sampleCount, access::Both, Meters},
    CommandSpec{"TRIGger:COUNt", triggerCount, access::Both, Meters},
    CommandSpec{"TRIGger:SOURce", triggerSource, access::Both, Meters},
    CommandSpec{"TRIGger:DELay", triggerDelay, access::Both, Meters},
    CommandSpec{"TRIGger:DELay:AUTO", triggerDelayAuto, access::Both, Meters},
};

} // namespace

// The dispatch table reads this group after the common commands and before the sense commands.
std::span<const CommandSpec> measurementCommands()
{
    return kCommands;
}

} // namespace sim
