#pragma once
// Opening a TCP connection within a time-out: name resolution and every
// address's connect attempt share the one deadline.
#include "platform/visa/VisaTypes.h"
#include "platform/visa/backends/Fd.h"

#include <string>

namespace visa::backends {

// VI_SUCCESS with a connected, non-blocking socket (TCP_NODELAY set);
// VI_ERROR_TMO when the deadline passed; VI_ERROR_RSRC_NFOUND when the host
// is unknown or refused every address.
ViStatus connectTcp(const std::string& host, int port, Clock::time_point deadline, UniqueFd& out);

} // namespace visa::backends
