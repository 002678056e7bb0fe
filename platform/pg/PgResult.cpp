/*
 * Wraps one libpq result and reaches libpq through the call table of the client library loaded on
 * first use. Every accessor falls back to a neutral answer (false, 0, empty text, null, nullopt)
 * when no result is held, which is how a default or moved-from Result behaves. Connection::take
 * reads error() and sqlState() to decide whether the connection broke.
 */
#include "platform/pg/PgResult.h"

#include "platform/pg/PgClient.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace pg {

namespace {

// A result exists only once the client library is loaded.
const ClientCalls& pq() { return *Client(); }

} // namespace

Result::~Result() {
    if (result_) pq().clear(result_);
}

// The held result is freed before the other's is taken, and the other is emptied so that its
// destructor frees nothing; self-assignment is skipped so that a result is never freed while still
// held.
Result& Result::operator=(Result&& other) noexcept {
    if (this != &other) {
        if (result_) pq().clear(result_);
        result_ = other.result_;
        other.result_ = nullptr;
    }
    return *this;
}

bool Result::ok() const {
    if (!result_) return false;
    const ExecStatusType status = pq().resultStatus(result_);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

int Result::rows() const { return result_ ? pq().ntuples(result_) : 0; }

std::int64_t Result::affectedRows() const {
    if (!result_) return 0;
    const char* count = pq().cmdTuples(result_);
    // libpq gives an empty count for statements that report none; those read as 0.
    return count && *count ? std::strtoll(count, nullptr, 10) : 0;
}

bool Result::isNull(int row, int column) const {
    // A row or column at or beyond the result's counts reads as null, so text() and integer()
    // never ask libpq for a cell that is not there.
    return !result_ || row >= pq().ntuples(result_) || column >= pq().nfields(result_) ||
           pq().getisnull(result_, row, column);
}

std::string Result::text(int row, int column) const {
    if (isNull(row, column)) return {};
    return {pq().getvalue(result_, row, column), static_cast<std::size_t>(pq().getlength(result_, row, column))};
}

std::optional<std::int64_t> Result::integer(int row, int column) const {
    if (isNull(row, column)) return std::nullopt;
    const std::string value = text(row, column);
    std::int64_t n = 0;
    // The whole text must parse: "12" gives 12, but "12.5", " 12" or a value beyond the int64
    // range gives nullopt.
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc{} || end != value.data() + value.size()) return std::nullopt;
    return n;
}

std::string Result::error() const {
    // Connection::take matches this exact text and puts the connection's own message in its place.
    if (!result_) return "no answer from the server";
    if (ok()) return {};
    std::string message = pq().resultErrorMessage(result_);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    // When libpq gives no message, the status name serves instead.
    if (message.empty()) message = pq().resStatus(pq().resultStatus(result_));
    return message;
}

std::string Result::sqlState() const {
    if (!result_) return {};
    const char* state = pq().resultErrorField(result_, PG_DIAG_SQLSTATE);
    return state ? state : "";
}

} // namespace pg
