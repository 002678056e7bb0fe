#pragma once
// Where an instrument exchange runs while the program waits for it. A meter
// may take up to its time-out to answer; a desktop program installs a runner
// that carries the exchange out on another thread and keeps its windows
// painted meanwhile. The exchange still completes before RunExchange returns,
// so callers keep their strict order of commands. Without a runner (the
// command line, tests without windows) exchanges run directly.
#include <functional>
#include <string>

namespace desk {

// `waitingFor` names what the user is waiting for ("Waiting for
// GPIB0::7::INSTR…"); the runner calls `exchange` exactly once.
using ExchangeRunner = std::function<void(const std::string& waitingFor, const std::function<void()>& exchange)>;

// Whether the user asked to stop (STOP, Exit, closing a window) while an
// exchange was waited for, and the request has not been carried out yet.
using StopRequestProbe = std::function<bool()>;

// A wait that may offer the user to cancel: `cancel` ends the exchange in
// progress as a failed one.
using CancellableWait = std::function<void(const std::string& waitingFor, const std::function<void()>& exchange,
                                           const std::function<void()>& cancel)>;

// Process-wide; an empty runner means direct calls. Set it while no exchange
// is in flight (at program start and end).
void SetExchangeRunner(ExchangeRunner runner, StopRequestProbe stopRequested = {});
bool HasExchangeRunner();

void RunExchange(const std::string& waitingFor, const std::function<void()>& exchange);

// True between a stop request made during a wait and the moment it is
// carried out: no exchange starts and no result is stored meanwhile.
bool StopRequestPending();

// A runner over `wait` whose cancel interrupts the transports' waits (the
// read or the simulated meter's delay ends at once with VI_ERROR_ABORT);
// they run normally again once the exchange has returned.
ExchangeRunner CancellableRunner(CancellableWait wait);

// Installs a runner for its lifetime, then goes back to direct calls.
class ScopedExchangeRunner {
public:
    explicit ScopedExchangeRunner(ExchangeRunner runner, StopRequestProbe stopRequested = {}) {
        SetExchangeRunner(std::move(runner), std::move(stopRequested));
    }
    ~ScopedExchangeRunner() { SetExchangeRunner({}); }
    ScopedExchangeRunner(const ScopedExchangeRunner&) = delete;
    ScopedExchangeRunner& operator=(const ScopedExchangeRunner&) = delete;
};

} // namespace desk
