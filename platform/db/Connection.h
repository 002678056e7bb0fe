#pragma once
// A connection to one database file. Writers switch the file to the WAL
// journal, so each committed row is in the file (its -wal companion) before
// the call returns and readers in other processes see it at once. Closed when
// the object goes.
#include "platform/db/Statement.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace db {

enum class OpenMode {
    ReadOnly,   // never creates or changes the file
    ReadWrite,  // the file must exist
    Create,     // read-write; the file is made when missing
};

// How far a commit goes before it returns. Normal survives the program being
// killed at any moment; PowerSafe also survives a power cut, at the price of
// one flush to the disk per commit.
enum class Durability { Normal, PowerSafe };

// "" when the database engine can open a file at `path`; otherwise why not,
// in words: its whole path (from the root, with room for the journal's
// name) is longer than the engine takes.
std::string PathLengthProblem(const std::string& path);

struct OpenOptions {
    OpenMode mode = OpenMode::ReadWrite;
    int busyTimeoutMs = 1000;  // how long to wait for another process's lock
    Durability durability = Durability::Normal;
    // Writable connections switch the file to the WAL journal; a reader that
    // opens read-write only to tidy the journal up on closing leaves it as it is,
    // and a writer that must first check what the file holds switches it later
    // with useWalJournal().
    bool walJournal = true;
    // Read-only only: the file is taken as one nobody writes, so no journal
    // files are needed beside it (a copy on a read-only medium).
    bool immutable = false;
    // The connection is used by one thread at a time (each reader opens its
    // own): the engine then takes no lock of its own on every call.
    bool oneThread = false;
    // Reads go through a memory map of the file up to this many bytes (0: none).
    std::int64_t mapBytes = 0;
};

class ResultSet;

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file and reads its header, so a file that is not a database
    // fails here with the engine's text in error(). Every connection runs in
    // the engine's defensive mode with the schema untrusted: a file planted by
    // someone else cannot reach the engine's internals or run functions with
    // side effects from its views and triggers. Writable connections are
    // switched to the WAL journal unless the options say otherwise.
    bool open(const std::string& path, const OpenOptions& options = {});
    // Switches an open writable connection to the WAL journal with the given
    // durability; false (error()) when the file cannot be written.
    bool useWalJournal(Durability durability);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // The last failure: what was being done and the engine's own text.
    const std::string& error() const { return error_; }

    Statement prepare(std::string_view sql);
    // Runs one statement with bound parameters to its end.
    bool execute(std::string_view sql, const std::vector<Value>& params = {});
    // A read cursor over a query with bound parameters.
    ResultSet query(std::string_view sql, const std::vector<Value>& params = {});

    // Explicit transactions; "immediate" takes the write lock at once.
    bool beginImmediate() { return execute("BEGIN IMMEDIATE"); }
    bool commit() { return execute("COMMIT"); }
    void rollback();

    std::int64_t lastInsertRowId() const;

    // Whether the file this connection writes was deleted, renamed or
    // replaced since it was opened. The engine would go on writing into the
    // orphaned file without a word, so a writer asks after each commit.
    bool hasMoved() const;

    sqlite3* handle() const { return db_; }

private:
    bool fail(std::string_view what);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::string error_;
};

} // namespace db
