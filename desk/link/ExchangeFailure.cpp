/*
 * Turns a VISA status into text for the user. Known statuses map to condition names in the user's
 * language, busy and locked share one, and every other status gets a generic name. NoReplyReason
 * puts that name into a sentence, and ExchangeFailureDetails builds a line that carries the status
 * number.
 */
#include "desk/link/ExchangeFailure.h"

#include "desk/app/LanguageText.h"
#include "platform/visa/Visa.h"

#include <cstdio>

namespace desk {

using namespace visa;

std::string ExchangeFailureName(ViStatus status) {
    switch (status) {
    case VI_ERROR_TMO: return GetText("1042", "time-out");
    case VI_ERROR_CONN_LOST: return GetText("1043", "link closed");
    case VI_ERROR_ABORT: return GetText("1044", "cancelled");
    case VI_ERROR_INV_OBJECT: return GetText("1045", "no open link to the meter");
    case VI_ERROR_RSRC_NFOUND: return GetText("1046", "meter not found");
    case VI_ERROR_RSRC_BUSY:
    case VI_ERROR_RSRC_LOCKED: return GetText("1047", "meter in use by another program");
    case VI_ERROR_IO: return GetText("1048", "transfer error");
    default: return GetText("1049", "link error");
    }
}

std::string NoReplyReason(ViStatus status) {
    return FillText(GetText("1055", "no reply from the meter (%1)"), {ExchangeFailureName(status)});
}

std::string ExchangeFailureDetails(ViStatus status) {
    const std::string description = statusDescription(status);
    // The name is the description up to its first colon, or all of it when there is no colon. A
    // name is shown beside the number only when it starts with VI_.
    const std::string name = description.substr(0, description.find(':'));
    char number[32];
    std::snprintf(number, sizeof number, "status 0x%08X", static_cast<unsigned>(status));
    const std::string details = name.rfind("VI_", 0) == 0 ? name + " (" + number + ")" : std::string(number);
    return FillText(GetText("1050", "Details: %1"), {details});
}

} // namespace desk
