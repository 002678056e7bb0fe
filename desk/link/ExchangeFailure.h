#pragma once
// What a failed exchange means to the user: the condition in words
// ("time-out", "link closed") for the message, and the status number kept
// for a details line, where whoever looks into the fault finds it.
#include "platform/visa/VisaTypes.h"

#include <string>

namespace desk {

std::string ExchangeFailureName(visa::ViStatus status);

// "Details: VI_ERROR_TMO (status 0xBFFF0015)"
std::string ExchangeFailureDetails(visa::ViStatus status);

} // namespace desk
