#pragma once
// File descriptors owned by one object, and waiting on them against a
// deadline. Every blocking step of the transports goes through waitFor so no
// call outlives the session's time-out.
#include <chrono>
#include <utility>

namespace visa::backends {

using Clock = std::chrono::steady_clock;

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

enum class WaitResult { Ready, TimedOut, Failed, Interrupted };

// Waits until fd shows one of `events` (POLLIN, POLLOUT), an error or a hang-up,
// or the deadline passes. A deadline already past still checks once. Ends
// with Interrupted as soon as the waits of the process are interrupted (see
// WaitInterrupt.h).
WaitResult waitFor(int fd, short events, Clock::time_point deadline);

// Adds a duration to now without overflowing for very long time-outs.
Clock::time_point deadlineAfter(std::chrono::milliseconds timeout);

bool setNonBlocking(int fd, bool on = true);

} // namespace visa::backends
