/*
 * Answers the viewer's, chart's and export's questions about a record's `read` table with
 * parameter-bound queries that all follow rowid order. The list readers go through readAll, which
 * walks a cursor and turns each row into a StoredReading with ReadingAt. The cursor openers return
 * a live ResultSet instead, so callers can stream rows without holding them all. ReadingForMarker
 * pairs one row with the start date that ReadStartDate gives.
 */
#include "desk/records/store/RecordQueries.h"

#include "desk/records/store/RecordLabels.h"

namespace desk {

namespace {

// The field list is kept apart from the FROM clause because ReadingForMarker inserts a subquery
// column between them; its order matches ReadingAt's field indexes 0, 1 and 2.
constexpr char kReadingFields[] = "SELECT read_value, read_value_2ND, read_time";
const std::string kReadingColumns = std::string(kReadingFields) + " FROM read";

// Only the time of day of a stored date-time is kept; text that ParseStoredDateTime rejects gives
// nothing.
std::optional<TimeOfDay> timeOf(const db::Value& field) {
    if (auto t = ParseStoredDateTime(field.text())) return t->timeOfDay();
    return std::nullopt;
}

RecordRead<std::vector<StoredReading>> readAll(db::Connection& record, const std::string& sql,
                                               const std::vector<db::Value>& params) {
    RecordRead<std::vector<StoredReading>> read;
    db::ResultSet rs = record.query(sql, params);
    for (; rs.ok() && !rs.isEnd(); rs.moveNext()) read.value.push_back(ReadingAt(rs));
    // A failure partway through the walk drops the rows already read, so a caller gets either
    // every matching row or an error, never a partial list.
    if (!rs.ok()) {
        read.error = rs.error();
        read.value.clear();
    }
    return read;
}

} // namespace

StoredReading ReadingAt(const db::ResultSet& readings) {
    return {readings.field(0).toDouble(), readings.field(1).toDouble(), timeOf(readings.field(2))};
}

RecordRead<std::int64_t> CountReadings(db::Connection& record) {
    RecordRead<std::int64_t> read;
    db::ResultSet rs = record.query("SELECT count(read_value) AS sum_num FROM read");
    if (!rs.ok()) read.error = rs.error();
    else read.value = rs.field("sum_num").toInteger().value_or(0);
    return read;
}

RecordRead<RecordStatistics> ReadStatistics(db::Connection& record) {
    RecordRead<RecordStatistics> read;
    db::ResultSet rs = record.query(
        "SELECT avg(read_value) AS avg_num, count(read_value) AS sum_num, max(read_value) AS max_num, "
        "min(read_value) AS min_num FROM read");
    if (!rs.ok()) {
        read.error = rs.error();
        return read;
    }
    read.value.count = rs.field("sum_num").toInteger().value_or(0);
    // With no readings, max, min and avg are NULL, so these stay empty while the count is 0.
    read.value.maximum = rs.number("max_num");
    read.value.minimum = rs.number("min_num");
    read.value.average = rs.number("avg_num");
    return read;
}

RecordRead<std::vector<StoredReading>> ReadPage(db::Connection& record, std::int64_t pageIndex,
                                                std::int64_t pageSize) {
    // A negative page or a non-positive size returns an empty, successful read without querying.
    if (pageIndex < 0 || pageSize <= 0) return {};
    // The offset is pageIndex times pageSize: page 2 of 10000 skips 20000 rows.
    return readAll(record, kReadingColumns + " ORDER BY rowid LIMIT ?1 OFFSET ?2",
                   {db::Value(pageSize), db::Value(pageIndex * pageSize)});
}

RecordRead<std::vector<StoredReading>> FindReadingsBetween(db::Connection& record, double above, double below,
                                                           std::int64_t limit) {
    return readAll(record,
                   kReadingColumns +
                       " WHERE read_value > ?1 AND read_value < ?2 ORDER BY rowid LIMIT ?3",
                   {db::Value(above), db::Value(below), db::Value(limit)});
}

// A LIMIT of -1 lifts the limit in SQLite; a negative `first` is read as 0.
db::ResultSet OpenReadings(db::Connection& record, std::int64_t first) {
    return record.query(kReadingColumns + " ORDER BY rowid LIMIT -1 OFFSET ?1",
                        {db::Value(first < 0 ? 0 : first)});
}

db::ResultSet OpenReadingColumn(db::Connection& record, ReadingColumn column, std::int64_t first) {
    const char* sql = column == ReadingColumn::Value
                          ? "SELECT read_value FROM read ORDER BY rowid LIMIT -1 OFFSET ?1"
                          : "SELECT read_value_2ND FROM read ORDER BY rowid LIMIT -1 OFFSET ?1";
    return record.query(sql, {db::Value(first < 0 ? 0 : first)});
}

RecordRead<std::optional<MarkedReading>> ReadingForMarker(db::Connection& record, std::int64_t index) {
    RecordRead<std::optional<MarkedReading>> read;
    if (index < 0) index = 0;
    MarkedReading marked;
    marked.index = index;
    db::ResultSet rs =
        record.query(kReadingColumns + " ORDER BY rowid LIMIT 1 OFFSET ?1", {db::Value(index)});
    // An empty but successful result means `index` lies past the end. The second query takes the
    // highest rowid and computes the index as count minus 1: with 5 readings and index 9, the
    // reading at index 4 is returned, marked 4.
    if (rs.ok() && rs.isEmpty()) {
        // Past the end: the last reading, and its index.
        rs = record.query(std::string(kReadingFields) +
                          ", (SELECT count(*) FROM read) - 1 AS last_index FROM read ORDER BY rowid DESC LIMIT 1");
        marked.index = rs.field("last_index").toInteger().value_or(0);
    }
    if (!rs.ok()) {
        read.error = rs.error();
        return read;
    }
    // Still empty means the record has no readings: a successful read whose value is empty.
    if (rs.isEmpty()) return read;
    marked.reading = ReadingAt(rs);
    // The cursor is closed before the start date is queried on the same connection.
    rs.close();
    auto started = ReadStartDate(record);
    if (!started.ok()) {
        read.error = started.error;
        return read;
    }
    marked.started = started.value;
    read.value = marked;
    return read;
}

} // namespace desk
