/*
 * Reads a record's rows alongside its writer, keyed by rowid. Open checks the file kind, opens it
 * read-only, falls back to an immutable open when no -wal file lies beside it, checks the tables,
 * and records whether the optional read_stamp and r_meter columns exist. The public reads and
 * counts are thin wrappers over readRows and countRows that differ only in a strict or an
 * inclusive bound. readRows runs inside one transaction held by Snapshot, so the start date, the
 * last position and the rows all come from one state of the file.
 */
#include "desk/records/store/RecordRowReader.h"

#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordSchema.h"
#include "platform/db/ResultSet.h"

namespace desk {

namespace {

bool hasColumn(db::Connection& connection, const char* table, const char* column, std::string& error) {
    db::ResultSet columns =
        connection.query("SELECT 1 FROM pragma_table_info(?1) WHERE lower(name) = lower(?2)",
                         {db::Value(std::string(table)), db::Value(std::string(column))});
    if (!columns.ok()) error = columns.error();
    return columns.ok() && !columns.isEmpty();
}

std::optional<TimeOfDay> timeOf(const db::Value& field) {
    if (auto t = ParseStoredDateTime(field.text())) return t->timeOfDay();
    return std::nullopt;
}

// Ends the read snapshot whichever way the reading went.
struct Snapshot {
    db::Connection& connection;
    bool open = false;
    explicit Snapshot(db::Connection& c) : connection(c) { open = connection.execute("BEGIN"); }
    ~Snapshot() {
        if (open) connection.execute("COMMIT");
    }
};

} // namespace

RecordOutcome RecordRowReader::Open(const std::string& path) {
    // Any earlier connection is closed first. path_ is set even when opening fails, so later
    // messages still name the file.
    connection_.close();
    path_ = path;
    if (const RecordFileKind found = InspectRecordFile(path); found.kind != RecordFileKind::Regular)
        return {path + (found.kind == RecordFileKind::Missing ? " does not exist" : " is " + found.what + ", not a record file")};
    db::OpenOptions options;
    options.mode = db::OpenMode::ReadOnly;
    // A busy file is retried for up to 2000 ms before the open fails.
    options.busyTimeoutMs = 2000;
    bool opened = connection_.open(path, options);
    // A copy nobody writes (no journal beside it) in a folder this user may
    // not write to is read as it lies.
    if (!opened && !RecordExists(path + "-wal")) {
        options.immutable = true;
        opened = connection_.open(path, options);
    }
    if (!opened) return {path + ": " + connection_.error()};
    if (RecordOutcome tables = CheckRecordTables(connection_); !tables.ok()) {
        connection_.close();
        return {path + ": " + tables.error};
    }
    std::string error;
    hasStamp_ = hasColumn(connection_, "read", "read_stamp", error);
    // The second probe runs only when the first succeeded, so `error` holds the first failure.
    hasMeter_ = error.empty() && hasColumn(connection_, "read_date", "r_meter", error);
    if (!error.empty()) {
        // A failed probe closes the connection, so isOpen is false after any error Open returns.
        connection_.close();
        return {path + ": " + error};
    }
    return {};
}

RecordRead<RecordRows> RecordRowReader::ReadAfter(std::int64_t after, std::int64_t limit) {
    return readRows(after, false, limit);
}

RecordRead<RecordRows> RecordRowReader::ReadFrom(std::int64_t first, std::int64_t limit) {
    return readRows(first, true, limit);
}

RecordRead<std::int64_t> RecordRowReader::CountAfter(std::int64_t after) { return countRows(after, false); }

RecordRead<std::int64_t> RecordRowReader::CountFrom(std::int64_t first) { return countRows(first, true); }

RecordRead<std::int64_t> RecordRowReader::countRows(std::int64_t bound, bool boundIncluded) {
    RecordRead<std::int64_t> count;
    if (!connection_.isOpen()) {
        count.error = "the record is not open";
        return count;
    }
    // Only the operator is written into the SQL text; the bound is a parameter. CountAfter(5)
    // counts rowid > 5, and CountFrom(5) counts rowid >= 5.
    db::ResultSet rows = connection_.query(std::string("SELECT count(*) FROM read WHERE rowid ") +
                                               (boundIncluded ? ">=" : ">") + " ?1",
                                           {db::Value(bound)});
    if (!rows.ok()) count.error = path_ + ": " + rows.error();
    else count.value = rows.field(0).toInteger().value_or(0);
    return count;
}

RecordRead<RecordRows> RecordRowReader::readRows(std::int64_t bound, bool boundIncluded, std::int64_t limit) {
    RecordRead<RecordRows> read;
    if (!connection_.isOpen()) {
        read.error = "the record is not open";
        return read;
    }
    Snapshot snapshot(connection_);
    if (!snapshot.open) {
        read.error = path_ + ": " + connection_.error();
        return read;
    }
    {
        // The start comes from the first read_date row in rowid order. The r_meter field is asked
        // for only when the column exists.
        db::ResultSet date = connection_.query(hasMeter_ ? "SELECT r_date, r_meter FROM read_date ORDER BY rowid LIMIT 1"
                                                         : "SELECT r_date FROM read_date ORDER BY rowid LIMIT 1");
        if (!date.ok()) {
            read.error = path_ + ": " + date.error();
            return read;
        }
        if (!date.isEmpty()) {
            read.value.started = ParseStoredDateTime(date.field(0).text());
            // A NULL or empty meter leaves `meter` empty.
            if (hasMeter_ && date.field(1).isText() && !date.field(1).text().empty())
                read.value.meter = date.field(1).text();
        }
    }
    {
        db::ResultSet last = connection_.query("SELECT max(rowid) FROM read");
        if (!last.ok()) {
            read.error = path_ + ": " + last.error();
            return read;
        }
        // max(rowid) is NULL for an empty table, which gives 0 here.
        read.value.lastPosition = last.field(0).toInteger().value_or(0);
    }
    // read_stamp is field 4 only when it is selected, and the loop below reads it only then.
    const std::string columns = hasStamp_ ? "rowid, read_value, read_value_2ND, read_time, read_stamp"
                                          : "rowid, read_value, read_value_2ND, read_time";
    // `limit` is bound as given; SQLite reads a negative limit as no limit.
    db::ResultSet rows = connection_.query("SELECT " + columns + " FROM read WHERE rowid " +
                                               (boundIncluded ? ">=" : ">") + " ?1 ORDER BY rowid LIMIT ?2",
                                           {db::Value(bound), db::Value(limit)});
    for (; rows.ok() && !rows.isEnd(); rows.moveNext()) {
        RecordRow row;
        row.position = rows.field(0).toInteger().value_or(0);
        row.value = rows.field(1).toDouble();
        row.secondValue = rows.field(2).toDouble();
        row.time = timeOf(rows.field(3));
        if (hasStamp_) row.stampMs = rows.field(4).toInteger();
        read.value.rows.push_back(row);
    }
    // Only the rows are dropped on failure; the start, the meter and the last position already
    // read stay in the value.
    if (!rows.ok()) {
        read.error = path_ + ": " + rows.error();
        read.value.rows.clear();
    }
    return read;
}

} // namespace desk
