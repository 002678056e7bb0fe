/*
 * Converts between typed cell values and text. The factories and kind() wrap the late-bound
 * automation value and fold its kinds into five, and ToText, ToNumber, ToBoolean and operator==
 * follow the cell's display rules. ReadTypedInput decides what a typed entry becomes by trying in
 * turn a forced text, a plain number, TRUE/FALSE and a time of day, with Trim, ParsePlainNumber,
 * EqualsNoCase and ParseTimeOfDay as helpers. DateSerial and DateFromSerial map calendar dates to
 * day counts from 1899-12-30 and back through std::chrono.
 */
#include "platform/sheet/Variant.h"

#include "platform/sheet/AutomationError.h"

#include <chrono>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace sheet {

Variant Variant::Text(std::string text) { return Variant(automation::Variant::Text(std::move(text))); }
Variant Variant::Number(double number) { return Variant(automation::Variant::Double(number)); }
Variant Variant::Date(double serial) { return Variant(automation::Variant::Date(serial)); }
Variant Variant::Boolean(bool value) { return Variant(automation::Variant::Boolean(value)); }

Variant::Kind Variant::kind() const {
    // Integer and Double both become Number, so an integer from a late-bound call compares and
    // prints like any number; Object has no kind here and reads as Empty.
    switch (automation::Variant::kind()) {
    case automation::Variant::Kind::Text: return Kind::Text;
    case automation::Variant::Kind::Integer:
    case automation::Variant::Kind::Double: return Kind::Number;
    case automation::Variant::Kind::Date: return Kind::Date;
    case automation::Variant::Kind::Boolean: return Kind::Boolean;
    case automation::Variant::Kind::Empty:
    case automation::Variant::Kind::Object: break;
    }
    return Kind::Empty;
}

namespace {

std::string PlainNumber(double x) {
    if (!std::isfinite(x)) return std::isnan(x) ? "NaN" : (x > 0 ? "INF" : "-INF");
    char buf[64];
    // Up to 15 significant digits, in fixed or exponent form, so 0.1 + 0.2 prints "0.3" and 1e20
    // prints "1E+20".
    std::snprintf(buf, sizeof buf, "%.15G", x);
    return buf;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool ParsePlainNumber(std::string_view s, double& out) {
    s = Trim(s);
    // std::from_chars takes neither leading blanks nor a plus sign, hence the trim and the strip.
    // The whole text must be consumed, so "1:30" fails, and "inf", "nan" and an overflowing
    // "1e400" are refused.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size() && std::isfinite(out);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // ASCII-only case folding; any other byte must match exactly.
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// "h:mm", "h:mm:ss" or "h:mm:ss.f": the fraction of a day, or -1.
double ParseTimeOfDay(std::string_view s, bool& withSeconds) {
    int parts[3] = {0, 0, 0};
    double fraction = 0;
    int count = 0;
    std::size_t i = 0;
    while (count < 3) {
        std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        // Each part has one or two digits, so "123:00" and ":30" are refused.
        if (i == start || i - start > 2) return -1;
        parts[count++] = std::stoi(std::string(s.substr(start, i - start)));
        if (i == s.size()) break;
        if (s[i] == ':' && count < 3) {
            ++i;
            continue;
        }
        // A fraction is allowed only after the seconds: ".5" is read as "0.5" and added to them.
        if (s[i] == '.' && count == 3) {
            double f = 0;
            if (!ParsePlainNumber("0" + std::string(s.substr(i)), f)) return -1;
            fraction = f;
            i = s.size();
            break;
        }
        return -1;
    }
    if (i != s.size() || count < 2) return -1;
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return -1;
    withSeconds = count == 3;
    // "13:05" gives (46800 + 300) / 86400, about 0.545139, and "7:30:15.5" gives 27015.5 / 86400.
    return (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2] + fraction) / 86400.0;
}

}  // namespace

std::string Variant::ToText() const {
    switch (kind()) {
    case Kind::Empty: return {};
    case Kind::Text: return text();
    // A boolean keeps 1 or 0 as its number.
    case Kind::Boolean: return number() != 0 ? "TRUE" : "FALSE";
    case Kind::Number:
    case Kind::Date: return PlainNumber(number());
    }
    return {};
}

double Variant::ToNumber() const {
    switch (kind()) {
    case Kind::Empty: return 0;
    case Kind::Text: {
        double x = 0;
        if (ParsePlainNumber(text(), x)) return x;
        Fail(errors::kTypeMismatch, "Type mismatch: \"" + text() + "\" is not a number");
    }
    default: return number();
    }
}

bool Variant::ToBoolean() const {
    if (kind() == Kind::Text) {
        if (EqualsNoCase(text(), "TRUE")) return true;
        if (EqualsNoCase(text(), "FALSE")) return false;
    }
    // Any text other than TRUE or FALSE goes through ToNumber, so "0" is false, "2" is true and
    // "yes" is a type mismatch.
    return ToNumber() != 0;
}

bool operator==(const Variant& a, const Variant& b) {
    // Kinds must match first, so a date serial never equals the same number stored as a Number.
    if (a.kind() != b.kind()) return false;
    if (a.kind() == Variant::Kind::Text) return a.text() == b.text();
    return a.number() == b.number();
}

double DateSerial(int year, int month, int day, int hour, int minute, double second) {
    using namespace std::chrono;
    // Day 0 is 1899-12-30, so 1900-03-01 gives 61 and noon adds 0.5.
    const sys_days base = sys_days(std::chrono::year(1899) / December / 30);
    const sys_days date = sys_days(std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
                                   std::chrono::day(static_cast<unsigned>(day)));
    const double days = static_cast<double>((date - base).count());
    return days + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

DateParts DateFromSerial(double serial) {
    using namespace std::chrono;
    DateParts p;
    // floor keeps the time part non-negative: serial -0.25 becomes day -1 (1899-12-29) at 18:00.
    double whole = std::floor(serial);
    double secs = (serial - whole) * 86400.0;
    // Round to the millisecond so that 13:00:00 does not come back as 12:59:59.999.
    secs = std::round(secs * 1000.0) / 1000.0;
    // Rounding can reach a full day: 0.9999999999 gives 86399.99999 seconds, which rounds to
    // 86400.000 and becomes 00:00 of the next day.
    if (secs >= 86400.0) {
        secs -= 86400.0;
        whole += 1;
    }
    const sys_days base = sys_days(std::chrono::year(1899) / December / 30);
    const year_month_day ymd(base + days(static_cast<long>(whole)));
    p.year = static_cast<int>(ymd.year());
    p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    p.hour = static_cast<int>(secs / 3600);
    secs -= p.hour * 3600.0;
    p.minute = static_cast<int>(secs / 60);
    p.second = secs - p.minute * 60.0;
    return p;
}

Variant ReadTypedInput(const std::string& text, std::string* numberFormat) {
    if (numberFormat) numberFormat->clear();
    // The apostrophe is checked before trimming, so only one in the very first position forces
    // text, and it is dropped.
    if (!text.empty() && text.front() == '\'') return Variant::Text(text.substr(1));
    std::string_view t = Trim(text);
    // An empty entry becomes Empty, but an entry of blanks only stays text with its blanks.
    if (t.empty()) return text.empty() ? Variant() : Variant::Text(text);
    double x = 0;
    // A number is tried before TRUE/FALSE and times, and only a time sets a number format.
    if (ParsePlainNumber(t, x)) return Variant::Number(x);
    if (EqualsNoCase(t, "TRUE")) return Variant::Boolean(true);
    if (EqualsNoCase(t, "FALSE")) return Variant::Boolean(false);
    bool withSeconds = false;
    const double time = ParseTimeOfDay(t, withSeconds);
    if (time >= 0) {
        if (numberFormat) *numberFormat = withSeconds ? "h:mm:ss" : "h:mm";
        return Variant::Date(time);
    }
    // Text that matches nothing is kept untrimmed.
    return Variant::Text(text);
}

}  // namespace sheet
