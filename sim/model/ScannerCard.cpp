/*
 * Models a scanner card: per-channel functions and signals, a scan plan, and a scan driven by the
 * clock. start() snapshots the active channels and resets progress. update() is called with the
 * meter's time and works out from the elapsed time how many readings are due. It takes them in
 * round-robin order through measureChannel and publishes the joined list into the meter's
 * lastReadings. abort() runs a last update before stopping, so readings already due are kept. A
 * four-wire channel in the lower half claims the matching upper-half channel as its sense pair.
 */
#include "sim/model/ScannerCard.h"

#include "sim/model/MeterCore.h"
#include "sim/model/ScpiError.h"
#include "sim/model/ScpiText.h"

#include <cmath>

namespace sim {

namespace {

bool cardMeasures(Fn fn)
{
    switch (fn) {
    case Fn::DcVolts:
    case Fn::AcVolts:
    case Fn::Frequency:
    case Fn::Res2W:
    case Fn::Res4W:
        return true;
    default:
        return false;
    }
}

} // namespace

ScannerCard::ScannerCard(int channels)
    : functions_(channels == 10 || channels == 20 ? static_cast<std::size_t>(channels) : 0),
      inputs_(functions_.size()) {}

std::string ScannerCard::stateReply() const
{
    switch (channels()) {
    case 10: return "1";
    case 20: return "2";
    default: return "0";
    }
}

void ScannerCard::checkChannel(int channel) const
{
    if (channel < 1 || channel > channels())
        throw ScpiError{scpi_error::DataOutOfRange};
}

void ScannerCard::setFunction(int channel, std::optional<Fn> fn)
{
    checkChannel(channel);
    const int half = channels() / 2;
    if (fn && !cardMeasures(*fn))
        throw ScpiError{scpi_error::IllegalParameterValue};
    // Example on a 20-channel card (half is 10): four-wire is allowed only on channels 1 to 10,
    // and setting channel 3 to four-wire clears channel 13.
    if (fn == Fn::Res4W && channel > half)
        throw ScpiError{scpi_error::IllegalParameterValue};
    // A channel in the upper half is the sense pair of a four-wire channel below it.
    if (channel > half && function(channel - half) == Fn::Res4W)
        throw ScpiError{scpi_error::SettingsConflict};
    if (fn == Fn::Res4W)
        functions_[static_cast<std::size_t>(channel - 1 + half)].reset();
    functions_[static_cast<std::size_t>(channel - 1)] = fn;
}

std::optional<Fn> ScannerCard::function(int channel) const
{
    if (channel < 1 || channel > channels())
        return std::nullopt;
    return functions_[static_cast<std::size_t>(channel - 1)];
}

void ScannerCard::setCount(int count)
{
    if (count < 0 || count > ScannerMaxCount)
        throw ScpiError{scpi_error::DataOutOfRange};
    count_ = count;
}

void ScannerCard::setTimer(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > ScannerMaxTimer)
        throw ScpiError{scpi_error::DataOutOfRange};
    timer_ = seconds;
}

void ScannerCard::setInput(int channel, double value)
{
    if (channel >= 1 && channel <= channels())
        inputs_[static_cast<std::size_t>(channel - 1)] = value;
}

std::vector<ScannerCard::Slot> ScannerCard::activeChannels() const
{
    std::vector<Slot> plan;
    const int half = channels() / 2;
    for (int channel = 1; channel <= channels(); ++channel) {
        if (channel > half && function(channel - half) == Fn::Res4W)
            continue;
        if (const auto fn = function(channel))
            plan.push_back({*fn, channel});
    }
    return plan;
}

std::chrono::nanoseconds ScannerCard::readingTime() const
{
    return ScannerSwitchTime + std::chrono::nanoseconds(static_cast<long long>(std::llround(timer_ * 1e9)));
}

void ScannerCard::start(TimePoint now, bool step)
{
    now_ = now;
    plan_ = activeChannels();
    // With a count of zero nothing is measured, so an empty plan is accepted and the scan never
    // runs.
    if (count_ > 0 && plan_.empty())
        throw ScpiError{scpi_error::SettingsConflict};
    values_.clear();
    closed_ = 0;
    step_ = step;
    started_ = now;
    running_ = count_ > 0;
}

void ScannerCard::abort(TimePoint now, MeterCore& meter)
{
    update(now, meter);
    running_ = false;
}

double ScannerCard::measureChannel(const Slot& slot, MeterCore& meter)
{
    // The channel's signal goes through the meter's own measuring path, so
    // ranges, noise and overload behave as on the front input.
    const Fn inputFn = slot.fn;
    const double own = meter.input(inputFn);
    const auto& channelInput = inputs_[static_cast<std::size_t>(slot.channel - 1)];
    // A channel without its own signal reads the front input raised by 1 % per channel above 1: a
    // front input of 2.0 on channel 3 gives 2.04.
    const double value = channelInput ? *channelInput : own * (1.0 + 0.01 * (slot.channel - 1));
    meter.setInput(inputFn, value);
    const double reading = meter.measure(inputFn);
    // Restoring the front input keeps the channel's signal out of later front-panel readings.
    meter.setInput(inputFn, own);
    return reading;
}

void ScannerCard::update(TimePoint now, MeterCore& meter)
{
    // Follows the meter's clock as it is, so a clock put in later (a test's)
    // takes over at once.
    now_ = now;
    if (!running_)
        return;
    const auto each = readingTime();
    // Clamped at zero, so a clock that reads earlier than the start gives no readings instead of a
    // negative count.
    const auto elapsed = std::max(now_ - started_, TimePoint::duration::zero());
    if (step_) {
        // Channel i closes at i x each + switch time.
        const auto closedNow = elapsed < ScannerSwitchTime ? 0 : (elapsed - ScannerSwitchTime) / each + 1;
        closed_ = static_cast<int>(std::min<long long>(closedNow, count_));
    }
    // A reading is due at every full multiple of each: an elapsed time of 2.5 x each gives two
    // readings, capped at count_.
    const auto measuredNow = std::min<long long>(elapsed / each, count_);
    bool added = false;
    while (static_cast<long long>(values_.size()) < measuredNow) {
        // The plan is reused round-robin: with three slots and a count of 7, the slots measured
        // are 0, 1, 2, 0, 1, 2, 0. plan_ is non-empty whenever running_ is set, because start()
        // throws otherwise.
        const Slot& slot = plan_[values_.size() % plan_.size()];
        values_.push_back(formatScpiNumber(measureChannel(slot, meter)));
        added = true;
    }
    if (added)
        meter.lastReadings = readings();
    if (static_cast<int>(values_.size()) >= count_)
        running_ = false;
}

int ScannerCard::progress() const
{
    // In step mode a channel counts once it has closed, before its reading is due, so progress can
    // run ahead of the readings.
    return step_ ? std::max(closed_, static_cast<int>(values_.size())) : static_cast<int>(values_.size());
}

std::string ScannerCard::readings() const
{
    std::string out;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (i > 0)
            out += ',';
        out += values_[i];
    }
    return out;
}

} // namespace sim
