/*
 * Checks or makes the two shipping tables inside one transaction that holds an advisory lock, so a
 * second shipper waits until the first commits or rolls back. For each table, checkShape compares
 * the columns and unique keys found on the server with the expected shape; a missing table is
 * created and a fitting one is left alone. The readings index is made last, and any failure rolls
 * the transaction back.
 */
#include "desk/ship/ShipSchema.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace desk::ship {

namespace {

struct Column {
    const char* name;
    const char* type;  // as information_schema names it
};

struct TableShape {
    const char* name;
    std::vector<Column> columns;
    const char* key;  // the unique key's columns, sorted by name, comma-separated
    const char* create;
};

// Built once on first call; the tables are listed in the order they are checked and created.
const std::vector<TableShape>& shapes() {
    static const std::vector<TableShape> tables = {
        {kRecordsTable,
         {{"bench", "text"},
          {"record", "integer"},
          {"started", "timestamp without time zone"},
          {"meter", "text"},
          {"first_position", "bigint"}},
         "bench,record,started",
         "CREATE TABLE IF NOT EXISTS rv_records ("
         "bench text NOT NULL, record integer NOT NULL, started timestamp NOT NULL, meter text, "
         "first_position bigint NOT NULL DEFAULT 1, PRIMARY KEY (bench, record, started))"},
        {kReadingsTable,
         {{"bench", "text"},
          {"record", "integer"},
          {"started", "timestamp without time zone"},
          {"position", "bigint"},
          {"meter", "text"},
          {"taken_at", "timestamp with time zone"},
          {"read_time", "time without time zone"},
          {"read_stamp", "timestamp with time zone"},
          {"value", "double precision"},
          {"second_value", "double precision"}},
         "bench,position,record,started",
         "CREATE TABLE IF NOT EXISTS rv_readings ("
         "bench text NOT NULL, record integer NOT NULL, started timestamp NOT NULL, position bigint NOT NULL, "
         "meter text, taken_at timestamptz NOT NULL, read_time time, read_stamp timestamptz, "
         "value double precision, second_value double precision, "
         "PRIMARY KEY (bench, record, started, position))"},
    };
    return tables;
}

constexpr char kTimeIndex[] =
    "CREATE INDEX IF NOT EXISTS rv_readings_bench_meter_time ON rv_readings (bench, meter, taken_at)";

// What is wrong with an existing table of that name; empty when it fits.
// `exists` tells whether there is one at all.
std::string checkShape(pg::Connection& server, const TableShape& shape, bool& exists, bool& readable) {
    // Stays false if the column query fails, so a failure to read is not reported as a wrong
    // shape.
    readable = false;
    pg::Result columns = server.execute(
        "SELECT column_name, data_type FROM information_schema.columns "
        "WHERE table_schema = current_schema() AND table_name = $1 ORDER BY ordinal_position",
        {std::string(shape.name)});
    if (!columns.ok()) return "cannot read the server's tables: " + columns.error();
    // No column rows means there is no table of that name in the current schema.
    exists = columns.rows() > 0;
    readable = true;
    if (!exists) return {};
    std::vector<std::pair<std::string, std::string>> found, wanted;
    std::string listed;
    // The listing keeps the server's column order for the message, while `found` is sorted below.
    for (int r = 0; r < columns.rows(); ++r) {
        found.emplace_back(columns.text(r, 0), columns.text(r, 1));
        listed += (r ? ", " : "") + columns.text(r, 0) + " " + columns.text(r, 1);
    }
    for (const Column& c : shape.columns) wanted.emplace_back(c.name, c.type);
    // Sorting makes the order of the columns irrelevant; an extra, missing or retyped column still
    // makes the lists differ.
    std::sort(found.begin(), found.end());
    std::sort(wanted.begin(), wanted.end());
    const std::string another = std::string("the database already has a table ") + shape.name +
                                " of another shape (" + listed + "); it is left as it is: ship into another "
                                "database, or rename or drop that table";
    if (found != wanted) return another;
    // For each unique index, its column names sorted and joined by commas: rv_readings' primary
    // key (bench, record, started, position) gives "bench,position,record,started", the form of
    // shape.key.
    pg::Result keys = server.execute(
        "SELECT array_to_string(array(SELECT a.attname::text FROM unnest(i.indkey) AS k(n) "
        "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.n ORDER BY 1), ',') "
        "FROM pg_index i WHERE i.indrelid = to_regclass($1) AND i.indisunique",
        {std::string(shape.name)});
    if (!keys.ok()) {
        readable = false;
        return "cannot read the server's tables: " + keys.error();
    }
    // One unique index with exactly these columns is enough, whatever other unique indexes there
    // are.
    for (int r = 0; r < keys.rows(); ++r)
        if (keys.text(r, 0) == shape.key) return {};
    return std::string("the database's table ") + shape.name + " has the expected columns but no unique key on (" +
           shape.key + "), so rows could be doubled; it is left as it is";
}

} // namespace

SchemaCheck EnsureShipSchema(pg::Connection& server) {
    pg::Result begun = server.execute("BEGIN");
    if (!begun.ok()) return {"cannot start a transaction: " + begun.error()};
    // Every failure after BEGIN goes through here, so the transaction and its lock end with a
    // ROLLBACK.
    auto fail = [&server](std::string message, bool wrongShape = false) {
        server.execute("ROLLBACK");
        return SchemaCheck{std::move(message), wrongShape};
    };
    // Shippers of several benches may start at once against a new database.
    pg::Result locked = server.execute("SELECT pg_advisory_xact_lock(hashtext('rv_ship_schema'))");
    if (!locked.ok()) return fail("cannot lock the schema: " + locked.error());
    for (const TableShape& shape : shapes()) {
        bool exists = false;
        bool readable = true;
        // wrongShape follows `readable`: a column or key mismatch marks the table as the wrong
        // shape, but a failed query does not.
        if (std::string wrong = checkShape(server, shape, exists, readable); !wrong.empty())
            return fail(wrong, readable);
        // An existing table that fits is kept as it is, rows included.
        if (exists) continue;
        pg::Result made = server.execute(shape.create);
        if (!made.ok()) return fail(std::string("cannot create table ") + shape.name + ": " + made.error());
    }
    // Runs after both tables are in place, since the index is on rv_readings.
    pg::Result index = server.execute(kTimeIndex);
    if (!index.ok()) return fail("cannot create the time index of rv_readings: " + index.error());
    pg::Result committed = server.execute("COMMIT");
    if (!committed.ok()) return {"cannot commit the schema: " + committed.error()};
    return {};
}

} // namespace desk::ship
