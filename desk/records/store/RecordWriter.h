#pragma once
// Writing into one record file: what one logging position of the panel, the
// multiple-readings dialog and "rvctl log" hold from START to STOP. Each
// appended reading is one committed row, so whatever was reported as logged
// survives the program being killed.
#include "desk/records/store/ReadingStamps.h"
#include "desk/records/store/RecordLock.h"
#include "desk/records/store/RecordOutcome.h"
#include "desk/records/store/RecordTime.h"
#include "platform/db/Connection.h"
#include "platform/db/TableWriter.h"

#include <chrono>
#include <optional>
#include <string>

namespace desk {

struct RecordWriterOptions {
    int busyTimeoutMs = 1000;  // how long to wait when another program holds the file
    db::Durability durability = db::Durability::Normal;
    StampSources stamps = SystemStampSources();  // where `read_stamp` takes its time from
};

struct OpenRecordResult {
    std::string error;     // empty when the record is open for writing
    bool existed = false;  // the file was there before: new readings go after its earlier ones
    bool ok() const { return error.empty(); }
};

class RecordWriter {
public:
    RecordWriter() = default;
    ~RecordWriter() { Close(); }
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    bool isOpen() const { return inserter_.isOpen(); }
    int recordNumber() const { return recordNumber_; }
    const std::string& path() const { return path_; }
    // Whether the record keeps `read_stamp` (records made before it was kept do not).
    bool stamped() const { return stamped_; }
    // The stamp of a reading taken now, for a caller that takes the time
    // before asking the meter; later stamps never come before it.
    std::int64_t TakeStamp() { return stamps_.Next(); }

    // Closes the file; safe to call when nothing is open.
    void Close();

    // Whether the record file is still the one opened (not deleted, renamed or
    // replaced); the outcome's `moved` is set when it is not. Appends ask this
    // at most every kMovedCheckPeriod, so a run asks once more at its end
    // before it reports its readings stored.
    RecordOutcome CheckInPlace();
    static constexpr std::chrono::milliseconds kMovedCheckPeriod{100};

    friend OpenRecordResult OpenRecordForWriting(RecordWriter& writer, const std::string& folder, int recordNumber,
                                                 const Clock& now, const RecordWriterOptions& options);
    friend RecordOutcome AppendReading(RecordWriter& writer, double value, std::optional<double> secondValue,
                                       TimeOfDay time, std::optional<std::int64_t> stamp);

private:
    RecordLock lock_;
    db::Connection connection_;
    db::TableWriter inserter_;
    ReadingStamps stamps_;
    std::string path_;
    int recordNumber_ = 0;
    bool stamped_ = false;
    std::chrono::steady_clock::time_point movedCheckDue_{};
    TimeOfDay storedTime_;
    db::Value storedTimeText_;
};

// Opens record `recordNumber` in `folder` for appending, making the file and
// its tables when missing (earlier readings of an existing file stay), and
// sets its start date to now. The writer holds the record's lock until
// Close(): a record another writer holds is refused. A new file appears only
// complete; a file that is not a regular file, or a database that is not a
// record, is refused and left as it is. On failure nothing stays open, only a
// file this call made is removed, and the error names the record and gives
// the engine's or the system's text.
OpenRecordResult OpenRecordForWriting(RecordWriter& writer, const std::string& folder, int recordNumber,
                                      const Clock& now = SystemNow, const RecordWriterOptions& options = {});

// Appends one reading and commits it before returning. A reading without a
// second value stores NoSecondValue; the time of day is stored on the zero
// date. A record that keeps `read_stamp` gets `stamp`, or the writer's stamp
// of now when none is given; an older record gets the row without it, and
// its table is never changed. A record file deleted or moved while it is
// written is a failure (the outcome's `moved` is set): its rows no longer
// reach the record.
RecordOutcome AppendReading(RecordWriter& writer, double value, std::optional<double> secondValue, TimeOfDay time,
                            std::optional<std::int64_t> stamp = std::nullopt);

} // namespace desk
