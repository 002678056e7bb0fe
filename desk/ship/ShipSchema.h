#pragma once
// The two tables a lab's server keeps the benches' readings in:
//
//   rv_records  (bench, record, started, meter, first_position)
//               one row per start of a record on a bench
//   rv_readings (bench, record, started, position, meter, taken_at,
//                read_time, read_stamp, value, second_value)
//               one row per reading, unique on (bench, record, started,
//               position), with an index on (bench, meter, taken_at) for
//               time-range queries
//
// They are made when missing. A table of the same name but another shape is
// never changed: shipping stops with a message naming it.
#include "platform/pg/PgConnection.h"

#include <string>

namespace desk::ship {

inline constexpr char kReadingsTable[] = "rv_readings";
inline constexpr char kRecordsTable[] = "rv_records";

struct SchemaCheck {
    std::string error;        // empty when the tables are ready
    bool wrongShape = false;  // a table of the same name has another shape
    bool ok() const { return error.empty(); }
};

// Makes the tables and the index when missing, or checks that those there
// have the expected columns and unique key. Two shippers doing this at once
// wait for each other.
SchemaCheck EnsureShipSchema(pg::Connection& server);

} // namespace desk::ship
