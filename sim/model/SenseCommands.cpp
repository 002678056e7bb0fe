// Per-function measurement settings (range, auto range, integration time,
// gate time), the AC filter and the temperature sensor settings.
#include "sim/model/Commands.h"
#include "sim/model/Parameters.h"
#include "sim/model/ScpiText.h"

#include <array>
#include <cmath>

namespace sim {

namespace {

using Reply = std::optional<std::string>;

// Every sense command here is available on both meters.
constexpr unsigned Meters = BothMeters;

// Both lists must stay ascending, because queryChoice answers MIN with the first entry and MAX
// with the last.
constexpr double kBandwidths[] = {3, 20, 200};
constexpr double kApertures[] = {0.01, 0.1, 1};

// An RV-7320 measures DC ratio with its DC-volts settings and has no ratio
// settings of its own.
Fn ownSettingsFunction(const MeterCore& meter, Fn fn)
{
    // On the RV-7310, DC ratio keeps its own settings. On any other model, a ratio header is
    // answered as undefined (-113), and every other function passes through unchanged.
    if (fn == Fn::DcRatio && meter.model() != Model::RV7310)
        throw ScpiError{scpi_error::UndefinedHeader};
    return fn;
}

Fn rangedFunction(const MeterCore& meter, const Call& call)
{
    const Fn fn = ownSettingsFunction(meter, *call.function);
    // Functions whose range is not Selectable have no RANGe headers, so they also get -113.
    if (functionInfo(fn).rangeKind != RangeKind::Selectable)
        throw ScpiError{scpi_error::UndefinedHeader};
    return fn;
}

// "?" answers the present value; "? MIN" and "? MAX" the ends of the list.
Reply queryChoice(std::span<const Parameter> parameters, std::span<const double> choices, double present)
{
    // Takes no parameter or one parameter. Only MIN and MAX are accepted, and DEF or a number
    // gives -224.
    expectParameterCount(parameters, 0, 1);
    if (parameters.empty())
        return formatScpiNumber(present);
    const NumericValue bound = parseNumeric(parameters[0], "");
    if (bound.keyword == NumericKeyword::Minimum)
        return formatScpiNumber(choices.front());
    if (bound.keyword == NumericKeyword::Maximum)
        return formatScpiNumber(choices.back());
    throw ScpiError{scpi_error::IllegalParameterValue};
}

// Picks from a list of positive settings; DEF gives fallback.
double pickSetting(const Call& call, std::span<const double> choices, std::string_view unit, double fallback)
{
    // DEF returns the caller's fallback without consulting the list. A number must be positive:
    // zero and negatives give -222, and so does NaN, because of the negated comparison.
    expectParameterCount(call.parameters, 1, 1);
    const NumericValue request = parseNumeric(call.parameters[0], unit);
    if (request.keyword == NumericKeyword::Default)
        return fallback;
    if (request.keyword == NumericKeyword::None && !(request.value > 0.0))
        throw ScpiError{scpi_error::DataOutOfRange};
    return choices[pickAtLeast(choices, request, 0)];
}

Reply range(MeterCore& meter, const Call& call)
{
    const Fn fn = rangedFunction(meter, call);
    // The range list depends on the function and the meter, so it is fetched per call.
    const auto ranges = meter.ranges(fn);
    if (call.query)
        return queryChoice(call.parameters, ranges, meter.rangeValue(fn));
    expectParameterCount(call.parameters, 1, 1);
    // The request may carry the function's own range unit as a suffix.
    const NumericValue request = parseNumeric(call.parameters[0], functionInfo(fn).rangeUnit);
    meter.setManualRange(fn, pickAtLeast(ranges, request, ranges.size() - 1));
    return std::nullopt;
}

Reply autoRange(MeterCore& meter, const Call& call)
{
    const Fn fn = rangedFunction(meter, call);
    if (call.query) {
        expectParameterCount(call.parameters, 0, 0);
        // Auto range is reported as "1" or "0", not ON or OFF.
        return std::string(meter.settingsOf(fn).autoRange ? "1" : "0");
    }
    expectParameterCount(call.parameters, 1, 1);
    meter.setAutoRange(fn, parseBoolean(call.parameters[0]));
    return std::nullopt;
}

Reply integrationTime(MeterCore& meter, const Call& call)
{
    // Only the DC and temperature functions listed below have NPLC settings. DC ratio gets this
    // far only on the RV-7310, because ownSettingsFunction rejects it elsewhere.
    const Fn fn = ownSettingsFunction(meter, *call.function);
    switch (fn) {
    case Fn::DcVolts:
    case Fn::DcCurrent:
    case Fn::Res2W:
    case Fn::Res4W:
    case Fn::DcRatio:
    case Fn::Rtd:
    case Fn::Thermocouple:
        break;
    default:
        throw ScpiError{scpi_error::UndefinedHeader};
    }
    const auto choices = meter.nplcChoices();
    // A reference into the function's settings, so the query reads and the set writes the same
    // field. DEF restores the default of a fresh FunctionSettings.
    double& nplc = meter.settingsOf(fn).nplc;
    if (call.query)
        return queryChoice(call.parameters, choices, nplc);
    nplc = pickSetting(call, choices, "PLC", FunctionSettings{}.nplc);
    return std::nullopt;
}

Reply aperture(MeterCore& meter, const Call& call)
{
    // The header's function is used directly. Only the four counter functions pass, and every
    // other function, DC ratio included, gets -113.
    switch (*call.function) {
    case Fn::Frequency:
    case Fn::Period:
    case Fn::CurrentFrequency:
    case Fn::CurrentPeriod:
        break;
    default:
        throw ScpiError{scpi_error::UndefinedHeader};
    }
    // Each function keeps its own gate time, as the meter does: setting
    // "PER:APER" leaves "FREQ:APER" as it was.
    double& gate = meter.settingsOf(*call.function).aperture;
    if (call.query)
        return queryChoice(call.parameters, kApertures, gate);
    gate = pickSetting(call, kApertures, "S", FunctionSettings{}.aperture);
    return std::nullopt;
}

Reply bandwidth(MeterCore& meter, const Call& call)
{
    // One filter is shared by all functions, since it lives in the meter-wide settings rather than
    // in settingsOf.
    double& filter = meter.settings().bandwidth;
    if (call.query)
        return queryChoice(call.parameters, kBandwidths, filter);
    filter = pickSetting(call, kBandwidths, "HZ", Settings{}.bandwidth);
    return std::nullopt;
}

Reply temperatureUnit(MeterCore& meter, const Call& call)
{
    TemperatureUnit& unit = meter.settings().unit;
    if (call.query) {
        expectParameterCount(call.parameters, 0, 0);
        // Celsius leaves the switch and is answered "C" below.
        switch (unit) {
        case TemperatureUnit::Fahrenheit: return std::string("F");
        case TemperatureUnit::Kelvin: return std::string("K");
        case TemperatureUnit::Celsius: break;
        }
        return std::string("C");
    }
    expectParameterCount(call.parameters, 1, 1);
    const std::string word = parseWord(call.parameters[0]);
    // The accepted spellings are C or CEL, F or FAR, and K. Anything else gives -224 and leaves
    // the unit unchanged.
    if (word == "C" || word == "CEL")
        unit = TemperatureUnit::Celsius;
    else if (word == "F" || word == "FAR")
        unit = TemperatureUnit::Fahrenheit;
    else if (word == "K")
        unit = TemperatureUnit::Kelvin;
    else
        throw ScpiError{scpi_error::IllegalParameterValue};
    return std::nullopt;
}

Reply rtdType(MeterCore& meter, const Call& call)
{
    std::string& type = meter.settings().rtdType;
    if (call.query) {
        expectParameterCount(call.parameters, 0, 0);
        return type;
    }
    expectParameterCount(call.parameters, 1, 1);
    const std::string word = parseWord(call.parameters[0]);
    // The word is stored only if it matches a known sensor type exactly, so the query returns that
    // same spelling.
    for (const char* known : rtdSensorTypes())
        if (word == known) {
            type = word;
            return std::nullopt;
        }
    throw ScpiError{scpi_error::IllegalParameterValue};
}

Reply thermocoupleType(MeterCore& meter, const Call& call)
{
    std::string& type = meter.settings().thermocoupleType;
    if (call.query) {
        expectParameterCount(call.parameters, 0, 0);
        return type;
    }
    expectParameterCount(call.parameters, 1, 1);
    const std::string word = parseWord(call.parameters[0]);
    // The type must be a single character listed for this model. A longer word is rejected even if
    // its first letter is valid.
    if (word.size() != 1 || thermocoupleTypes(meter.model()).find(word.front()) == std::string_view::npos)
        throw ScpiError{scpi_error::IllegalParameterValue};
    type = word;
    return std::nullopt;
}

// Selects which settings group a coefficient handler edits. Only the user RTD and SPRTD groups
// have a definition.
template <typename Group> Group& coefficientGroup(Settings& settings);
template <> UserRtdCoefficients& coefficientGroup(Settings& settings) { return settings.userRtd; }
template <> SprtdCoefficients& coefficientGroup(Settings& settings) { return settings.sprtd; }

// A sensor coefficient within [Min, Max]; exchanged as "%.15f" text so a
// value written that way reads back unchanged.
template <typename Group, double Group::*Member, double Min, double Max>
Reply coefficient(MeterCore& meter, const Call& call)
{
    // The pointer-to-member picks the field, and Min and Max are fixed per header in the table
    // below. MIN and MAX store the bounds, and DEF stores the value of a default-constructed
    // group. A number outside the bounds gives -222, while one inside is stored unrounded, so
    // formatFixed15 writes it back with 15 decimals.
    double& value = coefficientGroup<Group>(meter.settings()).*Member;
    if (call.query) {
        expectParameterCount(call.parameters, 0, 0);
        return formatFixed15(value);
    }
    expectParameterCount(call.parameters, 1, 1);
    const NumericValue request = parseNumeric(call.parameters[0], "");
    switch (request.keyword) {
    case NumericKeyword::Minimum: value = Min; return std::nullopt;
    case NumericKeyword::Maximum: value = Max; return std::nullopt;
    case NumericKeyword::Default: value = Group{}.*Member; return std::nullopt;
    case NumericKeyword::None: break;
    }
    if (request.value < Min || request.value > Max)
        throw ScpiError{scpi_error::DataOutOfRange};
    value = request.value;
    return std::nullopt;
}

using User = UserRtdCoefficients;
using Sprtd = SprtdCoefficients;

// Handlers under "<F>" headers dereference call.function, so each such header must supply a
// function. Two thermocouple type headers share one handler, so both read and write the same
// setting.
constexpr std::array kCommands{
    CommandSpec{"[SENSe]:<F>:RANGe:[UPPer]", range, access::Both, Meters},
    CommandSpec{"[SENSe]:<F>:RANGe:AUTO", autoRange, access::Both, Meters},
    CommandSpec{"[SENSe]:<F>:NPLCycles", integrationTime, access::Both, Meters},
    CommandSpec{"[SENSe]:<F>:APERture", aperture, access::Both, Meters},
    CommandSpec{"[SENSe]:DETector:BANDwidth", bandwidth, access::Both, Meters},
    CommandSpec{"[SENSe]:UNIT:[TEMPerature]", temperatureUnit, access::Both, Meters},
    CommandSpec{"[SENSe]:TEMPerature:[TRANsducer]:RTD:TYPE", rtdType, access::Both, Meters},
    CommandSpec{"[SENSe]:TCOuple:TYPE", thermocoupleType, access::Both, Meters},
    CommandSpec{"[SENSe]:TEMPerature:[TRANsducer]:TCOuple:TYPE", thermocoupleType, access::Both, Meters},
    CommandSpec{"[SENSe]:TEMPerature:RTD:ALPHa", coefficient<User, &User::alpha, 0.0, 0.01>, access::Both, Meters},
    CommandSpec{"[SENSe]:TEMPerature:RTD:BETA", coefficient<User, &User::beta, 0.0, 1.0>, access::Both, Meters},
    CommandSpec{"[SENSe]:TEMPerature:RTD:DELTa", coefficient<User, &User::delta, 0.0, 5.0>, access::Both, Meters},
    CommandSpec{"[SENSe]:TEMPerature:RTD:RZERo", coefficient<User, &User::rZero, 10.0, 1000.0>, access::Both, Meters},
    CommandSpec{"[SENSe]:TEMPerature:SPRTD:RZERo", coefficient<Sprtd, &Sprtd::rZero, 10.0, 1000.0>, access::Both, Meters},
    CommandSpec{"[SENSe]:TEMPerature:SPRTD:A4", coefficient<Sprtd, &Sprtd::a4, -1.0, 1.0>, access::Both, Meters},
    CommandSpec{"[SENSe]:TEMPerature:SPRTD:B4", coefficient<Sprtd, &Sprtd::b4, -1.0, 1.0>, access::Both, Meters},
    CommandSpec{"[SENSe]:TEMPerature:SPRTD:AX", coefficient<Sprtd, &Sprtd::ax, -1.0, 1.0>, access::Both, Meters},
    CommandSpec{"[SENSe]:TEMPerature:SPRTD:BX", coefficient<Sprtd, &Sprtd::bx, -1.0, 1.0>, access::Both, Meters},
    CommandSpec{"[SENSe]:TEMPerature:SPRTD:CX", coefficient<Sprtd, &Sprtd::cx, -1.0, 1.0>, access::Both, Meters},
};

} // namespace

// The table has static storage, so the span stays valid.
std::span<const CommandSpec> senseCommands()
{
    return kCommands;
}

} // namespace sim
