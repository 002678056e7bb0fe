#pragma once
// Ctrl-C and SIGTERM during a command: the guard every command-line program
// of the suite shares.
#include "platform/visa/InterruptGuard.h"

namespace desk::cli {

using InterruptGuard = visa::InterruptGuard;

} // namespace desk::cli
