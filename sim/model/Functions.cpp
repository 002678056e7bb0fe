/*
 * Holds the per-function table and the per-model range lists, and answers lookups on them.
 * functionInfo and functionPaths both index by the Fn value, and the header paths are parsed once,
 * on first use. findFunction walks the table in order and returns the first function whose path
 * matches and whose model bits overlap the given mask.
 */
#include "sim/model/Functions.h"

#include "sim/model/HeaderPattern.h"

#include <array>
#include <limits>

namespace sim {

namespace {

// functionInfo indexes this array by indexOf(fn), so entries must stay in Fn enumerator order.
// Order also drives findFunction: 'VOLT:DC:RAT' fails the DcVolts path, which has no third
// keyword, and so falls through to DcRatio.
constexpr std::array<FunctionInfo, FunctionCount> kFunctions{{
    {Fn::DcVolts, "VOLTage:[DC]", "VOLT", BothMeters, true, RangeKind::Selectable, "V"},
    {Fn::DcCurrent, "CURRent:[DC]", "CURR", BothMeters, true, RangeKind::Selectable, "A"},
    {Fn::AcVolts, "VOLTage:AC", "VOLT:AC", BothMeters, true, RangeKind::Selectable, "V"},
    {Fn::AcCurrent, "CURRent:AC", "CURR:AC", BothMeters, true, RangeKind::Selectable, "A"},
    {Fn::Res2W, "RESistance", "RES", BothMeters, true, RangeKind::Selectable, "OHM"},
    {Fn::Res4W, "FRESistance", "FRES", BothMeters, true, RangeKind::Selectable, "OHM"},
    {Fn::Frequency, "FREQuency:[VOLTage]", "FREQ", BothMeters, true, RangeKind::Selectable, "V"},
    {Fn::Period, "PERiod:[VOLTage]", "PER", BothMeters, true, RangeKind::Selectable, "V"},
    {Fn::CurrentFrequency, "FREQuency:CURRent", "FREQ:CURR", Rv7310Only, true, RangeKind::Selectable, "A"},
    {Fn::CurrentPeriod, "PERiod:CURRent", "PER:CURR", Rv7310Only, true, RangeKind::Selectable, "A"},
    {Fn::Continuity, "CONTinuity", "CONT", BothMeters, false, RangeKind::Fixed, "OHM"},
    {Fn::Diode, "DIODe", "DIOD", BothMeters, false, RangeKind::Fixed, "V"},
    {Fn::Rtd, "TEMPerature", "TEMP", BothMeters, true, RangeKind::None, ""},
    {Fn::Thermocouple, "TCOuple", "TCO", BothMeters, true, RangeKind::None, ""},
    {Fn::DcRatio, "VOLTage:[DC]:RATio", "VOLT:RAT", BothMeters, false, RangeKind::Selectable, "V"},
    {Fn::Capacitance, "CAPacitance", "CAP", Rv7310Only, true, RangeKind::Selectable, "F"},
}};

// Frequency, period and DC ratio share these, because their range limits the amplitude of the
// signal they are taken on.
constexpr double kVoltRanges[] = {0.1, 1, 10, 100, 1000};  // the AC 1000 V range is the panel's "750 V"
constexpr double kDcCurrent7320[] = {0.01, 0.1, 1, 3};
constexpr double kDcCurrent7310[] = {0.01, 0.1, 1, 3, 10};
constexpr double kAcCurrent7320[] = {1, 3};
constexpr double kAcCurrent7310[] = {1, 3, 10};
constexpr double kResistance[] = {100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
constexpr double kCapacitance[] = {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2};
constexpr double kContinuity[] = {1000};
constexpr double kDiode[] = {1};

const std::array<HeaderPath, FunctionCount>& functionPaths()
{
    // Filled by indexOf(info.fn), so this array does not depend on the table order.
    static const std::array<HeaderPath, FunctionCount> paths = [] {
        std::array<HeaderPath, FunctionCount> built;
        for (const FunctionInfo& info : kFunctions)
            built[indexOf(info.fn)] = parseHeaderPattern(info.headerPattern);
        return built;
    }();
    return paths;
}

} // namespace

// Model::Foreign, and any value outside the enumerators, falls through to bit 4, the bit
// AllInstruments adds to BothMeters.
unsigned modelBit(Model model)
{
    switch (model) {
    case Model::RV7310: return Rv7310Only;
    case Model::RV7320: return Rv7320Only;
    case Model::Foreign: break;
    }
    return 4u;
}

std::span<const FunctionInfo> allFunctions()
{
    return kFunctions;
}

const FunctionInfo& functionInfo(Fn fn)
{
    return kFunctions[indexOf(fn)];
}

// With 'FREQ:CURR' the Frequency path fails, because its optional second keyword is VOLTage.
// CurrentFrequency then matches only if models includes Rv7310Only; otherwise the result is
// nullopt. Empty nodes match nothing, as every path here starts with a required keyword.
std::optional<Fn> findFunction(std::span<const std::string> nodes, unsigned models)
{
    for (const FunctionInfo& info : kFunctions)
        if ((info.models & models) != 0 && matchesHeader(functionPaths()[indexOf(info.fn)], nodes))
            return info.fn;
    return std::nullopt;
}

std::span<const double> rangesOf(Fn fn, Model model)
{
    // Model::RV7310 gets the lists with the extra 10 A range; every other model, Foreign included,
    // gets the shorter ones.
    const bool big = model == Model::RV7310;
    switch (fn) {
    case Fn::DcVolts:
    case Fn::AcVolts:
    case Fn::Frequency:
    case Fn::Period:
    case Fn::DcRatio:
        return kVoltRanges;
    case Fn::DcCurrent:
        return big ? std::span<const double>(kDcCurrent7310) : std::span<const double>(kDcCurrent7320);
    case Fn::AcCurrent:
    case Fn::CurrentFrequency:
    case Fn::CurrentPeriod:
        return big ? std::span<const double>(kAcCurrent7310) : std::span<const double>(kAcCurrent7320);
    case Fn::Res2W:
    case Fn::Res4W:
        return kResistance;
    case Fn::Capacitance:
        return kCapacitance;
    case Fn::Continuity:
        return kContinuity;
    case Fn::Diode:
        return kDiode;
    case Fn::Rtd:
    case Fn::Thermocouple:
        break;
    }
    // Rtd and Thermocouple reach here and get an empty span.
    return {};
}

std::span<const char* const> rtdSensorTypes()
{
    static constexpr const char* kTypes[] = {"PT100", "D100", "F100", "PT385", "PT3916", "NTCT", "SPRTD", "USER"};
    return kTypes;
}

std::string_view thermocoupleTypes(Model model)
{
    // Each letter is one thermocouple type; only Model::RV7310 accepts B.
    return model == Model::RV7310 ? "BEJKNRST" : "EJKNRST";
}

// The defaults agree in pairs: Frequency 1000 against Period 0.001, and CurrentFrequency 60
// against CurrentPeriod 1/60.
double defaultInput(Fn fn)
{
    switch (fn) {
    case Fn::DcVolts: return 1.234567;
    case Fn::DcCurrent: return 0.012;
    case Fn::AcVolts: return 0.707107;
    case Fn::AcCurrent: return 0.25;
    case Fn::Res2W: return 1000.0;
    case Fn::Res4W: return 1000.0;
    case Fn::Frequency: return 1000.0;
    case Fn::Period: return 0.001;
    case Fn::CurrentFrequency: return 60.0;
    case Fn::CurrentPeriod: return 1.0 / 60.0;
    case Fn::Continuity: return std::numeric_limits<double>::infinity();  // open leads
    case Fn::Diode: return 0.65;
    case Fn::Rtd: return 25.0;
    case Fn::Thermocouple: return 25.0;
    case Fn::DcRatio: return 0.5;
    case Fn::Capacitance: return 1e-6;
    }
    return 0.0;
}

// With the default inputs, a Frequency reading of 1000 is checked against its range using the
// AcVolts input of 0.707107, not its own value.
std::optional<Fn> amplitudeSource(Fn fn)
{
    switch (fn) {
    case Fn::Frequency:
    case Fn::Period:
        return Fn::AcVolts;
    case Fn::CurrentFrequency:
    case Fn::CurrentPeriod:
        return Fn::AcCurrent;
    case Fn::DcRatio:
        return Fn::DcVolts;  // the signal on the voltage input against the reference
    default:
        return std::nullopt;
    }
}

} // namespace sim
