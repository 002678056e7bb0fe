#pragma once
// Ending every wait on an instrument at once: a command-line program raises
// the interruption from its Ctrl-C / SIGTERM handler, and every transport wait
// of the process (a read, a write, a connect, a simulated reply's delay) then
// ends with VI_ERROR_ABORT instead of running on to its time-out.
//
// Waits poll a pipe that the handler writes to, so an interruption that comes
// just before a wait starts is not missed. The pipe exists only once a program
// has asked for interruptible waits; until then nothing can raise one and
// waits are plain.
#include <chrono>
#include <functional>

namespace visa {

// Makes the waits of this process interruptible (creates the pipe). Call it
// before installing the signal handler; safe to call again.
void enableWaitInterrupts();

// Raises the interruption. Async-signal-safe: meant for a signal handler.
void interruptWaits() noexcept;

// Lowers it, so waits run to their deadlines again.
void resumeWaits() noexcept;

bool waitsInterrupted() noexcept;

// The pipe end that is readable while the interruption is raised; -1 before
// enableWaitInterrupts().
int waitInterruptFd() noexcept;

// Runs `wait` (a window's wait on an exchange, say), handing it a cancel call
// that raises the interruption; once `wait` returns after a cancel the
// interruption is lowered, so later waits run to their deadlines again.
// Waits must have been made interruptible (enableWaitInterrupts).
void runCancellableWait(const std::function<void(const std::function<void()>& cancel)>& wait);

// Sleeps until the deadline; false when the interruption ended the sleep first.
bool sleepUntilUninterrupted(std::chrono::steady_clock::time_point deadline);

} // namespace visa
