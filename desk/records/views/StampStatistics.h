#pragma once
// When a record's readings were taken, from their `read_stamp`: the first and
// the last, the span between them, the mean rate and the longest gap between
// two readings in logged order. Records made before stamps were kept have
// none of this.
#include "desk/records/store/RecordOutcome.h"
#include "platform/db/Connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desk {

struct StampSpan {
    std::int64_t readings = 0;       // readings that carry a stamp
    std::int64_t firstMs = 0;        // stamps of the first and the last of them
    std::int64_t lastMs = 0;
    // The stamps at the two ends of the longest gap (equal with fewer than two readings).
    std::int64_t gapFromMs = 0;
    std::int64_t gapToMs = 0;
    std::int64_t gapAfterReading = 0;  // the reading (from 1) after which the longest gap began
    // lastMs is never below firstMs; taken unsigned, their distance fits
    // even for stamps at the two ends of the range.
    std::uint64_t spanMs() const { return static_cast<std::uint64_t>(lastMs) - static_cast<std::uint64_t>(firstMs); }
    // Below zero when the stamps went back. Two stamps can lie further apart
    // than 64 bits reach, so the distance is taken unsigned in the direction
    // the stamps went.
    double longestGapMs() const {
        if (gapToMs >= gapFromMs)
            return static_cast<double>(static_cast<std::uint64_t>(gapToMs) - static_cast<std::uint64_t>(gapFromMs));
        return -static_cast<double>(static_cast<std::uint64_t>(gapFromMs) - static_cast<std::uint64_t>(gapToMs));
    }
};

// Nothing when the record keeps no stamps or none of its readings has one.
RecordRead<std::optional<StampSpan>> ReadStampSpan(db::Connection& record);

// "first", "last", "span", "rate" and "longest gap" lines as "rvctl stats"
// prints them: times as local ISO 8601 date-times with milliseconds,
// durations in seconds with milliseconds, the rate in readings a second.
std::vector<std::string> StampSpanLines(const StampSpan& span);

} // namespace desk
