#pragma once
// Ctrl-C and SIGTERM during a command. The handler raises a flag that a long
// command looks at between readings, and interrupts every wait on an
// instrument (visa::interruptWaits), so a read from a silent meter ends at
// once instead of at its time-out; a reading already written is committed
// before the command stops. A second signal ends the program at once, for a
// wait that cannot be interrupted (inside a vendor's or the GPIB library).
#include <csignal>

namespace visa {

class InterruptGuard {
public:
    // Installs the handlers for SIGINT and SIGTERM; the outermost guard
    // lowers the flag.
    InterruptGuard();
    // Puts the handlers that were there before back and lowers the
    // interruption of waits, so later waits run to their deadlines.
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

} // namespace visa
