/*
 * Owns descriptors and turns time-outs into deadlines that cannot overflow. It waits on a
 * descriptor together with the interruption pipe, so one poll ends on readiness, the deadline or
 * an interruption, whichever comes first.
 */
#include "platform/visa/backends/Fd.h"

#include "platform/visa/WaitInterrupt.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace visa::backends {

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

WaitResult waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto now = Clock::now();
        int waitMs = 0;
        if (deadline > now) {
            // Rounded up, so a wait never ends just before its deadline and spins.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
            waitMs = left > INT_MAX ? INT_MAX : static_cast<int>(left);
        }
        // Checked on every pass: a byte in the pipe wakes the poll, and the loop returns here on
        // its next turn.
        if (waitsInterrupted()) return WaitResult::Interrupted;
        pollfd p[2] = {{fd, events, 0}, {waitInterruptFd(), POLLIN, 0}};
        // Polls only the descriptor while the interruption pipe does not exist yet.
        const int n = ::poll(p, p[1].fd >= 0 ? 2 : 1, waitMs);
        if (n > 0 && p[0].revents) return WaitResult::Ready;  // errors and hang-ups show on the next call
        if (n > 0) continue;  // the interruption: seen at the top
        // EINTR loops, and the remaining time is computed afresh.
        if (n < 0 && errno != EINTR) return WaitResult::Failed;
        // A poll that returns early with nothing ready loops again. A deadline already past gives
        // a zero-length poll and then TimedOut.
        if (n == 0 && Clock::now() >= deadline) return WaitResult::TimedOut;
    }
}

Clock::time_point deadlineAfter(std::chrono::milliseconds timeout) {
    const auto now = Clock::now();
    // Time left before the clock's maximum. A time-out at least that long gives time_point::max
    // instead of wrapping round to a past time.
    const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
    return timeout >= room ? Clock::time_point::max() : now + timeout;
}

bool setNonBlocking(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    // A failed F_GETFL returns false without touching the flags.
    return flags >= 0 && ::fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

} // namespace visa::backends
