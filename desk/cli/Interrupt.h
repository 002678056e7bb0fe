#pragma once
// Ctrl-C and SIGTERM during a long command. The handler only raises a flag
// that the command looks at between readings, so the reading being written
// is finished and committed before the command stops.
#include <csignal>

namespace desk::cli {

class InterruptGuard {
public:
    // Installs the handlers for SIGINT and SIGTERM and lowers the flag.
    InterruptGuard();
    // Puts the handlers that were there before back.
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    static bool requested();
    // The signal that asked to stop (0 when none did).
    static int signalNumber();

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

} // namespace desk::cli
