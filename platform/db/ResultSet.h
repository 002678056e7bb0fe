#pragma once
// A forward-stepping cursor over a query with bound parameters, offering the
// moves readers of record files make: empty and end tests, first, next,
// forward by n, last, and fields by name.
//
// Only the current row is held in memory. The engine produces rows as the
// cursor steps, so moving forward by 10,000 rows costs 10,000 steps inside
// the engine but no memory; moving backwards runs the query again from its
// first row. Readers that page through a large table ask for the page they
// want with LIMIT/OFFSET instead of stepping a cursor there.
//
// While a cursor is open it holds a read snapshot of the file; close it when
// done so a writer's journal can be folded back into the file.
#include "platform/db/Statement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace db {

class ResultSet {
public:
    ResultSet() = default;
    // Prepares and runs `sql` with `params` and stands on the first row.
    ResultSet(sqlite3* db, std::string_view sql, const std::vector<Value>& params);
    ResultSet(ResultSet&&) noexcept = default;
    ResultSet& operator=(ResultSet&&) noexcept = default;

    // False once preparing or stepping failed; error() has the engine's text.
    bool ok() const { return error_.empty() && statement_.ok(); }
    const std::string& error() const { return error_; }

    bool isEmpty() const { return empty_; }
    // Past the last row (always so for an empty result).
    bool isEnd() const { return atEnd_; }
    // Index of the current row, counted from 0.
    std::int64_t position() const { return position_; }

    bool moveFirst();
    bool moveNext();
    // Moves `rows` rows from the current one; past the last row the cursor is
    // at its end and the call returns false.
    bool move(std::int64_t rows);
    // Moves to the last row; false when there is none.
    bool moveLast();

    int fieldCount() const { return static_cast<int>(names_.size()); }
    const std::vector<std::string>& fieldNames() const { return names_; }
    // Field names compare without regard to case, as the engine's do.
    int fieldIndex(std::string_view name) const;
    // NULL at the end, for an unknown name, or when the field is NULL.
    Value field(std::string_view name) const;
    Value field(int index) const;
    // The field as a number; nothing for NULL, text or an unknown name.
    std::optional<double> number(std::string_view name) const;

    void close();

private:
    bool stepInto();   // one engine step; caches the row it lands on
    bool skip(std::int64_t rows);
    void cacheRow();

    Statement statement_;
    std::vector<std::string> names_;
    std::vector<Value> row_;
    std::string error_;
    std::int64_t position_ = 0;
    bool empty_ = true;
    bool atEnd_ = true;
    bool exhausted_ = false;  // moveLast ran the engine to its end
};

} // namespace db
