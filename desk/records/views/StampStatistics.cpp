#include "desk/records/views/StampStatistics.h"

#include "desk/records/store/ReadingStamps.h"
#include "desk/records/store/RecordSchema.h"
#include "platform/db/ResultSet.h"

#include <cstdio>

namespace desk {

RecordRead<std::optional<StampSpan>> ReadStampSpan(db::Connection& record) {
    RecordRead<std::optional<StampSpan>> read;
    const RecordRead<bool> stamped = HasStampColumn(record);
    if (!stamped.ok() || !stamped.value) {
        read.error = stamped.error;
        return read;
    }
    // One read transaction, so both questions see the same readings while a writer appends.
    if (!record.execute("BEGIN")) {
        read.error = record.error();
        return read;
    }
    struct EndRead {
        db::Connection& c;
        ~EndRead() { c.execute("COMMIT"); }
    } endRead{record};
    db::ResultSet ends = record.query(
        "SELECT count(read_stamp), min(read_stamp), max(read_stamp) FROM read WHERE read_value IS NOT NULL");
    if (!ends.ok()) {
        read.error = ends.error();
        return read;
    }
    StampSpan span;
    span.readings = ends.field(0).toInteger().value_or(0);
    if (span.readings == 0) return read;
    span.firstMs = ends.field(1).toInteger().value_or(0);
    span.lastMs = ends.field(2).toInteger().value_or(0);
    ends.close();
    // The readings are numbered as the viewer numbers them: rows with a main value, in logged order.
    db::ResultSet gap = record.query(
        "SELECT n - 1, gap FROM (SELECT row_number() OVER (ORDER BY rowid) AS n, "
        "read_stamp - lag(read_stamp) OVER (ORDER BY rowid) AS gap FROM read WHERE read_value IS NOT NULL) "
        "WHERE gap IS NOT NULL ORDER BY gap DESC, n LIMIT 1");
    if (!gap.ok()) {
        read.error = gap.error();
        return read;
    }
    if (!gap.isEmpty()) {
        span.gapAfterReading = gap.field(0).toInteger().value_or(0);
        span.longestGapMs = gap.field(1).toInteger().value_or(0);
    }
    read.value = span;
    return read;
}

namespace {

std::string seconds(double ms) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f s", ms / 1000.0);
    return text;
}

} // namespace

std::vector<std::string> StampSpanLines(const StampSpan& span) {
    std::vector<std::string> lines{"first " + FormatIsoLocal(span.firstMs), "last " + FormatIsoLocal(span.lastMs),
                                   "span " + seconds(static_cast<double>(span.spanMs()))};
    if (span.readings > 1 && span.spanMs() > 0) {
        char rate[64];
        std::snprintf(rate, sizeof rate, "rate %.3f readings/s",
                      static_cast<double>(span.readings - 1) * 1000.0 / static_cast<double>(span.spanMs()));
        lines.emplace_back(rate);
    }
    if (span.readings > 1)
        lines.push_back("longest gap " + seconds(static_cast<double>(span.longestGapMs)) + " after reading " +
                        std::to_string(span.gapAfterReading));
    return lines;
}

} // namespace desk
