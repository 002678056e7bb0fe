#pragma once
// One answer of the server, freed when the object goes.
#include <cstdint>
#include <optional>
#include <string>

struct pg_result;

namespace pg {

class Result {
public:
    Result() = default;
    explicit Result(pg_result* result) : result_(result) {}
    ~Result();
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    Result& operator=(Result&& other) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    // Whether the statement ran (commands and queries alike).
    bool ok() const;
    int rows() const;
    // Rows an INSERT, UPDATE or DELETE touched.
    std::int64_t affectedRows() const;
    bool isNull(int row, int column) const;
    std::string text(int row, int column) const;
    std::optional<std::int64_t> integer(int row, int column) const;
    // The server's message, or empty when it ran.
    std::string error() const;
    // The five-character SQLSTATE of a failure, or empty.
    std::string sqlState() const;

private:
    pg_result* result_ = nullptr;
};

} // namespace pg
