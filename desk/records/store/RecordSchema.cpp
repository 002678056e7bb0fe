#include "desk/records/store/RecordSchema.h"

#include "desk/records/store/RecordFolder.h"
#include "platform/db/ResultSet.h"

#include <fstream>
#include <utility>

namespace desk {

RecordOutcome CheckRecordTables(db::Connection& connection) {
    db::ResultSet schema = connection.query(
        "SELECT lower(name), type FROM sqlite_schema WHERE lower(name) IN ('read', 'read_date')");
    std::string readType, dateType;
    for (; schema.ok() && !schema.isEnd(); schema.moveNext())
        (schema.field(0).text() == "read" ? readType : dateType) = schema.field(1).text();
    if (!schema.ok()) return {"cannot read its schema: " + schema.error()};
    for (const auto& [name, type] : {std::pair{"read", readType}, std::pair{"read_date", dateType}}) {
        if (type.empty()) return {std::string("not a record file: it has no table ") + name};
        if (type != "table") return {std::string("not a record file: ") + name + " is a " + type + ", not a table"};
    }
    // A trigger would run someone else's statements (without end, if it
    // likes) inside every append; records are made without any.
    db::ResultSet triggers = connection.query("SELECT name FROM sqlite_schema WHERE type = 'trigger' LIMIT 1");
    if (!triggers.ok()) return {"cannot read its schema: " + triggers.error()};
    if (!triggers.isEmpty()) return {"not a record file: it has a trigger (" + triggers.field(0).text() + ")"};
    return {};
}

RecordRead<bool> HasStampColumn(db::Connection& connection) {
    RecordRead<bool> read;
    db::ResultSet column =
        connection.query("SELECT 1 FROM pragma_table_info('read') WHERE lower(name) = ?1", {db::Value(kStampColumn)});
    if (!column.ok()) read.error = column.error();
    else read.value = !column.isEmpty();
    return read;
}

namespace {

// The tables are checked on every connection that opened.
RecordOutcome checked(db::Connection& connection, const std::string& path) {
    RecordOutcome tables = CheckRecordTables(connection);
    if (tables.ok()) return {};
    connection.close();
    return {path + ": " + tables.error};
}

} // namespace

namespace {

// Whether the file's header says it keeps its journal in a WAL file. Only
// such a file never carries a writer's unfinished changes in itself: they
// stay in the journal until committed.
bool headerSaysWal(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char header[20] = {};
    if (!file.read(header, sizeof header)) return false;
    return header[18] == 2 && header[19] == 2;
}

} // namespace

RecordOutcome OpenRecordForReading(db::Connection& connection, const std::string& path) {
    connection.close();
    if (const RecordFileKind found = InspectRecordFile(path); found.kind == RecordFileKind::Other)
        return {path + " is " + found.what + ", not a record file"};
    // Read-write without creating: the last connection to close folds a
    // writer's journal back into the file, so listings leave no journal files.
    // Readers only read through their own connection, so the engine needs no
    // lock of its own per call, and reads go through a memory map.
    db::OpenOptions options;
    options.mode = db::OpenMode::ReadWrite;
    options.walJournal = false;
    options.oneThread = true;
    options.mapBytes = std::int64_t{1} << 30;
    if (connection.open(path, options)) return checked(connection, path);
    const std::string error = connection.error();
    if (!RecordExists(path)) return {error};

    // A file or folder this user may not write to.
    options.mode = db::OpenMode::ReadOnly;
    if (connection.open(path, options)) return checked(connection, path);
    // A WAL record without its journal files where none may be made (a
    // read-only copy) is read as it lies, taking no locks. Never any other
    // file: a rollback-journal record that could not be opened is most likely
    // held by a writer whose unfinished changes already lie in the file.
    if (headerSaysWal(path) && !RecordExists(path + "-wal") && !RecordExists(path + "-journal")) {
        options.immutable = true;
        if (connection.open(path, options)) return checked(connection, path);
    }
    return {error};
}

} // namespace desk
