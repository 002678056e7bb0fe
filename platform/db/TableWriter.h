#pragma once
// Adds rows to one table, or changes one of its rows, through statements
// prepared once: "add new, set fields, update" becomes a bound INSERT and
// "edit, set fields, update" a bound UPDATE of the row with that rowid.
//
// Writing is kept apart from the read cursor on purpose: a writer that kept a
// query open on the table it appends to would pin a read snapshot, and the
// WAL journal could then never be folded back into the file during a long
// logging run.
#include "platform/db/Statement.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class Connection;

class TableWriter {
public:
    TableWriter() = default;
    TableWriter(TableWriter&&) noexcept = default;
    TableWriter& operator=(TableWriter&&) noexcept = default;

    // Prepares the INSERT for `columns` of `table`; fails (error()) when the
    // table or a column does not exist.
    bool open(Connection& connection, std::string table, std::vector<std::string> columns);
    bool isOpen() const { return insert_.ok(); }

    // The next update() inserts a row; fields not set are NULL.
    void addNew();
    // The next update() changes the row with this rowid; fields not set keep
    // their values.
    void edit(std::int64_t rowId);
    // Sets a field of the pending row, by column name or by its index in the
    // list given to open().
    bool set(std::string_view column, const Value& value);
    bool set(int column, const Value& value);
    // Writes the pending row. Outside an explicit transaction the row is
    // committed when this returns.
    bool update();
    void cancelUpdate() { mode_ = Mode::None; }
    void close();

    const std::string& error() const { return error_; }

private:
    enum class Mode { None, Adding, Editing };
    bool fail(std::string text);
    Statement* updateStatement(std::uint64_t mask);

    Connection* connection_ = nullptr;
    std::string table_;
    std::vector<std::string> columns_;
    Statement insert_;
    std::map<std::uint64_t, Statement> updates_;  // by the set of columns changed
    std::vector<Value> pending_;
    std::uint64_t setMask_ = 0;
    std::int64_t rowId_ = 0;
    Mode mode_ = Mode::None;
    std::string error_;
};

// Quotes a table or column name for SQL text ("a""b").
std::string QuoteIdentifier(std::string_view name);

} // namespace db
