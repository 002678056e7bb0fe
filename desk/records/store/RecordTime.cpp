/*
 * Converts between the calendar fields of LocalDateTime and the two text forms record files and
 * lists use, and reads the local clock. Stored text is fixed-width and zero-padded, so
 * ParseStoredDateTime reads back what FormatStoredDateTime writes.
 */
#include "desk/records/store/RecordTime.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace desk {

// Only the clock fields are copied; the date keeps the struct's default zero date.
LocalDateTime OnZeroDate(TimeOfDay time) {
    LocalDateTime t;
    t.hour = time.hour;
    t.minute = time.minute;
    t.second = time.second;
    return t;
}

LocalDateTime SystemNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Only a clock set beyond the calendar fails here; its UTC time is still the best answer.
    if (localtime_r(&now, &local) == nullptr && gmtime_r(&now, &local) == nullptr) return {};
    // struct tm counts years from 1900 and months from 0, so both are shifted back to calendar
    // numbers.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string FormatStoredDateTime(const LocalDateTime& t) {
    // The buffer is larger than the 19 characters of normal output, so even fields far outside
    // their ranges cannot make snprintf cut the text short.
    char text[128];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

namespace {

// Reads exactly `width` digits at `pos`.
bool digits(std::string_view text, std::size_t pos, std::size_t width, int& out) {
    // Fails when the field would run past the end of the text.
    if (pos + width > text.size()) return false;
    for (std::size_t i = pos; i < pos + width; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    std::from_chars(text.data() + pos, text.data() + pos + width, out);
    return true;
}

} // namespace

std::optional<LocalDateTime> ParseStoredDateTime(std::string_view text) {
    LocalDateTime t;
    // Fixed layout: separators at offsets 4, 7, 10, 13 and 16 and exactly 19 characters, so a
    // missing zero pad is refused.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != ' ' && text[10] != 'T') ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    if (!digits(text, 0, 4, t.year) || !digits(text, 5, 2, t.month) || !digits(text, 8, 2, t.day) ||
        !digits(text, 11, 2, t.hour) || !digits(text, 14, 2, t.minute) || !digits(text, 17, 2, t.second))
        return std::nullopt;
    // A second of 60 is accepted, for a leap second.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 60)
        return std::nullopt;
    return t;
}

std::string FormatLabelDateTime(const LocalDateTime& t) {
    char text[128];
    // The year is shown with two digits only (year % 100); every other field is zero-padded to
    // two.
    std::snprintf(text, sizeof text, "%02d / %02d / %02d -- %02d : %02d : %02d", t.year % 100, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

} // namespace desk
