/*
 * Keeps per-channel figures in eight slots numbered position * 2 + part. add passes the main
 * value, and any second value, to addValue. addValue drops NaN, counts overloads apart, tests the
 * limits, and keeps only the run's first failure for takeFailureNotice. Each add on a valid
 * position and each reset bumps changes_. SummaryLines formats every used channel.
 */
#include "desk/panel/LiveStatistics.h"

#include "desk/app/LanguageText.h"
#include "desk/panel/Reading.h"
#include "desk/records/views/StatisticsQuery.h"

#include <cmath>
#include <utility>

namespace desk::panel {

namespace {

// Compares the magnitude, so a large negative value is an overload too.
bool isOverload(double value) { return std::fabs(value) >= kOverloadThreshold; }

std::string valueText(double value) { return isOverload(value) ? "OVLD" : StatisticText(value); }

} // namespace

// reset alone leaves failureSeen_ set; only a new run can announce another failure.
void LiveStatistics::startRun() {
    reset();
    failureSeen_ = false;
    pendingFailure_.reset();
}

void LiveStatistics::reset() {
    channels_.fill(ChannelStatistics{});
    ++changes_;
}

void LiveStatistics::add(int position, double mainValue, double secondValue) {
    // A position outside 0 to 3 is ignored and does not bump changes_.
    if (!validPosition(position)) return;
    addValue(position, ReadingPart::Main, mainValue);
    // An exact comparison with the marker decides whether a second value exists.
    if (secondValue != kNoSecondValue) addValue(position, ReadingPart::Second, secondValue);
    ++changes_;
}

void LiveStatistics::addValue(int position, ReadingPart part, double value) {
    // A reply the number reader could not make sense of carries no reading.
    if (std::isnan(value)) return;
    ChannelStatistics& channel = channels_[slot(position, part)];
    const ReadingLimits& limits = limits_[slot(position, part)];
    // An overload is kept as the last value and is still tested against the limits below.
    channel.last = value;
    if (isOverload(value)) {
        ++channel.overloads;
    } else {
        channel.readings.Add(value);
    }
    channel.lastFailed = !limits.passes(value);
    if (!channel.lastFailed) return;
    ++channel.failures;
    // Failures are counted every time, but only the first one of the run is kept for a notice.
    if (failureSeen_) return;
    failureSeen_ = true;
    // A failure that does not exceed a set high limit can only be below a set low limit, so
    // dereferencing low is sound.
    const bool above = limits.high && value > *limits.high;
    pendingFailure_ = LimitFailure{position, part, value, above, above ? *limits.high : *limits.low};
}

std::optional<std::string> LiveStatistics::takeFailureNotice(
    const std::function<std::string(int position, ReadingPart part)>& channelName) {
    // exchange empties the slot, so the same failure is never announced twice.
    const std::optional<LimitFailure> failure = std::exchange(pendingFailure_, std::nullopt);
    if (!failure) return std::nullopt;
    const std::string text = failure->above
                                 ? GetText("1056", "Limit test failed: %1 read %2, above the high limit %3")
                                 : GetText("1057", "Limit test failed: %1 read %2, below the low limit %3");
    // An overloaded value is shown as "OVLD", while the limit is always shown as a number.
    return FillText(text, {channelName(failure->position, failure->part), valueText(failure->value),
                           StatisticText(failure->limit)});
}

std::string ChannelName(int position, ReadingPart part) {
    // Positions are 0-based here, so position 0 shows as "1".
    return std::to_string(position + 1) + (part == ReadingPart::Main ? " MAIN" : " 2ND");
}

std::string ChannelLabel(const std::string& meterLabel, int position, ReadingPart part) {
    // An empty meter label falls back to the position name.
    if (meterLabel.empty()) return ChannelName(position, part);
    return meterLabel + (part == ReadingPart::Main ? " MAIN" : " 2ND");
}

std::string StatisticValueText(std::optional<double> value) { return value ? StatisticText(*value) : std::string(); }

std::vector<std::string> SummaryLines(const LiveStatistics& statistics) {
    std::vector<std::string> lines;
    for (int position = 0; position < LiveStatistics::kPositions; ++position) {
        for (ReadingPart part : {ReadingPart::Main, ReadingPart::Second}) {
            const ChannelStatistics& channel = statistics.channel(position, part);
            // A channel that has only overloads still gets a line, with count 0 and no min, max or
            // mean.
            if (!channel.used()) continue;
            const ReadingStatistics& r = channel.readings;
            std::string line = ChannelName(position, part) + ": count " + std::to_string(r.count());
            if (r.count() > 0) {
                line += ", min " + StatisticValueText(r.minimum()) + ", max " + StatisticValueText(r.maximum()) +
                        ", mean " + StatisticValueText(r.mean());
            }
            // A standard deviation needs at least two readings.
            if (r.count() > 1) line += ", std dev " + StatisticValueText(r.standardDeviation());
            line += ", overloads " + std::to_string(channel.overloads);
            // Failures are listed only where a low or high limit is set.
            if (statistics.limits(position, part).any()) line += ", failures " + std::to_string(channel.failures);
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

} // namespace desk::panel
