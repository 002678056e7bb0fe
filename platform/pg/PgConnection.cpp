#include "platform/pg/PgConnection.h"

#include "platform/pg/PgAddress.h"

#include "platform/pg/PgClient.h"

#include <string>

namespace pg {

namespace {

// libpq's texts end in a line feed and may run over several lines; messages
// here are one line.
std::string trimmed(const char* text) {
    std::string message;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '\n' || *c == '\t') {
            if (!message.empty() && message.back() != ' ') message += ' ';
        } else {
            message += *c;
        }
    }
    while (!message.empty() && message.back() == ' ') message.pop_back();
    return message;
}

// libpq reports a refused login and an unreachable server through the same
// call; its texts tell them apart.
Failure classify(const std::string& message) {
    for (const char* login : {"password authentication failed", "authentication failed", "no pg_hba.conf entry",
                              "role \"", "no password supplied", "database \"", "permission denied"})
        if (message.find(login) != std::string::npos) return Failure::LoginRefused;
    for (const char* unreachable : {"Connection refused", "could not connect", "could not translate host name",
                                    "timeout expired", "No such file or directory", "Network is unreachable",
                                    "server closed the connection"})
        if (message.find(unreachable) != std::string::npos) return Failure::Unreachable;
    return Failure::Other;
}

struct ParamArrays {
    std::vector<const char*> values;
    explicit ParamArrays(const std::vector<Param>& params) {
        values.reserve(params.size());
        for (const Param& p : params) values.push_back(p ? p->c_str() : nullptr);
    }
};

} // namespace

Connection::~Connection() { close(); }

Connection::Connection(Connection&& other) noexcept
    : conn_(other.conn_), error_(std::move(other.error_)), failure_(other.failure_), awaiting_(other.awaiting_) {
    other.conn_ = nullptr;
    other.awaiting_ = false;
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        conn_ = other.conn_;
        error_ = std::move(other.error_);
        failure_ = other.failure_;
        awaiting_ = other.awaiting_;
        other.conn_ = nullptr;
        other.awaiting_ = false;
    }
    return *this;
}

bool Connection::open(const std::string& address, int timeoutSeconds) {
    close();
    error_.clear();
    failure_ = Failure::None;
    const ClientCalls* pq = Client(&error_);
    if (!pq) {
        failure_ = Failure::Other;
        return false;
    }
    if (!CheckAddress(address, error_)) {
        failure_ = Failure::BadAddress;
        return false;
    }
    // The address's own settings win over these defaults.
    const std::string timeout = std::to_string(timeoutSeconds);
    // Keep-alives find a server that vanished without a word (a cable pulled)
    // in about half a minute rather than the system's two hours.
    const char* keys[] = {"connect_timeout",   "application_name", "keepalives_idle", "keepalives_interval",
                          "keepalives_count",  "dbname",           nullptr};
    const char* values[] = {timeout.c_str(), "rvship", "15", "5", "3", address.c_str(), nullptr};
    conn_ = pq->connectdbParams(keys, values, 1);
    if (!conn_) {
        error_ = "out of memory";
        failure_ = Failure::Other;
        return false;
    }
    if (pq->status(conn_) != CONNECTION_OK) {
        error_ = trimmed(pq->errorMessage(conn_));
        failure_ = classify(error_);
        close();
        return false;
    }
    // The server's notices ("already exists, skipping") are not for the user.
    pq->setNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    return true;
}

void Connection::close() {
    if (conn_) Client()->finish(conn_);
    conn_ = nullptr;
    awaiting_ = false;
    broken_ = false;
}

bool Connection::isLost() const { return !conn_ || broken_ || Client()->status(conn_) == CONNECTION_BAD; }

Result Connection::execute(std::string_view sql, const std::vector<Param>& params) {
    if (!send(sql, params)) return Result();
    return take();
}

bool Connection::send(std::string_view sql, const std::vector<Param>& params) {
    if (!conn_) {
        error_ = "not connected";
        return false;
    }
    if (awaiting_) take();
    const std::string text(sql);
    const ParamArrays values(params);
    const ClientCalls* pq = Client();
    if (!pq->sendQueryParams(conn_, text.c_str(), static_cast<int>(values.values.size()), nullptr,
                             values.values.data(), nullptr, nullptr, 0)) {
        error_ = trimmed(pq->errorMessage(conn_));
        broken_ = true;
        return false;
    }
    awaiting_ = true;
    return true;
}

Result Connection::take() {
    if (!conn_ || !awaiting_) return Result();
    awaiting_ = false;
    // The last answer counts; the rest of a single statement's are drained.
    const ClientCalls* pq = Client();
    Result last;
    while (PGresult* next = pq->getResult(conn_)) last = Result(next);
    if (!last.ok()) {
        error_ = last.error();
        if (error_ == "no answer from the server") error_ = trimmed(pq->errorMessage(conn_));
        // Failures libpq makes up itself (no SQLSTATE) mean the connection
        // broke; so do the server's "connection exception" and "operator
        // intervention" classes (a shutdown ends the session).
        const std::string state = last.sqlState();
        if (state.empty() || state.starts_with("08") || state.starts_with("57P")) broken_ = true;
    }
    return last;
}

} // namespace pg
