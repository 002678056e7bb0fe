#include "desk/link/ExchangeRunner.h"

namespace desk {

namespace {
ExchangeRunner& installedRunner() {
    static ExchangeRunner runner;
    return runner;
}
} // namespace

void SetExchangeRunner(ExchangeRunner runner) { installedRunner() = std::move(runner); }

bool HasExchangeRunner() { return static_cast<bool>(installedRunner()); }

void RunExchange(const std::string& waitingFor, const std::function<void()>& exchange) {
    const ExchangeRunner& runner = installedRunner();
    if (runner) runner(waitingFor, exchange);
    else exchange();
}

} // namespace desk
