/*
 * Shows a command's progress on the error stream. update keeps the latest count and calls show
 * only once the period since the last showing has passed: 100 ms on a terminal, 5 s otherwise.
 */
#include "desk/cli/Progress.h"

#include <ostream>

namespace desk::cli {

namespace {
constexpr auto kTerminalPeriod = std::chrono::milliseconds(100);
constexpr auto kLinePeriod = std::chrono::seconds(5);
} // namespace

ProgressLine::ProgressLine(std::ostream& err, bool terminal, std::string what, std::int64_t total)
    : err_(err), terminal_(terminal), what_(std::move(what)), total_(total), shown_(Clock::now()) {}

void ProgressLine::show(std::int64_t done) {
    if (terminal_) {
        err_ << '\r' << what_ << ": " << done << " of " << total_ << " readings" << std::flush;
    } else {
        err_ << what_ << ": " << done << " of " << total_ << " readings\n" << std::flush;
    }
    shown_ = Clock::now();
}

void ProgressLine::update(std::int64_t done) {
    last_ = done;
    const auto period = terminal_ ? std::chrono::duration_cast<Clock::duration>(kTerminalPeriod)
                                  : std::chrono::duration_cast<Clock::duration>(kLinePeriod);
    if (Clock::now() - shown_ >= period) show(done);
}

void ProgressLine::finish() {
    // Off a terminal every showing already ended its line, so there is nothing to finish.
    if (!terminal_) return;
    show(last_);
    err_ << '\n';
}

} // namespace desk::cli
