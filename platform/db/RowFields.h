#pragma once
// Fields of the row a statement stands on, read with the engine's own calls:
// for loops over millions of rows, where building a Value per field shows.
#include <sqlite3.h>

#include <optional>

namespace db {

// A number field as a double; NULL, text and blob fields give nothing.
inline std::optional<double> NumberField(sqlite3_stmt* row, int column) {
    sqlite3_value* const field = sqlite3_column_value(row, column);
    const int type = sqlite3_value_type(field);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
    return sqlite3_value_double(field);
}

} // namespace db
