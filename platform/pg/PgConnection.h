#pragma once
// A connection to a PostgreSQL server through libpq, closed when the object
// goes. Values always travel as bound parameters in text form, never printed
// into the SQL text. One statement may be sent ahead and its answer collected
// later, so the caller prepares the next batch while the server works.
#include "platform/pg/PgResult.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;

namespace pg {

using Param = std::optional<std::string>;  // nothing is SQL NULL

// Why a connection could not be made.
enum class Failure {
    None,
    BadAddress,    // libpq cannot read the address
    Unreachable,   // no server answers there
    LoginRefused,  // the server answered and refused the user
    Other,
};

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects; `timeoutSeconds` bounds the wait for a server that does not
    // answer. On failure error() has libpq's text and failure() its kind.
    bool open(const std::string& address, int timeoutSeconds = 10);
    void close();
    bool isOpen() const { return conn_ != nullptr; }
    // Whether the connection broke (the server went away).
    bool isLost() const;

    const std::string& error() const { return error_; }
    Failure failure() const { return failure_; }

    // Runs one statement with its parameters ($1, $2, ...) and waits.
    Result execute(std::string_view sql, const std::vector<Param>& params = {});

    // Sends one statement without waiting; take(), once, collects its answer.
    bool send(std::string_view sql, const std::vector<Param>& params);
    Result take();
    bool awaiting() const { return awaiting_; }

private:
    pg_conn* conn_ = nullptr;
    std::string error_;
    Failure failure_ = Failure::None;
    bool awaiting_ = false;
    bool broken_ = false;  // a statement failed because the connection did
};

} // namespace pg
