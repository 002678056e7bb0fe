#pragma once
// Dates and times as record files keep them. Both columns hold text of the
// form "YYYY-MM-DD HH:MM:SS": the engine's date functions read it, it sorts
// in time order, a user sees it as it is in the sqlite3 shell, and seconds
// stay exact. A reading's time of day carries the zero date 1899-12-30, the
// day the old record files counted from, so "date and time" readers show it
// the way they always did.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace desk {

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const TimeOfDay&) const = default;
};

struct LocalDateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;

    TimeOfDay timeOfDay() const { return {hour, minute, second}; }
    bool operator==(const LocalDateTime&) const = default;
};

// The zero date that a reading's time of day is stored with.
LocalDateTime OnZeroDate(TimeOfDay time);

// Where "now" comes from; tests put their own clock in.
using Clock = std::function<LocalDateTime()>;
LocalDateTime SystemNow();

// "YYYY-MM-DD HH:MM:SS".
std::string FormatStoredDateTime(const LocalDateTime& t);
// Reads "YYYY-MM-DD HH:MM:SS" (a 'T' between date and time is accepted);
// nothing for any other text or an impossible field.
std::optional<LocalDateTime> ParseStoredDateTime(std::string_view text);

// "%y / %m / %d -- %H : %M : %S": how lists show a record's start.
std::string FormatLabelDateTime(const LocalDateTime& t);

} // namespace desk
