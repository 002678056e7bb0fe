/*
 * Case folding and blank trimming restricted to ASCII, plus number parsing and formatting that
 * ignore the C locale. The parser uses parseDecimalPrefix to read numeric parameters, and the
 * reply code uses the two formatters to print them.
 */
#include "sim/model/ScpiText.h"

#include <charconv>
#include <cmath>

namespace sim {

char asciiUpper(char c)
{
    // Only a-z is folded. Every other byte, including non-ASCII, is returned unchanged whatever
    // the locale.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string toUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = asciiUpper(c);
    return out;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    // Different lengths can never match, so the byte loop runs only for equal sizes.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    return true;
}

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}

std::optional<double> parseDecimalPrefix(std::string_view text, std::size_t& consumed, bool& outOfRange)
{
    // The grammar is checked here so that from_chars never sees "inf", "nan"
    // or hexadecimal forms, which are not SCPI numbers.
    outOfRange = false;
    std::size_t i = 0;
    bool negative = false;
    // The sign is consumed here and applied at the end, because from_chars rejects a leading '+'.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // At least one digit must appear on either side of the point, so ".", "+" or "-." alone return
    // nothing.
    if (digits == 0)
        return std::nullopt;
    // An exponent counts only when digits follow it. "1E" consumes just "1", and "2.5E3V" consumes
    // 5 characters, giving 2500.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    double value = 0.0;
    const char* first = text.data() + mantissaStart;
    const char* last = text.data() + i;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    // A value too large for a double is still consumed but comes back as 0 with outOfRange set, so
    // callers can tell it apart from a syntax error.
    if (result.ec == std::errc::result_out_of_range) {
        outOfRange = true;
        value = 0.0;
    } else if (result.ec != std::errc() || result.ptr != last) {
        return std::nullopt;
    }
    consumed = i;
    return negative ? -value : value;
}

std::string formatScpiNumber(double value)
{
    // A non-finite value is printed as "+9.90000000E+37".
    if (!std::isfinite(value))
        value = 9.9e37;
    char buffer[64];
    // There are 8 digits after the point. to_chars writes 0.005 as "5.00000000e-03", which becomes
    // "+5.00000000E-03" after the case change and the added sign.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 8);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c == 'e')
            c = 'E';
    if (text.empty() || text.front() != '-')
        text.insert(text.begin(), '+');
    return text;
}

std::string formatFixed15(double value)
{
    // A non-finite value, or a to_chars failure, gives zero with 15 decimals.
    if (!std::isfinite(value))
        value = 0.0;
    // Large enough for any double in fixed notation with 15 decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 15);
    if (result.ec != std::errc())
        return "0.000000000000000";
    return std::string(buffer, result.ptr);
}

} // namespace sim
