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
    // The difference of two stamps can leave the 64-bit range, where the
    // engine would turn it into an inexact real; the gap 2a + b is therefore
    // ordered by a = floor((cur - prev) / 2) and b = its remainder (0 or 1),
    // which both fit and order it exactly. The stamps themselves are read
    // and the gap is taken from them here.
    db::ResultSet gap = record.query(
        "SELECT n - 1, prev, cur FROM (SELECT row_number() OVER (ORDER BY rowid) AS n, "
        "lag(read_stamp) OVER (ORDER BY rowid) AS prev, read_stamp AS cur FROM read WHERE read_value IS NOT NULL) "
        "WHERE typeof(prev) = 'integer' AND typeof(cur) = 'integer' "
        "ORDER BY (cur >> 1) - (prev >> 1) - ((cur & 1) < (prev & 1)) DESC, (cur & 1) <> (prev & 1) DESC, n "
        "LIMIT 1");
    if (!gap.ok()) {
        read.error = gap.error();
        return read;
    }
    if (!gap.isEmpty()) {
        span.gapAfterReading = gap.field(0).toInteger().value_or(0);
        span.gapFromMs = gap.field(1).toInteger().value_or(0);
        span.gapToMs = gap.field(2).toInteger().value_or(0);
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
        lines.push_back("longest gap " + seconds(span.longestGapMs()) + " after reading " +
                        std::to_string(span.gapAfterReading));
    return lines;
}

} // namespace desk
