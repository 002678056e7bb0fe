#pragma once
// Progress of a long command on the error stream: one line rewritten in
// place on a terminal, an occasional plain line when the stream goes to a
// file or a pipe, where rewritten lines would only pile up.
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace desk::cli {

class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool terminal, std::string what, std::int64_t total);
    void update(std::int64_t done);
    // Work whose size is learnt once it has begun tells it here.
    void setTotal(std::int64_t total) { total_ = total; }
    // Ends the rewritten line so later messages start on a line of their own.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    void show(std::int64_t done);

    std::ostream& err_;
    bool terminal_;
    std::string what_;
    std::int64_t total_;
    std::int64_t last_ = 0;
    Clock::time_point shown_;
};

} // namespace desk::cli
