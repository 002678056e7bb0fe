#include "desk/records/RecordWriter.h"

#include "desk/records/RecordFolder.h"
#include "desk/records/RecordNames.h"
#include "desk/records/RecordSchema.h"
#include "platform/db/ResultSet.h"

#include <unistd.h>

namespace desk {

void RecordWriter::Close() {
    inserter_.close();
    connection_.close();
    path_.clear();
    recordNumber_ = 0;
}

namespace {

// Makes sure both tables exist, puts `started` into the single date row (a new
// row, or the first one edited) and prepares the appending statement. The
// statement is prepared before the commit, so a file whose "read" table is
// not ours is refused without being changed.
bool writeSchemaAndDate(db::Connection& connection, db::TableWriter& inserter, const LocalDateTime& started,
                        std::string& error) {
    if (!connection.execute(kCreateReadTable) || !connection.execute(kCreateReadDateTable)) {
        error = connection.error();
        return false;
    }
    db::TableWriter date;
    if (!date.open(connection, "read_date", {"r_date"})) {
        error = date.error();
        return false;
    }
    db::ResultSet first = connection.query("SELECT rowid FROM read_date ORDER BY rowid LIMIT 1");
    if (!first.ok()) {
        error = first.error();
        return false;
    }
    if (first.isEmpty()) date.addNew();
    else date.edit(first.field(0).toInteger().value_or(0));
    first.close();
    if (!date.set(0, db::Value(FormatStoredDateTime(started))) || !date.update()) {
        error = date.error();
        return false;
    }
    if (!inserter.open(connection, "read", {"read_value", "read_value_2ND", "read_time"})) {
        error = inserter.error();
        return false;
    }
    return true;
}

// All of it in one transaction, so a file is never left half made.
bool prepareRecord(db::Connection& connection, db::TableWriter& inserter, const LocalDateTime& started,
                   std::string& error) {
    if (!connection.beginImmediate()) {
        error = connection.error();
        return false;
    }
    if (writeSchemaAndDate(connection, inserter, started, error) && connection.commit()) return true;
    if (error.empty()) error = connection.error();
    connection.rollback();
    return false;
}

} // namespace

OpenRecordResult OpenRecordForWriting(RecordWriter& writer, const std::string& folder, int recordNumber,
                                      const Clock& now, const RecordWriterOptions& options) {
    writer.Close();
    OpenRecordResult result;
    if (!IsRecordNumber(recordNumber)) {
        result.error = "there is no record " + std::to_string(recordNumber) + " (records are 1 to 10)";
        return result;
    }
    const std::string path = RecordFilePath(folder, recordNumber);
    result.existed = RecordExists(path);
    if (!result.existed) RemoveOrphanJournals(path);

    db::OpenOptions open;
    open.mode = db::OpenMode::Create;
    open.busyTimeoutMs = options.busyTimeoutMs;
    open.durability = options.durability;
    const std::string name = "Record " + std::to_string(recordNumber);
    // A record this call made but could not finish is taken away again, so
    // the slot stays empty rather than holding a file without tables.
    auto giveUp = [&](std::string error) {
        writer.Close();
        if (!result.existed) {
            ::unlink(path.c_str());
            RemoveOrphanJournals(path);
        }
        result.error = std::move(error);
        return result;
    };
    if (!writer.connection_.open(path, open)) return giveUp(name + ": " + writer.connection_.error());
    std::string error;
    if (!prepareRecord(writer.connection_, writer.inserter_, now(), error))
        return giveUp(name + " (" + path + "): " + error);
    writer.path_ = path;
    writer.recordNumber_ = recordNumber;
    return result;
}

RecordOutcome AppendReading(RecordWriter& writer, double value, std::optional<double> secondValue, TimeOfDay time) {
    if (!writer.isOpen()) return {"no record is open for writing"};
    db::TableWriter& row = writer.inserter_;
    row.addNew();
    row.set(0, db::Value(value));
    row.set(1, db::Value(secondValue.value_or(NoSecondValue)));
    row.set(2, db::Value(FormatStoredDateTime(OnZeroDate(time))));
    if (!row.update())
        return {"Record " + std::to_string(writer.recordNumber_) + " (" + writer.path_ + "): " + row.error()};
    return {};
}

} // namespace desk
