#pragma once
// One field value as the engine hands it over: NULL, an integer, a double or
// text. Readers ask for a number and learn whether there was one.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace db {

class Value {
public:
    Value() = default;  // NULL
    Value(std::nullptr_t) {}
    Value(double v) : data_(v) {}
    Value(int v) : data_(static_cast<std::int64_t>(v)) {}
    Value(std::int64_t v) : data_(v) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(const char* v) : data_(std::string(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(data_); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(data_); }
    bool isDouble() const { return std::holds_alternative<double>(data_); }
    bool isText() const { return std::holds_alternative<std::string>(data_); }

    // A number for integers and doubles; nothing for NULL and text, so a
    // missing value is never taken for 0.
    std::optional<double> toDouble() const;
    std::optional<std::int64_t> toInteger() const;
    // The text of a text value; empty otherwise.
    const std::string& text() const;

    bool operator==(const Value& other) const = default;

    const std::variant<std::monostate, std::int64_t, double, std::string>& data() const { return data_; }

private:
    std::variant<std::monostate, std::int64_t, double, std::string> data_;
};

} // namespace db
