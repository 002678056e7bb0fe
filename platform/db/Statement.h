#pragma once
// A prepared statement: parameters are bound by position, never printed into
// the SQL text. Finalized when it goes out of scope.
#include "platform/db/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

enum class StepResult { Row, Done, Error };

class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares `sql` on an open connection handle; ok() tells whether it worked.
    Statement(sqlite3* db, std::string_view sql);

    bool ok() const { return stmt_ != nullptr; }
    const std::string& error() const { return error_; }

    // Binds parameter `index` (counted from 1).
    bool bind(int index, const Value& value);
    bool bindAll(const std::vector<Value>& values);

    StepResult step();
    // Ready to run again; bindings are kept so a loop rebinds only what changes.
    void reset();
    // Runs the statement to its end (for statements without rows).
    bool run();

    int columnCount() const;
    std::string_view columnName(int column) const;
    Value column(int column) const;
    // Fast forms for loops over many rows: no Value is built. A NULL or text
    // field gives nothing as a number; the text view lives until the next step.
    std::optional<double> columnNumber(int column) const;
    std::string_view columnText(int column) const;
    // The engine's statement, for loops over millions of rows that read the
    // fields with the engine's own calls.
    sqlite3_stmt* handle() const { return stmt_; }

    void finalize();

private:
    bool fail(std::string_view what);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::string error_;
};

} // namespace db
