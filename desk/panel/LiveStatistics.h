#pragma once
// Running statistics and a limit test of the readings of one run, per meter
// position (1 to 4) and per part of the reading (the main value and the
// second display). Fed with each reading that arrived; a value that is an
// overload is counted apart and left out of the statistics, and the "no
// second value" marker is not a reading at all. START clears everything;
// "Reset statistics" clears the figures while the run goes on.
//
// A limit test passes a reading equal to a limit. An overload fails a limit
// on its side (a positive overload is above any high limit), since the meter
// measured something beyond its range.
#include "desk/records/views/ReadingStatistics.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace desk::panel {

enum class ReadingPart { Main = 0, Second = 1 };

// "1 MAIN", "3 2ND": how a channel is named where no meter's label is at hand
// (rvctl, a position without a meter).
std::string ChannelName(int position, ReadingPart part);

// "<meter's label> MAIN" or "<meter's label> 2ND"; ChannelName without a label.
std::string ChannelLabel(const std::string& meterLabel, int position, ReadingPart part);

// The channels as rows of a table: each position's main value, then its second.
inline int PositionOfRow(int row) { return row / 2; }
inline ReadingPart PartOfRow(int row) { return row % 2 == 0 ? ReadingPart::Main : ReadingPart::Second; }

struct ReadingLimits {
    std::optional<double> low;
    std::optional<double> high;

    bool any() const { return low || high; }
    // Inside or on a limit passes.
    bool passes(double value) const { return (!low || value >= *low) && (!high || value <= *high); }
    bool operator==(const ReadingLimits&) const = default;
};

struct ChannelStatistics {
    ReadingStatistics readings;   // counted readings only
    std::int64_t overloads = 0;
    std::int64_t failures = 0;    // readings and overloads outside the limits
    std::optional<double> last;   // the latest value that arrived, overload included
    bool lastFailed = false;

    // Something arrived for this channel since the last clear.
    bool used() const { return readings.count() > 0 || overloads > 0; }
};

class LiveStatistics {
public:
    static constexpr int kPositions = 4;

    // START: clears the figures and allows one new failure notice.
    void startRun();
    // "Reset statistics": clears the figures; the run and its notice state go on.
    void reset();

    // One reading that arrived at a position (0-based). secondValue is the
    // second display's value or the "no second value" marker.
    void add(int position, double mainValue, double secondValue);

    const ChannelStatistics& channel(int position, ReadingPart part) const { return channels_[slot(position, part)]; }
    const ReadingLimits& limits(int position, ReadingPart part) const { return limits_[slot(position, part)]; }
    void setLimits(int position, ReadingPart part, const ReadingLimits& limits) { limits_[slot(position, part)] = limits; }

    // The first limit failure of the run, once: the next call gives nothing
    // until the next START. `channelName` names the channel in the notice
    // (the window names it by its meter's label).
    std::optional<std::string> takeFailureNotice(
        const std::function<std::string(int position, ReadingPart part)>& channelName = ChannelName);

    // Grows with every change of the figures, so a view can tell cheaply
    // whether it has to redraw.
    std::uint64_t changes() const { return changes_; }

    static bool validPosition(int position) { return position >= 0 && position < kPositions; }

private:
    static std::size_t slot(int position, ReadingPart part) {
        return static_cast<std::size_t>(position * 2 + static_cast<int>(part));
    }
    void addValue(int position, ReadingPart part, double value);

    std::array<ChannelStatistics, kPositions * 2> channels_{};
    std::array<ReadingLimits, kPositions * 2> limits_{};
    // The first failure of the run, kept until it is announced.
    struct LimitFailure {
        int position = 0;
        ReadingPart part = ReadingPart::Main;
        double value = 0;
        bool above = false;
        double limit = 0;
    };
    std::optional<LimitFailure> pendingFailure_;
    bool failureSeen_ = false;
    std::uint64_t changes_ = 0;
};

// A statistic as it is shown: "%.7f" cut to 12 characters, as the record
// viewer shows its statistics; empty for nothing.
std::string StatisticValueText(std::optional<double> value);
// One line per used channel: name, count, minimum, maximum, mean, standard
// deviation, overloads and, where limits are set, failures.
std::vector<std::string> SummaryLines(const LiveStatistics& statistics);

} // namespace desk::panel
