#include "desk/records/ReadingReply.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace desk {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The C locale, so a decimal point is a point whatever the user's locale.
locale_t cLocale() {
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return c;
}

} // namespace

double LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++mantissaDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    // Only the decimal characters found above reach strtod, so hexadecimal
    // numbers, "inf" and "nan" are never read from a reply.
    const std::string number(text.substr(start, i - start));
    if (locale_t c = cLocale()) return strtod_l(number.c_str(), nullptr, c);
    return std::strtod(number.c_str(), nullptr);
}

MeterReading ParseBurstReply(std::string_view reply) {
    MeterReading reading;
    const std::size_t comma = reply.find(',');
    if (comma != std::string_view::npos) {
        reading.value = LeadingNumber(reply.substr(0, comma));
        reading.secondValue = LeadingNumber(reply.substr(comma + 1));
    } else {
        reading.value = LeadingNumber(reply.substr(0, 15));
    }
    return reading;
}

} // namespace desk
