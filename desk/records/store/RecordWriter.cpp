#include "desk/records/store/RecordWriter.h"

#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordSchema.h"
#include "platform/db/ResultSet.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace desk {

namespace {

struct FileIdentity {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
};

// The journal files at `path` that this process has open: after the record
// was renamed over, they still belong to the file this writer wrote, not to
// the one now at the name.
std::vector<FileIdentity> OwnJournalFiles(const std::string& path) {
    std::vector<FileIdentity> own;
    for (const std::string& name : {path + "-wal", path + "-shm"}) {
        struct stat atName {};
        if (::lstat(name.c_str(), &atName) != 0 || !S_ISREG(atName.st_mode)) continue;
        DIR* fds = ::opendir("/proc/self/fd");
        if (!fds) return own;
        while (const dirent* entry = ::readdir(fds)) {
            struct stat open {};
            if (::fstatat(::dirfd(fds), entry->d_name, &open, 0) == 0 && open.st_dev == atName.st_dev &&
                open.st_ino == atName.st_ino) {
                own.push_back({name, atName.st_dev, atName.st_ino});
                break;
            }
        }
        ::closedir(fds);
    }
    return own;
}

} // namespace

void RecordWriter::Close() {
    inserter_.close();
    // The engine keeps the journal of a moved file beside its old name; left
    // there it would be read into whatever file takes that name next.
    std::vector<FileIdentity> stale;
    if (connection_.isOpen() && connection_.hasMoved()) stale = OwnJournalFiles(path_);
    connection_.close();
    for (const FileIdentity& file : stale) {
        struct stat now {};
        if (::lstat(file.name.c_str(), &now) == 0 && now.st_dev == file.device && now.st_ino == file.inode)
            ::unlink(file.name.c_str());
    }
    lock_.Release();  // after the connection: the file is no longer written
    path_.clear();
    recordNumber_ = 0;
    stamped_ = false;
}

namespace {

// The file a writer made, known by its identity: clean-up after a failure
// removes that file and nothing that has since taken its name.
struct MadeFile {
    dev_t device = 0;
    ino_t inode = 0;
    bool made = false;
};

bool sameFile(const std::string& path, const MadeFile& file) {
    struct stat st {};
    return file.made && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == file.device &&
           st.st_ino == file.inode;
}

// New records are built under a hidden name in the record folder and renamed
// into place only when complete.
std::string partialPrefix(const std::string& recordPath) {
    const std::size_t slash = recordPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : recordPath.substr(0, slash);
    const std::string name = slash == std::string::npos ? recordPath : recordPath.substr(slash + 1);
    return folder + "/." + name + ".partial-";
}

// Removes what an earlier writer of this record left half made when it was
// killed: the caller holds the record's lock, so no such file is in use.
void removeLeftoverPartials(const std::string& recordPath) {
    const std::string prefix = partialPrefix(recordPath);
    const std::size_t slash = prefix.rfind('/');
    const std::string folder = prefix.substr(0, slash);
    const std::string start = prefix.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.starts_with(start)) found.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    for (const std::string& path : found)
        if (InspectRecordFile(path).kind == RecordFileKind::Regular) ::unlink(path.c_str());
}

// Makes both tables and the date row in a new file.
bool writeNewRecord(const std::string& path, const LocalDateTime& started, std::string& error) {
    db::Connection connection;
    db::OpenOptions options;
    options.mode = db::OpenMode::ReadWrite;
    options.walJournal = false;  // the finished file is switched once it is in place
    if (!connection.open(path, options) || !connection.beginImmediate() || !connection.execute(kCreateReadTable) ||
        !connection.execute(kCreateReadDateTable) ||
        !connection.execute("INSERT INTO read_date(r_date) VALUES(?1)", {db::Value(FormatStoredDateTime(started))}) ||
        !connection.commit()) {
        error = connection.error();
        return false;
    }
    connection.close();
    return true;
}

// Creates record file `path` so that it appears only complete: built under a
// hidden name beside it, then renamed to its own name without replacing
// anything that is there by then. `made` is the file that got the name.
bool createRecordFile(const std::string& path, const LocalDateTime& started, MadeFile& made, std::string& error) {
    removeLeftoverPartials(path);
    // Made with the engine's own file mode (the user's umask applies), which
    // a temporary-file helper would narrow to the owner alone.
    std::string partial;
    int fd = -1;
    std::random_device random;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        partial = partialPrefix(path) + std::to_string(random());
        fd = ::open(partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot create a file in the record folder: " + std::string(std::strerror(errno));
        return false;
    }
    struct stat st {};
    ::fstat(fd, &st);
    ::close(fd);
    auto discard = [&partial] {
        ::unlink(partial.c_str());
        ::unlink((partial + "-journal").c_str());
    };
    if (!writeNewRecord(partial, started, error)) {
        discard();
        return false;
    }
    if (::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        const int failure = errno;
        discard();
        // Something took the name meanwhile: it is opened as it is, never replaced.
        if (failure == EEXIST) return true;
        error = "cannot put the new record in place: " + std::string(std::strerror(failure));
        return false;
    }
    made = {st.st_dev, st.st_ino, true};
    return true;
}

// Puts `started` into the single date row (a new row, or the first one
// edited) and prepares the appending statement. The statement is prepared
// before the commit, so a file whose "read" table is not ours is refused
// without being changed.
bool writeDate(db::Connection& connection, db::TableWriter& inserter, const LocalDateTime& started, bool stamped,
               std::string& error) {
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
    std::vector<std::string> columns{"read_value", "read_value_2ND", "read_time"};
    if (stamped) columns.emplace_back(kStampColumn);
    if (!inserter.open(connection, "read", std::move(columns))) {
        error = inserter.error();
        return false;
    }
    return true;
}

// All of it in one transaction, so a file is never left half changed.
bool startRecord(db::Connection& connection, db::TableWriter& inserter, const LocalDateTime& started, bool stamped,
                 std::string& error) {
    if (!connection.beginImmediate()) {
        error = connection.error();
        return false;
    }
    if (writeDate(connection, inserter, started, stamped, error) && connection.commit()) return true;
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
    const std::string name = "Record " + std::to_string(recordNumber);
    // A folder too deep for the database engine is said before anything is
    // made in it (the lock's side file included).
    if (std::string tooLong = db::PathLengthProblem(path); !tooLong.empty()) {
        result.error = name + " (" + path + "): " + tooLong;
        return result;
    }
    // First the lock: from here on no other writer makes, changes or deletes this record.
    if (RecordOutcome locked = writer.lock_.Acquire(path, recordNumber); !locked.ok()) {
        result.error = locked.error;
        return result;
    }
    MadeFile made;
    // Only what this call made is taken away again; a file that was there
    // before, or that is no longer the one made, stays as it is.
    auto giveUp = [&](std::string error) {
        writer.inserter_.close();
        writer.connection_.close();
        if (sameFile(path, made)) {
            ::unlink(path.c_str());
            RemoveOrphanJournals(path);
        }
        // No record left here: its lock's side file goes too, while held.
        if (!RecordExists(path)) writer.lock_.RemoveAndRelease();
        writer.Close();
        result.error = std::move(error);
        return result;
    };

    const RecordFileKind found = InspectRecordFile(path);
    if (found.kind == RecordFileKind::Other)
        return giveUp(name + ": " + path + " is " + found.what + ", not a record file");
    result.existed = found.kind == RecordFileKind::Regular;
    const LocalDateTime started = now();
    if (!result.existed) {
        RemoveOrphanJournals(path);
        std::string error;
        if (!createRecordFile(path, started, made, error)) return giveUp(name + " (" + path + "): " + error);
        // Someone else's file took the name while ours was being made.
        if (!made.made) result.existed = true;
    }

    db::OpenOptions open;
    open.mode = db::OpenMode::ReadWrite;
    open.busyTimeoutMs = options.busyTimeoutMs;
    open.walJournal = false;  // not before the file is known to be a record
    // A writer is used by one thread at a time: no engine lock per call.
    open.oneThread = true;
    if (!writer.connection_.open(path, open)) return giveUp(name + ": " + writer.connection_.error());
    if (RecordOutcome tables = CheckRecordTables(writer.connection_); !tables.ok())
        return giveUp(name + " (" + path + ") is " + tables.error + "; it is left as it is");
    if (!writer.connection_.useWalJournal(options.durability))
        return giveUp(name + ": " + writer.connection_.error());
    const RecordRead<bool> stamped = HasStampColumn(writer.connection_);
    if (!stamped.ok()) return giveUp(name + " (" + path + "): " + stamped.error);
    std::string error;
    if (!startRecord(writer.connection_, writer.inserter_, started, stamped.value, error))
        return giveUp(name + " (" + path + "): " + error);
    writer.stamps_ = ReadingStamps(options.stamps);
    writer.stamps_.Start();
    writer.stamped_ = stamped.value;
    writer.path_ = path;
    writer.recordNumber_ = recordNumber;
    writer.movedCheckDue_ = {};
    return result;
}

RecordOutcome AppendReading(RecordWriter& writer, double value, std::optional<double> secondValue, TimeOfDay time,
                            std::optional<std::int64_t> stamp) {
    if (!writer.isOpen()) return {"no record is open for writing"};
    db::TableWriter& row = writer.inserter_;
    row.addNew();
    row.set(0, db::Value(value));
    row.set(1, db::Value(secondValue.value_or(NoSecondValue)));
    // Readings taken within one second share the text of their time.
    if (!(time == writer.storedTime_) || !writer.storedTimeText_.isText()) {
        writer.storedTime_ = time;
        writer.storedTimeText_ = db::Value(FormatStoredDateTime(OnZeroDate(time)));
    }
    row.set(2, writer.storedTimeText_);
    if (writer.stamped_) row.set(3, db::Value(stamp ? *stamp : writer.stamps_.Next()));
    if (!row.update()) return {"Record " + std::to_string(writer.recordNumber_) + " (" + writer.path_ + "): " + row.error()};
    // The engine goes on writing into a file that was deleted or renamed as
    // if nothing happened; the rows would be lost with it. Asking costs two
    // file-status calls, so it is asked every so often, not per reading.
    const auto now = std::chrono::steady_clock::now();
    if (now < writer.movedCheckDue_) return {};
    writer.movedCheckDue_ = now + RecordWriter::kMovedCheckPeriod;
    return writer.CheckInPlace();
}

RecordOutcome RecordWriter::CheckInPlace() {
    if (!connection_.hasMoved()) return {};
    return {"Record " + std::to_string(recordNumber_) + " (" + path_ + ") was deleted or moved while it was being written",
            true};
}

} // namespace desk
