#include "desk/link/ExchangeFailure.h"

#include "platform/visa/Visa.h"

#include <cstdio>

namespace desk {

using namespace visa;

std::string ExchangeFailureName(ViStatus status) {
    switch (status) {
    case VI_ERROR_TMO: return "time-out";
    case VI_ERROR_CONN_LOST: return "link closed";
    case VI_ERROR_ABORT: return "cancelled";
    case VI_ERROR_INV_OBJECT: return "no open link to the meter";
    case VI_ERROR_RSRC_NFOUND: return "meter not found";
    case VI_ERROR_RSRC_BUSY:
    case VI_ERROR_RSRC_LOCKED: return "meter in use by another program";
    case VI_ERROR_IO: return "transfer error";
    default: return "link error";
    }
}

std::string ExchangeFailureDetails(ViStatus status) {
    const std::string description = statusDescription(status);
    const std::string name = description.substr(0, description.find(':'));
    char number[32];
    std::snprintf(number, sizeof number, "status 0x%08X", static_cast<unsigned>(status));
    if (name.rfind("VI_", 0) != 0) return std::string("Details: ") + number;
    return "Details: " + name + " (" + number + ")";
}

} // namespace desk
