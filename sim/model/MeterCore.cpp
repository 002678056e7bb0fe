/*
 * Holds one meter's settings, inputs and error queue, and answers the range and integration-time
 * questions that commands ask. The constructor gives every function its default input before
 * reset() sets the power-on settings; reset() never touches the inputs. Every range lookup goes
 * through settingsOf(), so a function that shares another function's settings reads and writes
 * that function's range state.
 */
#include "sim/model/MeterCore.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double kNplc7310[] = {0.001, 0.006, 0.02, 0.06, 0.2, 0.6, 1, 2, 10, 100};
constexpr double kNplc7320[] = {0.02, 0.1, 1, 10};
constexpr double kNplc7320Kova[] = {0.02, 0.2, 1, 10, 100};

} // namespace

MeterCore::MeterCore(MeterConfig config)
    : config_(std::move(config)), rng_(config_.seed)
{
    for (const FunctionInfo& info : allFunctions())
        inputs_[indexOf(info.fn)] = defaultInput(info.fn);
    reset();
}

bool MeterCore::isKovaVariant() const
{
    // rfind at position 0 tests whether the maker string starts with the prefix.
    return config_.model == Model::RV7320 && config_.maker.rfind("KOVA", 0) == 0;
}

std::string MeterCore::identity() const
{
    return config_.maker + ',' + modelName(config_.model) + ',' + config_.serial + ',' + config_.firmware;
}

void MeterCore::reset()
{
    settings_ = Settings{};
    for (const FunctionInfo& info : allFunctions()) {
        const auto list = ranges(info.fn);
        // At power-on, each function's manual range is its largest range. Functions with no ranges
        // get 0.
        settings_.functions[indexOf(info.fn)].rangeIndex = list.empty() ? 0 : list.size() - 1;
    }
    lastReadings.reset();
}

FunctionSettings& MeterCore::settingsOf(Fn fn)
{
    if (fn == Fn::DcRatio && config_.model != Model::RV7310)
        fn = Fn::DcVolts;
    return settings_.functions[indexOf(fn)];
}

std::span<const double> MeterCore::ranges(Fn fn) const
{
    return rangesOf(fn, config_.model);
}

std::size_t MeterCore::autoRangeIndex(Fn fn) const
{
    const auto list = ranges(fn);
    if (list.empty())
        return 0;
    // When amplitudeSource names another function, that function's input decides. Example: with
    // ranges {1, 10, 100}, an input of -5 picks index 1, and an input of 500 falls through to the
    // top index.
    const double magnitude = std::fabs(input(amplitudeSource(fn).value_or(fn)));
    for (std::size_t i = 0; i < list.size(); ++i)
        if (magnitude <= list[i])
            return i;
    return list.size() - 1;
}

double MeterCore::rangeValue(Fn fn)
{
    const auto list = ranges(fn);
    if (list.empty())
        return 0.0;
    const FunctionSettings& own = settingsOf(fn);
    // Fixed-range functions ignore rangeIndex and always follow the input. A manual index past the
    // end of the list is clamped to the top range.
    if (own.autoRange || functionInfo(fn).rangeKind == RangeKind::Fixed)
        return list[autoRangeIndex(fn)];
    return list[std::min(own.rangeIndex, list.size() - 1)];
}

void MeterCore::setManualRange(Fn fn, std::size_t index)
{
    FunctionSettings& own = settingsOf(fn);
    own.autoRange = false;
    own.rangeIndex = index;
}

void MeterCore::setAutoRange(Fn fn, bool on)
{
    FunctionSettings& own = settingsOf(fn);
    // Leaving auto range keeps the range auto range had picked.
    if (own.autoRange && !on)
        own.rangeIndex = autoRangeIndex(fn);
    own.autoRange = on;
}

std::span<const double> MeterCore::nplcChoices() const
{
    if (config_.model == Model::RV7310)
        return kNplc7310;
    return isKovaVariant() ? std::span<const double>(kNplc7320Kova) : std::span<const double>(kNplc7320);
}

} // namespace sim
