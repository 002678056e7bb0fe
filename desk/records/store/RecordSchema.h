#pragma once
// The two tables of a record file, as the sqlite3 shell shows them:
//   read(read_value REAL, read_value_2ND REAL, read_time DATETIME, read_stamp INTEGER)
//   read_date(r_date DATETIME)
// Rows of `read` are kept in the order they were appended (rowid order).
// `read_stamp` (milliseconds since the Unix epoch, UTC) comes after the three
// columns every reader knows, so statements naming them and "select *" by
// field name work alike on records made before it existed, which lack it.
#include "desk/records/store/RecordOutcome.h"
#include "platform/db/Connection.h"

#include <string>

namespace desk {

inline constexpr char kCreateReadTable[] =
    "CREATE TABLE IF NOT EXISTS read(read_value REAL, read_value_2ND REAL, read_time DATETIME, read_stamp INTEGER)";
inline constexpr char kStampColumn[] = "read_stamp";
inline constexpr char kCreateReadDateTable[] = "CREATE TABLE IF NOT EXISTS read_date(r_date DATETIME)";

// Whether `read` and `read_date` are both there and both tables, and no
// trigger would run on writing. Asked of the schema alone, before any query
// touches them: a file that makes either a view (which could run without
// end), leaves one out or carries triggers is not a record.
RecordOutcome CheckRecordTables(db::Connection& connection);

// Whether the record's `read` table has the `read_stamp` column (records made
// before it was kept have not); nothing, with the engine's text, on a failure.
RecordRead<bool> HasStampColumn(db::Connection& connection);

// Opens an existing record file to read it; never creates one and never
// changes what it holds. Works in folders the user may not write to. Only a
// regular file whose two tables are tables is opened. The error names the
// file and carries the engine's or the system's text.
RecordOutcome OpenRecordForReading(db::Connection& connection, const std::string& path);

} // namespace desk
