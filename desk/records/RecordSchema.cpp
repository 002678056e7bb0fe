#include "desk/records/RecordSchema.h"

#include "desk/records/RecordFolder.h"

namespace desk {

RecordOutcome OpenRecordForReading(db::Connection& connection, const std::string& path) {
    // Read-write without creating: the last connection to close folds a
    // writer's journal back into the file, so listings leave no journal files.
    db::OpenOptions options;
    options.mode = db::OpenMode::ReadWrite;
    options.walJournal = false;
    if (connection.open(path, options)) return {};
    const std::string error = connection.error();
    if (!RecordExists(path)) return {error};

    // A file or folder this user may not write to.
    options.mode = db::OpenMode::ReadOnly;
    if (connection.open(path, options)) return {};
    // Without a journal beside the file nobody is writing it, so it can be
    // read as it lies even where no journal may be made (a read-only copy).
    if (!RecordExists(path + "-wal")) {
        options.immutable = true;
        if (connection.open(path, options)) return {};
    }
    return {error};
}

} // namespace desk
