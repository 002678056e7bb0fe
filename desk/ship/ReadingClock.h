#pragma once
// When a reading was taken, as one instant. Records that keep read_stamp give
// it exactly. Older records keep only the time of day, local to the bench, and
// the date and time their record started: the readings then follow on from the
// start, and a time of day that falls back by more than half a day has passed
// midnight. The bench's own time zone turns the local time into an instant.
#include "desk/records/store/RecordTime.h"

#include <cstdint>
#include <optional>

namespace desk::ship {

std::int64_t LocalToEpochMs(const LocalDateTime& local);
// Nothing when the system's calendar cannot give that instant a local date.
std::optional<LocalDateTime> EpochMsToLocal(std::int64_t ms);

class ReadingClock {
public:
    // `previous`: the local date and time of the reading before the next
    // one (the record's start for its first reading).
    explicit ReadingClock(const LocalDateTime& previous) : previous_(previous) {}

    // The instant of the next reading, in ms since the epoch.
    std::int64_t Next(std::optional<TimeOfDay> time, std::optional<std::int64_t> stampMs);
    // The local date and time of the last reading given to Next().
    const LocalDateTime& previous() const { return previous_; }

private:
    LocalDateTime previous_;
};

} // namespace desk::ship
