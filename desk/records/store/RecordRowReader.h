#pragma once
// Reads the rows of a record file that come after a given row, alongside a
// writer: read-only, never taking the writer's lock, and seeing committed rows
// only. The start date and the rows come from one snapshot of the file, so a
// writer restarting the record in between cannot mix two starts.
//
// A row's position is its place in `read` (the rowid: rows are appended and
// never moved). Records made by newer writers carry `read_stamp` (INTEGER, ms
// since the Unix epoch, UTC) after the three old columns, and may name their
// meter in `read_date.r_meter`; older records lack both and read the same.
#include "desk/records/store/RecordOutcome.h"
#include "desk/records/store/RecordTime.h"
#include "platform/db/Connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desk {

struct RecordRow {
    std::int64_t position = 0;
    std::optional<double> value;
    std::optional<double> secondValue;  // as stored: NoSecondValue when the reading has none
    std::optional<TimeOfDay> time;
    std::optional<std::int64_t> stampMs;  // only when the record keeps read_stamp
};

struct RecordRows {
    std::optional<LocalDateTime> started;  // r_date; nothing when the date row is missing
    std::optional<std::string> meter;      // the meter's identity, when the record names it
    std::int64_t lastPosition = 0;         // the last committed row of the record (0 when none)
    std::vector<RecordRow> rows;
};

class RecordRowReader {
public:
    // Opens the record at `path` read-only. A file that is not a record is
    // refused; the error names the file.
    RecordOutcome Open(const std::string& path);
    void Close() { connection_.close(); }
    bool isOpen() const { return connection_.isOpen(); }
    bool hasStamp() const { return hasStamp_; }

    // The start, the meter, the last position and at most `limit` rows after
    // row `after`, in order.
    RecordRead<RecordRows> ReadAfter(std::int64_t after, std::int64_t limit);
    // The same from row `first` on, that row included: rows may sit at or
    // below zero (the engine lets a row be put anywhere), and this is the
    // only way to the one at the lowest position there is.
    RecordRead<RecordRows> ReadFrom(std::int64_t first, std::int64_t limit);
    // How many committed rows come after row `after`, or from row `first` on.
    RecordRead<std::int64_t> CountAfter(std::int64_t after);
    RecordRead<std::int64_t> CountFrom(std::int64_t first);

private:
    RecordRead<RecordRows> readRows(std::int64_t bound, bool boundIncluded, std::int64_t limit);
    RecordRead<std::int64_t> countRows(std::int64_t bound, bool boundIncluded);

    db::Connection connection_;
    std::string path_;
    bool hasStamp_ = false;
    bool hasMeter_ = false;
};

} // namespace desk
