#pragma once
// A counted burst of readings from one meter into one record: ask "read?",
// append the reading, commit, and so on until the count is reached, a stop
// is asked for, or the meter stops answering. Shared by the multiple-readings
// dialog and "rvctl log"; the meter and the stop request come from the caller.
#include "desk/records/store/RecordTime.h"
#include "desk/records/store/RecordWriter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace desk {

// Sent once before a burst so that each "read?" returns one reading.
inline constexpr char kSampleCountOne[] = "sample:count 1\n";
inline constexpr char kReadQuery[] = "read?\n";

class ReadingSource {
public:
    virtual ~ReadingSource() = default;
    // Sends the query and returns the cleaned reply; nothing, with the reason,
    // when no reply arrived.
    virtual std::optional<std::string> Ask(const std::string& query, std::string& reason) = 0;
};

struct BurstHooks {
    // Asked before each reading; true ends the run with the rows taken so far.
    std::function<bool()> stopRequested;
    // Asked when a reply is in; true ends the run without storing it (a stop
    // asked for while the reading was waited for).
    std::function<bool()> stopArrived;
    // Told the number of committed readings after each commit.
    std::function<void(std::int64_t)> committed;
    Clock now = SystemNow;
};

struct BurstReport {
    enum class End {
        Done,         // every reading was taken
        Stopped,      // a stop was asked for
        NoReply,      // the meter did not answer; no row for that reading
        NoReading,    // the reply held no number; no row for it
        StoreFailed,  // the record refused a row, or its file was deleted or moved
    };
    End end = End::Done;
    std::int64_t committed = 0;
    std::string error;  // for NoReply and StoreFailed
    std::string reply;  // for NoReading: what the meter sent
    bool moved = false;  // StoreFailed because the record file was deleted or moved
};

// Takes up to `count` readings into the open `writer`.
BurstReport TakeReadings(ReadingSource& meter, RecordWriter& writer, std::int64_t count, const BurstHooks& hooks);

} // namespace desk
