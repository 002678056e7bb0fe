/*
 * Writes rows into one table through a fixed list of named columns. open prepares a single INSERT.
 * addNew or edit starts a pending row, set fills in fields and marks each one in a 64-bit mask,
 * and update sends the row. Edits prepare an UPDATE for each distinct set of changed columns and
 * keep it, so repeated edits of the same fields reuse one statement. The writer only points at the
 * Connection, which must stay open while the writer is used.
 */
#include "platform/db/TableWriter.h"

#include "platform/db/Connection.h"

#include <algorithm>
#include <cctype>

namespace db {

// Double quotes inside the name are doubled: a"b becomes "a""b". This lets any name be used as an
// identifier without being read as SQL.
std::string QuoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

bool TableWriter::fail(std::string text) {
    error_ = std::move(text);
    return false;
}

bool TableWriter::open(Connection& connection, std::string table, std::vector<std::string> columns) {
    close();
    // The 64-column limit comes from setMask_, which spends one bit per column.
    if (columns.empty() || columns.size() > 64) return fail("a table writer needs 1 to 64 columns");
    connection_ = &connection;
    table_ = std::move(table);
    columns_ = std::move(columns);
    std::string names, marks;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0) {
            names += ',';
            marks += ',';
        }
        names += QuoteIdentifier(columns_[i]);
        // The parameters are numbered ?1, ?2 and so on so that UPDATE statements can use the same
        // number for each column.
        marks += '?' + std::to_string(i + 1);
    }
    insert_ = connection.prepare("INSERT INTO " + QuoteIdentifier(table_) + "(" + names + ") VALUES(" + marks + ")");
    if (!insert_.ok()) return fail("cannot write to table " + table_ + ": " + insert_.error());
    // pending_ starts with one NULL value per column.
    pending_.assign(columns_.size(), Value());
    return true;
}

void TableWriter::addNew() {
    // Starting a row clears every earlier value, so fields never set are inserted as NULL.
    std::fill(pending_.begin(), pending_.end(), Value());
    setMask_ = 0;
    mode_ = Mode::Adding;
}

void TableWriter::edit(std::int64_t rowId) {
    std::fill(pending_.begin(), pending_.end(), Value());
    setMask_ = 0;
    rowId_ = rowId;
    mode_ = Mode::Editing;
}

bool TableWriter::set(int column, const Value& value) {
    if (mode_ == Mode::None) return fail("set before add new or edit");
    if (column < 0 || column >= static_cast<int>(columns_.size())) return fail("no such column");
    pending_[column] = value;
    // The column has already been checked to be below 64, so the shift stays inside the mask.
    setMask_ |= std::uint64_t{1} << column;
    return true;
}

// Names match without regard to case, and the first column that matches is the one set.
bool TableWriter::set(std::string_view column, const Value& value) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const std::string& name = columns_[i];
        if (name.size() == column.size() &&
            std::equal(name.begin(), name.end(), column.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return set(static_cast<int>(i), value);
    }
    return fail("table " + table_ + " has no column " + std::string(column) + " in this writer");
}

// Builds an UPDATE that sets only the columns in `mask` and keeps it, so the same mask later gets
// the same statement back. For columns a, b, c and mask 0b101 it builds UPDATE "t" SET
// "a"=?1,"c"=?3 WHERE rowid=?4.
Statement* TableWriter::updateStatement(std::uint64_t mask) {
    auto found = updates_.find(mask);
    if (found != updates_.end()) return &found->second;
    std::string sql = "UPDATE " + QuoteIdentifier(table_) + " SET ";
    bool first = true;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!(mask & (std::uint64_t{1} << i))) continue;
        if (!first) sql += ',';
        first = false;
        sql += QuoteIdentifier(columns_[i]) + "=?" + std::to_string(i + 1);
    }
    // The row id always takes the number one past the last column, so it never clashes with a
    // column's parameter.
    sql += " WHERE rowid=?" + std::to_string(columns_.size() + 1);
    Statement statement = connection_->prepare(sql);
    if (!statement.ok()) {
        fail("cannot change table " + table_ + ": " + statement.error());
        return nullptr;
    }
    return &updates_.emplace(mask, std::move(statement)).first->second;
}

bool TableWriter::update() {
    // A closed writer or one that failed to open has no INSERT, so it refuses here.
    if (!insert_.ok()) return fail("the table writer is not open");
    Statement* statement = nullptr;
    if (mode_ == Mode::Adding) {
        statement = &insert_;
        for (std::size_t i = 0; i < pending_.size(); ++i)
            if (!statement->bind(static_cast<int>(i + 1), pending_[i])) return fail(statement->error());
    } else if (mode_ == Mode::Editing) {
        // An edit that set nothing succeeds without touching the file.
        if (setMask_ == 0) {
            mode_ = Mode::None;
            return true;
        }
        statement = updateStatement(setMask_);
        if (statement == nullptr) return false;
        for (std::size_t i = 0; i < pending_.size(); ++i)
            if ((setMask_ & (std::uint64_t{1} << i)) && !statement->bind(static_cast<int>(i + 1), pending_[i]))
                return fail(statement->error());
        if (!statement->bind(static_cast<int>(columns_.size() + 1), Value(rowId_))) return fail(statement->error());
    } else {
        return fail("update without add new or edit");
    }
    const bool done = statement->run();
    // The mode is cleared on failure as well, so another try must start again with addNew or edit.
    mode_ = Mode::None;
    if (!done) return fail("cannot write to table " + table_ + ": " + statement->error());
    return true;
}

void TableWriter::close() {
    // Every statement is finalized, and after that update refuses until open is called again.
    insert_.finalize();
    updates_.clear();
    mode_ = Mode::None;
    connection_ = nullptr;
}

} // namespace db
