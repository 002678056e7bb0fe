/*
 * Converts between doubles and edit-box texts with std::from_chars and std::to_chars, which do not
 * depend on the locale. Parsing accepts only a whole text that reads as a finite number.
 */
#include "desk/settings/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace desk::settings {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Keeps only the characters to_chars wrote, and returns an empty text when it reports an error.
std::string ToChars(double value, std::chars_format format, int precision) {
    // Room for the 309 integer digits of the largest double plus sign, point
    // and the decimals asked for.
    std::string text(static_cast<std::size_t>(330 + (precision > 0 ? precision : 0)), '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
    text.resize(result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - text.data()) : 0);
    return text;
}

} // namespace

std::optional<double> ParseNumberBox(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    // from_chars accepts no leading '+', so one is dropped here. A sign right after it, as in
    // "++1" or "+-1", is refused rather than read as a second sign.
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string FormatNumberBox(double value) {
    return ToChars(value, std::chars_format::general, 15);
}

} // namespace desk::settings
