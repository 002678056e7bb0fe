// How the simulated inputs become readings: a little deterministic noise,
// overload beyond the over-range margin of the range in use, temperatures in
// the selected unit.
#include "sim/model/MeterCore.h"
#include "sim/model/ScpiText.h"

#include <cmath>

namespace sim {

namespace {

double toUnit(double celsius, TemperatureUnit unit)
{
    switch (unit) {
    case TemperatureUnit::Fahrenheit: return celsius * 9.0 / 5.0 + 32.0;
    case TemperatureUnit::Kelvin: return celsius + 273.15;
    case TemperatureUnit::Celsius: break;
    }
    return celsius;
}

double overloadedOr(double value, double magnitude, double range)
{
    // Overload keeps the sign of the signal, as the meters report it.
    if (!std::isfinite(value) || !std::isfinite(magnitude) || magnitude > range * OverRangeFactor
        || std::fabs(value) >= OverloadReading)
        return std::copysign(OverloadReading, value);
    return value;
}

} // namespace

double MeterCore::measure(Fn fn)
{
    // Exactly one draw per reading, so the noise sequence depends only on the
    // seed and the number of readings taken.
    const double noise = rng_.symmetric();
    const double value = input(fn);
    if (!std::isfinite(value))
        return std::copysign(OverloadReading, value);
    const FunctionInfo& info = functionInfo(fn);

    if (info.rangeKind == RangeKind::None) {
        const double celsius = value + noise * 0.01;
        if (!std::isfinite(celsius))
            return std::copysign(OverloadReading, celsius);
        const double reading = toUnit(celsius, settings_.unit);
        return std::fabs(reading) >= OverloadReading ? std::copysign(OverloadReading, reading) : reading;
    }

    const double range = rangeValue(fn);
    if (const auto source = amplitudeSource(fn)) {
        // Frequency, period and ratio read their own input; the range limits
        // the amplitude of the signal they are measured on.
        const double reading = value * (1.0 + noise * 1e-6);
        return overloadedOr(reading, std::fabs(input(*source)), range);
    }
    const double reading = value + noise * (std::fabs(value) * 2e-6 + range * 2e-7);
    return overloadedOr(reading, std::fabs(value), range);
}

std::string MeterCore::takeReadings()
{
    const long long count = static_cast<long long>(settings_.sampleCount) * settings_.triggerCount;
    if (count > MaxReadingsPerRequest)
        throw ScpiError{scpi_error::TooMuchData};
    const bool dual = config_.model == Model::RV7310 && settings_.secondFunction.has_value();
    const Fn second = settings_.secondFunction.value_or(Fn::DcVolts);
    std::string reply;
    for (long long i = 0; i < count; ++i) {
        if (i > 0)
            reply += ',';
        reply += formatScpiNumber(measure(settings_.function));
        if (dual) {
            reply += ',';
            reply += formatScpiNumber(measure(second));
        }
    }
    return reply;
}

} // namespace sim
