/*
 * Hands out reading stamps as the wall time at start plus the steady clock's elapsed time, forced
 * to rise strictly, and turns stamps into local date-time text. ReadingStamps starts on the first
 * Next() unless Start() was called before it. FormatIsoLocal relies on ToLocalStamp and falls back
 * to the raw number.
 */
#include "desk/records/store/ReadingStamps.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

namespace desk {

StampSources SystemStampSources() {
    using namespace std::chrono;
    return {[] { return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count(); },
            [] { return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(); }};
}

ReadingStamps::ReadingStamps(StampSources sources) : sources_(std::move(sources)) {
    // Either source being empty replaces both with the system clocks, so the start time and the
    // elapsed time always come from one pair of clocks.
    if (!sources_.steadyMs || !sources_.wallMs) sources_ = SystemStampSources();
}

void ReadingStamps::Start() {
    wallAtStart_ = sources_.wallMs();
    steadyAtStart_ = sources_.steadyMs();
    last_ = 0;
    started_ = true;
}

std::int64_t ReadingStamps::Next() {
    if (!started_) Start();
    std::int64_t stamp = wallAtStart_ + (sources_.steadyMs() - steadyAtStart_);
    // A last_ of 0 means that no stamp has been given yet; for example, two readings that both
    // compute 1000 get the stamps 1000 and 1001.
    if (last_ != 0 && stamp <= last_) stamp = last_ + 1;
    last_ = stamp;
    return stamp;
}

std::optional<LocalStamp> ToLocalStamp(std::int64_t stampMs) {
    std::int64_t seconds = stampMs / 1000;
    std::int64_t millisecond = stampMs % 1000;
    // Division truncates toward zero, so -1500 ms first gives -1 s and -500; the adjustment turns
    // this into -2 s and 500 ms, which is the second before plus a positive remainder.
    if (millisecond < 0) millisecond += 1000, --seconds;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (t != seconds || localtime_r(&t, &local) == nullptr) return std::nullopt;
    // tm_year counts from 1900; compared before adding, so no year overflows.
    if (local.tm_year < -1900 || local.tm_year > 9999 - 1900) return std::nullopt;
    return LocalStamp{{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec},
                      static_cast<int>(millisecond)};
}

std::string FormatIsoLocal(std::int64_t stampMs) {
    const std::optional<LocalStamp> s = ToLocalStamp(stampMs);
    if (!s) return std::to_string(stampMs);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", s->at.year, s->at.month, s->at.day,
                  s->at.hour, s->at.minute, s->at.second, s->millisecond);
    return text;
}

} // namespace desk
