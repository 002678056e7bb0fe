/*
 * Owns one prepared engine statement together with the connection handle it was prepared on. Each
 * failure is stored as text in error_, and the statement reads the engine's message for it. The
 * usual order of calls is bind or bindAll, then step until Done or run, then reset to run it
 * again. Columns can be read as Values, or through the faster number and text accessors, which
 * build no Value.
 */
#include "platform/db/Statement.h"

#include <sqlite3.h>

#include <utility>

namespace db {

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (db_ == nullptr) {
        error_ = "the database is not open";
        return;
    }
    // Only the first statement in `sql` is prepared. Any text after it is ignored, because no tail
    // pointer is asked for.
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK || stmt_ == nullptr) {
        error_ = sqlite3_errmsg(db_);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        // For SQL that holds only whitespace or comments, the engine returns OK with no statement.
        // That case gets its own message.
        if (rc == SQLITE_OK) error_ = "the statement is empty";
    }
}

Statement::~Statement() { finalize(); }

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)),
      error_(std::move(other.error_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        finalize();
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

void Statement::finalize() {
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

bool Statement::fail(std::string_view what) {
    error_ = std::string(what);
    if (db_ != nullptr) {
        error_ += ": ";
        error_ += sqlite3_errmsg(db_);
    }
    return false;
}

bool Statement::bind(int index, const Value& value) {
    if (stmt_ == nullptr) return fail("no statement");
    int rc = SQLITE_OK;
    const auto& data = value.data();
    if (std::holds_alternative<std::monostate>(data)) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (const auto* i = std::get_if<std::int64_t>(&data)) {
        rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (const auto* d = std::get_if<double>(&data)) {
        rc = sqlite3_bind_double(stmt_, index, *d);
    } else {
        const std::string& s = std::get<std::string>(data);
        // SQLITE_TRANSIENT makes the engine copy the text, so the Value need not outlive the
        // statement's run.
        rc = sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    return rc == SQLITE_OK || fail("cannot bind parameter " + std::to_string(index));
}

bool Statement::bindAll(const std::vector<Value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!bind(static_cast<int>(i + 1), values[i])) return false;
    return true;
}

StepResult Statement::step() {
    if (stmt_ == nullptr) {
        fail("no statement");
        return StepResult::Error;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return StepResult::Row;
    if (rc == SQLITE_DONE) return StepResult::Done;
    // The message is read before the reset, which could otherwise change what the handle reports.
    error_ = sqlite3_errmsg(db_);
    // Leaves the statement ready for another try (after a busy time-out, say).
    sqlite3_reset(stmt_);
    return StepResult::Error;
}

void Statement::reset() {
    if (stmt_ != nullptr) sqlite3_reset(stmt_);
}

bool Statement::run() {
    StepResult r;
    while ((r = step()) == StepResult::Row) {
    }
    // The reset happens on success and on failure alike, so the statement can be run again at once
    // with its bindings.
    reset();
    return r == StepResult::Done;
}

int Statement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string_view Statement::columnName(int column) const {
    const char* name = stmt_ ? sqlite3_column_name(stmt_, column) : nullptr;
    return name ? std::string_view(name) : std::string_view();
}

Value Statement::column(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt_, column));
    case SQLITE_NULL:
        return Value();
    // Text and blob fields both end up here and come back as a string holding their bytes.
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        // The byte count is asked for after the text call, so it measures the text form the engine
        // has just produced. A NULL pointer gives "" rather than a string built from null.
        const int size = sqlite3_column_bytes(stmt_, column);
        return Value(std::string(text ? text : "", text ? static_cast<std::size_t>(size) : 0));
    }
    }
}

std::optional<double> Statement::columnNumber(int column) const {
    const int type = sqlite3_column_type(stmt_, column);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
    // Integers come back as doubles: 2^53 + 1 reads as 2^53.
    return sqlite3_column_double(stmt_, column);
}

std::string_view Statement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (text == nullptr) return {};
    // The length comes from the engine, so text with embedded zero bytes keeps its full size.
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

} // namespace db
