#pragma once
// Finding the reading at a position (its place in logged order, from 0)
// without stepping over the readings before it. Readings are rows of `read`
// in rowid order; a record written by our writers has no gaps in its rowids,
// so a position is the first rowid plus the position. A file whose rowids
// have gaps (rows deleted by another tool) is indexed once: the rowid of
// every 10,000th reading, from which the rest is a short step.
#include "desk/records/store/RecordOutcome.h"
#include "platform/db/Connection.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace desk {

struct RecordCounts {
    std::int64_t readings = 0;  // readings with a main value
    std::int64_t rows = 0;      // every row of `read`
};
// Both counts in one pass over the record.
RecordRead<RecordCounts> CountReadingsAndRows(db::Connection& record);

class RowPositions {
public:
    static constexpr std::int64_t kStride = 10000;

    // Learns how positions map to rowids in the open record. Without
    // `rowCount` (the rows of `read`, NULL values included) the rows are
    // counted, which walks the whole table; callers that scan it anyway
    // count them on the way (QueryStatistics, CountReadingsAndRows).
    RecordOutcome Learn(db::Connection& record, std::optional<std::int64_t> rowCount = std::nullopt);

    // The rowid of the reading at `position`; nothing when there is no such
    // reading (readings appended since Learn are found too).
    RecordRead<std::optional<std::int64_t>> RowIdAt(db::Connection& record, std::int64_t position);

    // The number of rows when Learn ran.
    std::int64_t rowCount() const { return rowCount_; }
    bool contiguous() const { return contiguous_; }

private:
    RecordOutcome extendIndex(db::Connection& record);

    std::int64_t firstRowId_ = 1;
    std::int64_t rowCount_ = 0;
    bool contiguous_ = true;
    // For a record with gaps: the rowid at positions 0, kStride, 2 kStride ...
    std::vector<std::int64_t> marks_;
    std::int64_t indexedRows_ = 0;  // rows the marks cover
};

} // namespace desk
