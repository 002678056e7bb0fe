#include "desk/ship/ReadingClock.h"

#include <ctime>

namespace desk::ship {

namespace {

constexpr int kHalfDaySeconds = 12 * 3600;

int secondsOf(const TimeOfDay& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

// The calendar day after the given one.
LocalDateTime nextDay(LocalDateTime t) {
    std::tm day{};
    day.tm_year = t.year - 1900;
    day.tm_mon = t.month - 1;
    day.tm_mday = t.day + 1;
    day.tm_hour = 12;
    const std::time_t normalised = ::timegm(&day);
    std::tm out{};
    // At noon -1 is no valid answer but the failure; a day the calendar cannot reach stays as it is.
    if (normalised == static_cast<std::time_t>(-1) || ::gmtime_r(&normalised, &out) == nullptr) return t;
    t.year = out.tm_year + 1900;
    t.month = out.tm_mon + 1;
    t.day = out.tm_mday;
    return t;
}

} // namespace

std::int64_t LocalToEpochMs(const LocalDateTime& local) {
    std::tm t{};
    t.tm_year = local.year - 1900;
    t.tm_mon = local.month - 1;
    t.tm_mday = local.day;
    t.tm_hour = local.hour;
    t.tm_min = local.minute;
    t.tm_sec = local.second;
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t)) * 1000;
}

std::optional<LocalDateTime> EpochMsToLocal(std::int64_t ms) {
    // Whole seconds rounded down, without stepping below the range first.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    std::tm t{};
    if (::localtime_r(&seconds, &t) == nullptr) return std::nullopt;
    return LocalDateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::int64_t ReadingClock::Next(std::optional<TimeOfDay> time, std::optional<std::int64_t> stampMs) {
    if (stampMs) {
        // A stamp without a local date leaves the day reckoning at the reading before.
        if (const auto local = EpochMsToLocal(*stampMs)) previous_ = *local;
        return *stampMs;
    }
    if (time) {
        LocalDateTime taken = previous_;
        if (secondsOf(previous_.timeOfDay()) - secondsOf(*time) > kHalfDaySeconds) taken = nextDay(taken);
        taken.hour = time->hour;
        taken.minute = time->minute;
        taken.second = time->second;
        previous_ = taken;
    }
    // A reading without a time is taken to follow the one before at once.
    return LocalToEpochMs(previous_);
}

} // namespace desk::ship
