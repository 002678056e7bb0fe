#pragma once
// Where the panel hands the readings of positions marked for saving. The
// panel opens each such position at START, appends every reading of the run
// and closes all at STOP; the record files themselves live behind this.
#include <cstdint>
#include <optional>

namespace desk::panel {

class ReadingLog {
public:
    virtual ~ReadingLog() = default;

    struct Opened {
        bool logging = false;   // false: the position is not logged during this run
        bool existed = false;   // the record already held readings (the run continues it)
    };
    // Opens record `recordNumber` (1-10) for position 0-3.
    virtual Opened StartLogging(int position, int recordNumber) = 0;
    // One reading: the primary value as parsed (0 stays 0, overload stays as
    // sent), and the second value or 9.9e21 when there was none. The log
    // stamps the time of day.
    virtual void LogReading(int position, double value, double secondValue) = 0;
    // Closes whatever StartLogging() opened.
    virtual void CloseRecordFiles() = 0;
    // How many readings logged for the position since StartLogging() its
    // file no longer holds; nothing when that cannot be told.
    virtual std::optional<std::int64_t> MissingReadings(int /*position*/) const { return std::nullopt; }
};

} // namespace desk::panel
