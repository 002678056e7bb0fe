#include "platform/visa/InterruptGuard.h"

#include "platform/visa/WaitInterrupt.h"

#include <atomic>

namespace visa {

namespace {

std::atomic<int> received{0};
int depth = 0;  // guards alive, on the command's thread
static_assert(std::atomic<int>::is_always_lock_free, "the flag is set from a signal handler");

void onSignal(int signal) {
    const int earlier = received.exchange(signal);
    interruptWaits();
    if (earlier != 0) {
        // Asked twice: stop now, with the status of the signal.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
}

} // namespace

InterruptGuard::InterruptGuard() {
    // A guard inside another (a command's own inside rvctl's) keeps a signal
    // that came before it.
    if (depth++ == 0) {
        enableWaitInterrupts();
        resumeWaits();
        received.store(0);
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read blocked in a driver returns EINTR, so the
    // transport sees the interruption instead of waiting on.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
    if (--depth == 0) resumeWaits();
}

bool InterruptGuard::requested() { return received.load() != 0; }

int InterruptGuard::signalNumber() { return received.load(); }

} // namespace visa
