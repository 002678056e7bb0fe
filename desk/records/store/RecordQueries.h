#pragma once
// The questions the record viewer, the record chart and the text export ask
// of an open record file. Numbers are bound as parameters, never printed into
// the SQL text. Rows come in the order they were appended.
#include "desk/records/store/RecordOutcome.h"
#include "desk/records/store/RecordTime.h"
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace desk {

constexpr std::int64_t kReadingsPerPage = 10000;

// One row of `read` as stored. The markers (OverloadValue, NoSecondValue)
// come back as the numbers they are; a NULL field comes back as nothing.
struct StoredReading {
    std::optional<double> value;
    std::optional<double> secondValue;
    std::optional<TimeOfDay> time;
};

// The reading the cursor stands on; a cursor from OpenReadings is expected.
StoredReading ReadingAt(const db::ResultSet& readings);

// The number of readings with a main value.
RecordRead<std::int64_t> CountReadings(db::Connection& record);

struct RecordStatistics {
    std::int64_t count = 0;
    // Nothing when the record has no readings.
    std::optional<double> maximum;
    std::optional<double> minimum;
    std::optional<double> average;
};
RecordRead<RecordStatistics> ReadStatistics(db::Connection& record);

// Page `pageIndex` (from 0) of `pageSize` readings; the last page may be
// shorter and a page past the end is empty. Only that page is read.
RecordRead<std::vector<StoredReading>> ReadPage(db::Connection& record, std::int64_t pageIndex,
                                                std::int64_t pageSize = kReadingsPerPage);

// Readings whose main value lies strictly between `above` and `below`, at
// most `limit` of them, in logged order.
RecordRead<std::vector<StoredReading>> FindReadingsBetween(db::Connection& record, double above, double below,
                                                           std::int64_t limit);

// A cursor over every reading from index `first` (from 0) on, for walks that
// must not hold the whole record in memory (text export).
db::ResultSet OpenReadings(db::Connection& record, std::int64_t first = 0);

enum class ReadingColumn { Value, SecondValue };
// A cursor over one column from index `first` on, for drawing; the field is
// named read_value or read_value_2ND.
db::ResultSet OpenReadingColumn(db::Connection& record, ReadingColumn column, std::int64_t first = 0);

struct MarkedReading {
    std::int64_t index = 0;     // which reading this is (from 0)
    StoredReading reading;
    std::optional<LocalDateTime> started;
};
// The reading at `index`, or the last one when `index` is past the end, with
// the record's start date; nothing when the record has no readings.
RecordRead<std::optional<MarkedReading>> ReadingForMarker(db::Connection& record, std::int64_t index);

} // namespace desk
