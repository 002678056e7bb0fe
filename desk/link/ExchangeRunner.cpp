/*
 * Holds the one process-wide runner and stop probe, and sends every exchange through them. With
 * neither installed, exchanges run at once and no stop is ever pending.
 */
#include "desk/link/ExchangeRunner.h"

#include "platform/visa/WaitInterrupt.h"

namespace desk {

namespace {
// Function-local statics are built on first use, whichever file first sets or reads them.
ExchangeRunner& installedRunner() {
    static ExchangeRunner runner;
    return runner;
}
StopRequestProbe& installedProbe() {
    static StopRequestProbe probe;
    return probe;
}
} // namespace

void SetExchangeRunner(ExchangeRunner runner, StopRequestProbe stopRequested) {
    installedRunner() = std::move(runner);
    installedProbe() = std::move(stopRequested);
}

bool HasExchangeRunner() { return static_cast<bool>(installedRunner()); }

void RunExchange(const std::string& waitingFor, const std::function<void()>& exchange) {
    const ExchangeRunner& runner = installedRunner();
    if (runner) runner(waitingFor, exchange);
    else exchange();
}

bool StopRequestPending() {
    const StopRequestProbe& probe = installedProbe();
    return probe && probe();
}

ExchangeRunner CancellableRunner(CancellableWait wait) {
    // Wait interrupts are enabled when the runner is made, before any exchange can use it.
    visa::enableWaitInterrupts();
    return [wait = std::move(wait)](const std::string& waitingFor, const std::function<void()>& exchange) {
        visa::runCancellableWait(
            [&](const std::function<void()>& cancel) { wait(waitingFor, exchange, cancel); });
    };
}

} // namespace desk
