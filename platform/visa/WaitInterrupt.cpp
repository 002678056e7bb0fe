/*
 * A process-wide interruption flag paired with a non-blocking pipe. Raising it sets the flag and
 * writes a byte, so a poll on the read end wakes; lowering it clears the flag and drains the pipe.
 * enableWaitInterrupts creates the pipe once. Until then, interruptWaits only sets the flag and
 * sleepUntilUninterrupted falls back to a plain sleep. runCancellableWait hands a wait a cancel
 * call that raises the flag, and lowers the flag afterwards.
 */
#include "platform/visa/WaitInterrupt.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace visa {

namespace {

std::atomic<bool> raised{false};
std::atomic<int> readEnd{-1};
std::atomic<int> writeEnd{-1};
// All three are touched by interruptWaits from a signal handler, which may only use lock-free
// atomics.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "used from a signal handler");

// Reads until read returns 0 or fails with EAGAIN on the non-blocking pipe. A byte left behind
// would make every later poll wake at once.
void drain() noexcept {
    const int fd = readEnd.load();
    if (fd < 0) return;
    char scratch[64];
    while (::read(fd, scratch, sizeof scratch) > 0) {
    }
}

} // namespace

void enableWaitInterrupts() {
    static std::once_flag once;
    std::call_once(once, [] {
        int fds[2];
        // On failure nothing is stored, so both ends stay -1 and waits stay plain. call_once
        // counts the call as done, so the pipe is not tried again.
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
        // The write end is published before the read end, so a wait that finds the read end can
        // count on a raise reaching the pipe.
        writeEnd.store(fds[1]);
        readEnd.store(fds[0]);
        // Raised before the pipe existed: keep the pipe in step with the flag.
        if (raised.load()) interruptWaits();
    });
}

void interruptWaits() noexcept {
    const int saved = errno;  // a handler must leave errno as it found it
    raised.store(true);
    const int fd = writeEnd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);  // a full pipe is readable already
    }
    errno = saved;
}

void resumeWaits() noexcept {
    // Cleared before the drain. A raise that races with this call then leaves the flag set,
    // instead of a byte in the pipe with the flag down.
    raised.store(false);
    drain();
}

bool waitsInterrupted() noexcept { return raised.load(); }

int waitInterruptFd() noexcept { return readEnd.load(); }

bool sleepUntilUninterrupted(std::chrono::steady_clock::time_point deadline) {
    const int fd = waitInterruptFd();
    if (fd < 0) {
        std::this_thread::sleep_until(deadline);
        return true;
    }
    for (;;) {
        if (waitsInterrupted()) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return true;
        // Rounded up and capped at poll's int limit; for example, 1.2 ms left polls for 2 ms. The
        // poll result is not checked: a wake, EINTR or a time-out all loop back to the flag and
        // clock tests.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, left > INT_MAX ? INT_MAX : static_cast<int>(left));
    }
}

void runCancellableWait(const std::function<void(const std::function<void()>& cancel)>& wait) {
    bool cancelled = false;
    // Lowered also when `wait` throws.
    struct Resume {
        bool& cancelled;
        ~Resume() {
            // Only a cancel from this wait lowers the flag; an interruption raised by a signal
            // handler stays raised.
            if (cancelled) resumeWaits();
        }
    } resume{cancelled};
    // Captures a local by reference, so it may only be called before `wait` returns.
    wait([&cancelled] {
        cancelled = true;
        interruptWaits();
    });
}

} // namespace visa
