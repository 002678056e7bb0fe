#include "desk/cli/Interrupt.h"

#include <atomic>

namespace desk::cli {

namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "the flag is set from a signal handler");

void onSignal(int signal) { received.store(signal); }

} // namespace

InterruptGuard::InterruptGuard() {
    received.store(0);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Blocking reads carry on after the handler, so the exchange under way
    // ends as it would have and its reading is still stored.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
}

bool InterruptGuard::requested() { return received.load() != 0; }

int InterruptGuard::signalNumber() { return received.load(); }

} // namespace desk::cli
