/*
 * Converts between doubles and decimal text with std::to_chars and std::from_chars. FormatFixed
 * grows its buffer until to_chars fits, and FormatTrimmed trims that function's six-decimal
 * output. ParseLeadingNumber first scans the text by hand to find where the number ends and to
 * estimate its decimal magnitude. It then hands exactly that span to from_chars, and the magnitude
 * picks infinity or zero when from_chars reports the value out of range.
 */
#include "desk/app/NumberText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace desk {

std::string FormatFixed(double value, int precision) {
    std::string out(64, '\0');
    while (true) {
        const auto [end, ec] = std::to_chars(out.data(), out.data() + out.size(), value,
                                             std::chars_format::fixed, precision);
        if (ec == std::errc{}) {
            out.resize(static_cast<std::size_t>(end - out.data()));
            return out;
        }
        // The buffer grows 64, 256, 1024, ... until the output fits, so a large precision only
        // takes more rounds.
        out.resize(out.size() * 4);  // the largest double needs about 330 characters
    }
}

std::optional<double> ParseLeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // The sign is read here and applied at the end, because from_chars does not accept a leading
    // '+'.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t start = i;
    auto isDigit = [&](std::size_t k) { return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); };

    // Decimal exponent of the first significant digit, for out-of-range values.
    long magnitude = 0;
    bool significant = false;
    std::size_t end = start;
    // Counts integer digits from the first nonzero one: "00123.4" gives magnitude 3.
    for (; isDigit(end); ++end) {
        if (text[end] != '0') significant = true;
        if (significant) ++magnitude;
    }
    bool anyDigit = end > start;
    if (end < text.size() && text[end] == '.') {
        std::size_t k = end + 1;
        // With no nonzero integer digit, each zero after the point lowers the magnitude: "0.001"
        // gives -2.
        for (; isDigit(k); ++k) {
            if (!significant && text[k] != '0') significant = true;
            if (!significant) --magnitude;
        }
        anyDigit = anyDigit || k > end + 1;
        end = k;
    }
    // A sign or point with no digit is no number: "-" and ".e5" give nullopt.
    if (!anyDigit) return std::nullopt;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t k = end + 1;
        bool negativeExponent = false;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) negativeExponent = text[k++] == '-';
        long exponent = 0;
        const std::size_t exponentStart = k;
        // The exponent saturates at 1000000 so a long digit run cannot overflow long; such a value
        // is out of range anyway.
        for (; isDigit(k); ++k) exponent = std::min(exponent * 10 + (text[k] - '0'), 1000000L);
        if (k > exponentStart) {  // "1e" or "1e+" keeps just the mantissa
            end = k;
            magnitude += negativeExponent ? -exponent : exponent;
        }
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone here: beyond the range is an
        // overload-sized number, below it is zero.
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc{} || ptr != text.data() + end) {
        return std::nullopt;
    }
    // Negating last turns an overflowing "-1e999" into negative infinity.
    return negative ? -value : value;
}

double TextToNumber(std::string_view text) { return ParseLeadingNumber(text).value_or(0.0); }

std::string FormatTrimmed(double value) {
    std::string text = FormatFixed(value, 6);
    if (text.find('.') == std::string::npos) return text;  // "inf", "nan"
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

} // namespace desk
