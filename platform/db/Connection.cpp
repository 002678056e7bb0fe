#include "platform/db/Connection.h"

#include "platform/db/ResultSet.h"

#include <sqlite3.h>

#include <filesystem>
#include <utility>

namespace db {

namespace {

// A path as the path part of a file: URI; only what URIs give a meaning to is escaped.
std::string uriPath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c == 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

Connection::~Connection() { close(); }

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)), error_(std::move(other.error_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool Connection::fail(std::string_view what) {
    error_ = std::string(what);
    if (db_ != nullptr) {
        error_ += ": ";
        error_ += sqlite3_errmsg(db_);
    }
    return false;
}

std::string PathLengthProblem(const std::string& path) {
    std::error_code ec;
    const std::string whole = std::filesystem::absolute(path, ec).string();
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (ec || !vfs) return {};
    // The engine names its journal after the file ("-journal", "-wal").
    constexpr std::size_t kJournalSuffix = 8;
    const std::size_t longest = static_cast<std::size_t>(vfs->mxPathname) - kJournalSuffix;
    if (whole.size() <= longest) return {};
    return "the path is too long for the database engine (" + std::to_string(whole.size()) +
           " characters from the root; at most " + std::to_string(longest) + ")";
}

bool Connection::open(const std::string& path, const OpenOptions& options) {
    close();
    error_.clear();
    if (std::string tooLong = PathLengthProblem(path); !tooLong.empty()) {
        error_ = "cannot open " + path + ": " + tooLong;
        return false;
    }
    int flags = 0;
    switch (options.mode) {
    case OpenMode::ReadOnly: flags = SQLITE_OPEN_READONLY; break;
    case OpenMode::ReadWrite: flags = SQLITE_OPEN_READWRITE; break;
    case OpenMode::Create: flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    if (options.oneThread) flags |= SQLITE_OPEN_NOMUTEX;
    std::string name = path;
    if (options.mode == OpenMode::ReadOnly && options.immutable) {
        name = "file:" + uriPath(path) + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    // Without the URI flag a path is a path, whatever characters it holds.
    const int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        fail("cannot open " + path);
        close();
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, options.busyTimeoutMs);
    // Before the schema is read for the first time.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    path_ = path;

    // Reading the schema reads the header: this is where a foreign file or a
    // damaged one shows itself.
    if (!execute("SELECT count(*) FROM sqlite_schema")) {
        error_ = "cannot open " + path + ": " + error_;
        close();
        return false;
    }
    if (options.mapBytes > 0 &&
        !execute("PRAGMA mmap_size=" + std::to_string(options.mapBytes))) {
        error_ = "cannot set up " + path + ": " + error_;
        close();
        return false;
    }
    if (options.mode != OpenMode::ReadOnly && options.walJournal && !useWalJournal(options.durability)) {
        close();
        return false;
    }
    return true;
}

bool Connection::useWalJournal(Durability durability) {
    if (db_ == nullptr) {
        error_ = "the database is not open";
        return false;
    }
    // The engine opens a file it may not write read-only without a word;
    // switching the journal is the first write and says so.
    Statement wal(db_, "PRAGMA journal_mode=WAL");
    const bool answered = wal.step() == StepResult::Row;
    const std::string mode = answered ? wal.column(0).text() : std::string();
    if (mode != "wal") {
        error_ = "cannot write " + path_ + ": ";
        if (!answered) error_ += wal.error();
        else if (sqlite3_db_readonly(db_, "main") == 1) error_ += "attempt to write a readonly database";
        else error_ += "the journal stays in " + mode + " mode";
        return false;
    }
    wal.finalize();
    const char* sync =
        durability == Durability::PowerSafe ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
    if (!execute(sync)) {
        error_ = "cannot set up " + path_ + ": " + error_;
        return false;
    }
    return true;
}

bool Connection::hasMoved() const {
    if (db_ == nullptr) return false;
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return false;
    return moved != 0;
}

void Connection::close() {
    if (db_ != nullptr) {
        // An open transaction is rolled back by the engine; statements still
        // alive elsewhere keep the handle until they are finalized.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

Statement Connection::prepare(std::string_view sql) {
    Statement statement(db_, sql);
    if (!statement.ok()) error_ = statement.error();
    return statement;
}

bool Connection::execute(std::string_view sql, const std::vector<Value>& params) {
    if (db_ == nullptr) {
        error_ = "the database is not open";
        return false;
    }
    Statement statement(db_, sql);
    if (!statement.ok() || !statement.bindAll(params) || !statement.run()) {
        error_ = statement.error();
        return false;
    }
    return true;
}

ResultSet Connection::query(std::string_view sql, const std::vector<Value>& params) {
    ResultSet rs(db_, sql, params);
    if (!rs.ok()) error_ = rs.error();
    return rs;
}

void Connection::rollback() {
    if (db_ != nullptr && !sqlite3_get_autocommit(db_)) execute("ROLLBACK");
}

std::int64_t Connection::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

} // namespace db
