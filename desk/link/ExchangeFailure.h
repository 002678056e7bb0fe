#pragma once
// What a failed exchange means to the user: the condition in words
// ("time-out", "link closed") for the message, and the status number kept
// for a details line, where whoever looks into the fault finds it. The words
// are in the user's language; the details line keeps the status's own name.
#include "platform/visa/VisaTypes.h"

#include <string>

namespace desk {

std::string ExchangeFailureName(visa::ViStatus status);

// "no reply from the meter (time-out)"
std::string NoReplyReason(visa::ViStatus status);

// "Details: VI_ERROR_TMO (status 0xBFFF0015)"
std::string ExchangeFailureDetails(visa::ViStatus status);

} // namespace desk
