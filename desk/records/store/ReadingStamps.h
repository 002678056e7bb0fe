#pragma once
// The precise time stamp of each reading: milliseconds since the Unix epoch,
// UTC, kept in the `read_stamp` column of the records this program makes.
//
// A stamp is the wall time read once when writing starts plus the time a
// steady clock has counted since, so a wall clock set back (by hand or by a
// time server) during a run never makes a later reading look older; and each
// stamp is at least one millisecond after the one before, so readings taken
// faster than the clock ticks still keep distinct stamps in their order.
#include "desk/records/store/RecordTime.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace desk {

struct StampSources {
    // Milliseconds of a clock that never goes back; its zero means nothing.
    std::function<std::int64_t()> steadyMs;
    // Milliseconds since the Unix epoch, UTC, as the system clock has them.
    std::function<std::int64_t()> wallMs;
};

// The machine's own clocks.
StampSources SystemStampSources();

class ReadingStamps {
public:
    explicit ReadingStamps(StampSources sources = SystemStampSources());

    // Reads the wall clock and the steady clock's start; later stamps count from here.
    void Start();
    // The stamp of a reading taken now; strictly after every earlier one.
    std::int64_t Next();

private:
    StampSources sources_;
    std::int64_t wallAtStart_ = 0;
    std::int64_t steadyAtStart_ = 0;
    std::int64_t last_ = 0;
    bool started_ = false;
};

// A stamp as the local date and time of this machine, with its milliseconds.
struct LocalStamp {
    LocalDateTime at;
    int millisecond = 0;
};
// Nothing for a stamp whose local date falls outside the years 0000 to 9999
// (the dates an ISO 8601 date-time and a workbook's date cell hold) or that
// the system's calendar cannot convert; the caller says what to show then.
std::optional<LocalStamp> ToLocalStamp(std::int64_t stampMs);
// ISO 8601 local date-time with milliseconds: "2024-05-17T14:03:09.250".
// A stamp ToLocalStamp() cannot convert is shown as its stored number of
// milliseconds ("9223372036854775807"), never as a made-up date.
std::string FormatIsoLocal(std::int64_t stampMs);

} // namespace desk
