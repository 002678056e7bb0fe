/*
 * Reads a field value back as a number or as text, reporting absence instead of inventing a zero.
 */
#include "platform/db/Value.h"

namespace db {

std::optional<double> Value::toDouble() const {
    if (const auto* d = std::get_if<double>(&data_)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<std::int64_t> Value::toInteger() const {
    if (const auto* i = std::get_if<std::int64_t>(&data_)) return *i;
    // A double yields nothing rather than being truncated, so 2.5 gives no integer.
    return std::nullopt;
}

const std::string& Value::text() const {
    static const std::string empty;
    if (const auto* s = std::get_if<std::string>(&data_)) return *s;
    return empty;
}

} // namespace db
