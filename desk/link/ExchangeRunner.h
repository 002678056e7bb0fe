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

// Process-wide; an empty runner means direct calls. Set it while no exchange
// is in flight (at program start and end).
void SetExchangeRunner(ExchangeRunner runner);
bool HasExchangeRunner();

void RunExchange(const std::string& waitingFor, const std::function<void()>& exchange);

// Installs a runner for its lifetime, then goes back to direct calls.
class ScopedExchangeRunner {
public:
    explicit ScopedExchangeRunner(ExchangeRunner runner) { SetExchangeRunner(std::move(runner)); }
    ~ScopedExchangeRunner() { SetExchangeRunner({}); }
    ScopedExchangeRunner(const ScopedExchangeRunner&) = delete;
    ScopedExchangeRunner& operator=(const ScopedExchangeRunner&) = delete;
};

} // namespace desk
