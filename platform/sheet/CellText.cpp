/*
 * Turns a cell's value and number format into the text it shows, and estimates that text's width
 * in characters. With no format, numbers are written with up to ten significant digits.
 * FormattedText walks a date format code by code over the parts DateFromSerial returns.
 * DisplayWidth measures a formatted number or date by the length of its format, so the width does
 * not depend on the value; other values are measured by their code points.
 */
#include "platform/sheet/CellText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace sheet {

namespace {

// Counts code points, not bytes: only bytes of the form 10xxxxxx continue a character, so "é" (two
// bytes) counts 1.
std::size_t Utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Shown length of a date or number format: each code letter stands for its
// digits ("h" still shows two for most hours), literals in quotes count as written.
std::size_t FormatLength(const std::string& f) {
    std::size_t n = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) {
            ++n;
            continue;
        }
        if (c == '\\' && i + 1 < f.size()) {
            ++n;
            ++i;
            continue;
        }
        if (c == ';') break;  // the first section is enough
        // Brackets show nothing, but the codes inside them still count, so "[h]" measures 2.
        if (c == '[' || c == ']') continue;
        // A lone h counts 2, so "h:mm" measures 5 as "hh:mm" does; the neighbour checks keep each
        // letter of "hh" at one.
        if ((c == 'h' || c == 'H') && (i + 1 >= f.size() || (f[i + 1] != 'h' && f[i + 1] != 'H')) &&
            (i == 0 || (f[i - 1] != 'h' && f[i - 1] != 'H'))) {
            n += 2;
            continue;
        }
        ++n;
    }
    return n;
}

}  // namespace

std::string ShownText(const Cell& cell) {
    const Variant& v = cell.value;
    // Only an unformatted number gets %.10G: ten significant digits, trailing zeros dropped,
    // exponent form for very large or small values; 1/3 gives "0.3333333333".
    if (v.IsNumber() && cell.format.numberFormat.empty()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.10G", v.number());
        return buf;
    }
    return v.ToText();
}

double DisplayWidth(const Cell& cell) {
    double width = 0;
    const Variant& v = cell.value;
    if (v.IsEmpty()) return 0;
    // Example: "yyyy-mm-dd" measures 10 whatever the date, and bold "12345" measures 5.5.
    if ((v.IsDate() || v.IsNumber()) && !cell.format.numberFormat.empty())
        width = static_cast<double>(FormatLength(cell.format.numberFormat));
    else
        width = static_cast<double>(Utf8Length(ShownText(cell)));
    // Bold glyphs run about a tenth wider.
    return cell.format.bold ? width * 1.1 : width;
}

namespace {

// Any unquoted y, d, h or s makes a date format; m alone could be month or minute, so "mm" alone
// is not enough.
bool IsDateFormat(const std::string& f) {
    bool quoted = false;
    for (char c : f) {
        if (c == '"') quoted = !quoted;
        else if (!quoted && (c == 'y' || c == 'Y' || c == 'd' || c == 'D' || c == 'h' || c == 'H' || c == 's' ||
                             c == 'S'))
            return true;
    }
    return false;
}

}  // namespace

std::string FormattedText(const Variant& value, const std::string& numberFormat) {
    if (!(value.IsNumber() || value.IsDate()) || !IsDateFormat(numberFormat)) {
        if (value.IsNumber() && (numberFormat.empty() || numberFormat == "General")) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.10G", value.number());
            return buf;
        }
        return value.ToText();
    }
    // Tenths of a second are shown rounded, so round the serial to them first.
    const bool tenths = numberFormat.find(".0") != std::string::npos;
    // 864000 steps a day are tenths of a second: 12:00:00.46 becomes 12:00:00.5 under a ".0"
    // format and 12:00:00 otherwise.
    const double step = tenths ? 864000.0 : 86400.0;
    const DateParts d = DateFromSerial(std::round(value.number() * step) / step);
    // The epsilon keeps a second that comes back as 4.9999999 from flooring to 4.
    const int wholeSeconds = static_cast<int>(std::floor(d.second + 1e-6));
    std::string out;
    bool afterHour = false;
    const std::string& f = numberFormat;
    for (std::size_t i = 0; i < f.size();) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
        std::size_t run = 1;
        while (i + run < f.size() && std::tolower(static_cast<unsigned char>(f[i + run])) == c) ++run;
        char buf[16];
        auto two = [&](int n, bool padded) {
            std::snprintf(buf, sizeof buf, padded ? "%02d" : "%d", n);
            out += buf;
        };
        if (c == 'y') {
            two(run >= 4 ? d.year : d.year % 100, true);
        } else if (c == 'm') {
            // Minutes right after an hour (or before seconds), else the month.
            std::size_t next = i + run;
            while (next < f.size() && (f[next] == ':' || f[next] == ' ')) ++next;
            // In "d/m/yyyy" the m is the month; in "h:mm" it is minutes because it follows an
            // hour, and in "mm:ss" because an s follows past colons and spaces.
            const bool minutes = afterHour || (next < f.size() && (f[next] == 's' || f[next] == 'S'));
            two(minutes ? d.minute : d.month, run >= 2);
            afterHour = false;
        } else if (c == 'd') {
            two(d.day, run >= 2);
        } else if (c == 'h') {
            two(d.hour, run >= 2);
            afterHour = true;
        } else if (c == 's') {
            two(wholeSeconds, run >= 2);
        } else if (c == '.' && i + 1 < f.size() && f[i + 1] == '0') {
            // One digit of tenths is written and further zeros in the format are skipped, so ".00"
            // also shows one digit.
            const int tenth = static_cast<int>(std::floor((d.second - wholeSeconds) * 10 + 1e-6));
            out += '.';
            out += static_cast<char>('0' + std::clamp(tenth, 0, 9));
            i += 2;
            while (i < f.size() && f[i] == '0') ++i;
            continue;
        } else if (c == '"') {
            const std::size_t end = f.find('"', i + 1);
            out += f.substr(i + 1, (end == std::string::npos ? f.size() : end) - i - 1);
            i = end == std::string::npos ? f.size() : end + 1;
            continue;
        } else if (c == '\\' && i + 1 < f.size()) {
            out += f[i + 1];
            i += 2;
            continue;
        } else {
            out.append(run, f[i]);
        }
        i += run;
    }
    return out;
}

}  // namespace sheet
