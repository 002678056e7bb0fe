#include "desk/records/views/RowPositions.h"

#include "platform/db/ResultSet.h"

namespace desk {

RecordRead<RecordCounts> CountReadingsAndRows(db::Connection& record) {
    RecordRead<RecordCounts> read;
    db::ResultSet rs = record.query("SELECT count(read_value), count(*) FROM read");
    if (!rs.ok()) read.error = rs.error();
    else read.value = {rs.field(0).toInteger().value_or(0), rs.field(1).toInteger().value_or(0)};
    return read;
}

RecordOutcome RowPositions::Learn(db::Connection& record, std::optional<std::int64_t> rowCount) {
    *this = RowPositions();
    if (!rowCount) {
        db::ResultSet counted = record.query("SELECT count(*) FROM read");
        if (!counted.ok()) return {counted.error()};
        rowCount = counted.field(0).toInteger().value_or(0);
    }
    rowCount_ = *rowCount;
    if (rowCount_ == 0) return {};
    // Each alone, so the engine answers them from the ends of the table
    // instead of walking it.
    db::ResultSet first = record.query("SELECT min(rowid) FROM read");
    if (!first.ok()) return {first.error()};
    firstRowId_ = first.field(0).toInteger().value_or(1);
    db::ResultSet lastRow = record.query("SELECT max(rowid) FROM read");
    if (!lastRow.ok()) return {lastRow.error()};
    const std::int64_t last = lastRow.field(0).toInteger().value_or(firstRowId_);
    // Rowids may lie anywhere in the 64-bit range (a planted INT64_MIN): the
    // distance between the ends is taken without overflowing.
    std::int64_t distance = 0;
    contiguous_ = !__builtin_sub_overflow(last, firstRowId_, &distance) && distance == rowCount_ - 1;
    if (contiguous_) return {};
    return extendIndex(record);
}

// Walks the rowids after the last mark and notes every kStride-th one.
RecordOutcome RowPositions::extendIndex(db::Connection& record) {
    // From the last mark on, itself included ("rowid >= ", not "> rowid - 1",
    // which overflows at the smallest rowid).
    const std::int64_t from = marks_.empty() ? firstRowId_ : marks_.back();
    std::int64_t position = marks_.empty() ? 0 : (static_cast<std::int64_t>(marks_.size()) - 1) * kStride;
    db::Statement walk = record.prepare("SELECT rowid FROM read WHERE rowid >= ?1 ORDER BY rowid");
    if (!walk.ok() || !walk.bind(1, db::Value(from))) return {walk.error()};
    db::StepResult step;
    while ((step = walk.step()) == db::StepResult::Row) {
        if (position % kStride == 0 && position / kStride >= static_cast<std::int64_t>(marks_.size()))
            marks_.push_back(static_cast<std::int64_t>(walk.columnNumber(0).value_or(0)));
        ++position;
    }
    if (step == db::StepResult::Error) return {walk.error()};
    indexedRows_ = position;
    return {};
}

RecordRead<std::optional<std::int64_t>> RowPositions::RowIdAt(db::Connection& record, std::int64_t position) {
    RecordRead<std::optional<std::int64_t>> read;
    if (position < 0) return read;
    if (contiguous_) {
        // Readings appended since Learn continue the same run of rowids.
        std::int64_t rowId = 0;
        if (__builtin_add_overflow(firstRowId_, position, &rowId)) return read;
        if (position < rowCount_) {
            read.value = rowId;
            return read;
        }
        db::ResultSet rs = record.query("SELECT rowid FROM read WHERE rowid = ?1", {db::Value(rowId)});
        if (!rs.ok()) read.error = rs.error();
        else if (!rs.isEmpty()) read.value = rowId;
        return read;
    }
    if (position >= indexedRows_) {
        if (RecordOutcome extended = extendIndex(record); !extended.ok()) {
            read.error = extended.error;
            return read;
        }
        if (position >= indexedRows_) return read;
    }
    const std::int64_t mark = marks_[static_cast<std::size_t>(position / kStride)];
    db::ResultSet rs = record.query("SELECT rowid FROM read WHERE rowid >= ?1 ORDER BY rowid LIMIT 1 OFFSET ?2",
                                    {db::Value(mark), db::Value(position % kStride)});
    if (!rs.ok()) read.error = rs.error();
    else if (!rs.isEmpty()) read.value = rs.field(0).toInteger();
    return read;
}

} // namespace desk
