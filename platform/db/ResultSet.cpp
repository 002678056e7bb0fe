/*
 * Wraps one Statement as a cursor that always holds a copy of the current row, so fields stay
 * readable after the engine has moved on or been reset. Every move is built from stepInto (one
 * engine step), skip (many steps) and cacheRow (copying the landed-on row). Going backwards or
 * restarting goes through moveFirst, which resets the statement and runs the query again from its
 * first row. The atEnd_, exhausted_ and position_ flags are what the moves share.
 */
#include "platform/db/ResultSet.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace db {

namespace {

// Compares the names byte by byte, ignoring case, so "Price" and "PRICE" match.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

ResultSet::ResultSet(sqlite3* db, std::string_view sql, const std::vector<Value>& params)
    : statement_(db, sql) {
    if (!statement_.ok()) {
        error_ = statement_.error();
        return;
    }
    if (!statement_.bindAll(params)) {
        error_ = statement_.error();
        statement_.finalize();
        return;
    }
    // The names are read before the first step so they are known even when the result is empty.
    for (int i = 0; i < statement_.columnCount(); ++i) names_.emplace_back(statement_.columnName(i));
    moveFirst();
    // A first step that fails also leaves atEnd_ set, so a query that errors on its first row
    // counts as empty as well.
    empty_ = atEnd_;
}

bool ResultSet::stepInto() {
    switch (statement_.step()) {
    case StepResult::Row:
        return true;
    case StepResult::Done:
        atEnd_ = true;
        return false;
    case StepResult::Error:
        error_ = statement_.error();
        atEnd_ = true;
        return false;
    }
    return false;
}

void ResultSet::cacheRow() {
    row_.resize(names_.size());
    for (int i = 0; i < fieldCount(); ++i) row_[i] = statement_.column(i);
}

bool ResultSet::moveFirst() {
    if (!statement_.ok()) return false;
    // The reset keeps the bindings, so the query runs again with the same parameters.
    statement_.reset();
    atEnd_ = false;
    exhausted_ = false;
    position_ = 0;
    if (!stepInto()) return false;
    cacheRow();
    return true;
}

bool ResultSet::moveNext() { return move(1); }

bool ResultSet::skip(std::int64_t rows) {
    for (std::int64_t i = 0; i < rows; ++i) {
        if (!stepInto()) return false;
        ++position_;
    }
    return true;
}

bool ResultSet::move(std::int64_t rows) {
    if (!statement_.ok()) return false;
    if (rows < 0) {
        // Backwards is done by starting over: from row 5, move(-2) gives a target of 3, moveFirst
        // lands on row 0, and skip then steps 3 rows.
        const std::int64_t target = position_ + rows;
        if (target < 0 || !moveFirst()) return false;
        rows = target;
    } else if (atEnd_) {
        return false;
    } else if (exhausted_ && rows > 0) {
        atEnd_ = true;
        return false;
    }
    if (rows == 0) return !atEnd_;
    if (!skip(rows)) return false;
    cacheRow();
    return true;
}

bool ResultSet::moveLast() {
    if (!statement_.ok() || empty_) return false;
    if (atEnd_ && !moveFirst()) return false;
    // The last row is only known once the next step finds nothing, so each
    // row passed is kept until then.
    std::vector<Value> last = row_;
    std::int64_t lastPosition = position_;
    while (stepInto()) {
        ++position_;
        cacheRow();
        last = row_;
        lastPosition = position_;
    }
    // stepInto writes error_ only when a step fails, so a non-empty error_ here means the walk did
    // not reach the real end.
    if (!error_.empty()) return false;
    // The engine has finished; the kept row stays readable as the current one.
    row_ = std::move(last);
    position_ = lastPosition;
    atEnd_ = false;
    statement_.reset();
    exhausted_ = true;
    return true;
}

int ResultSet::fieldIndex(std::string_view name) const {
    // The first match wins when a join yields two columns with the same name.
    for (int i = 0; i < fieldCount(); ++i)
        if (sameName(names_[i], name)) return i;
    return -1;
}

Value ResultSet::field(int index) const {
    // An unknown name reaches this point as -1, so it reads as NULL.
    if (atEnd_ || index < 0 || index >= static_cast<int>(row_.size())) return Value();
    return row_[index];
}

Value ResultSet::field(std::string_view name) const { return field(fieldIndex(name)); }

std::optional<double> ResultSet::number(std::string_view name) const { return field(name).toDouble(); }

void ResultSet::close() {
    statement_.finalize();
    row_.clear();
    atEnd_ = true;
}

} // namespace db
