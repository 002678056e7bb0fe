/*
 * Splits a burst reply at its first comma and reads both numbers with TextToNumber; a reply
 * without a comma gives one number.
 */
#include "desk/records/ReadingReply.h"

#include "desk/app/NumberText.h"

#include <string>

namespace desk {

MeterReading ParseBurstReply(std::string_view reply) {
    MeterReading reading;
    const std::size_t comma = reply.find(',');
    if (comma != std::string_view::npos) {
        reading.value = TextToNumber(reply.substr(0, comma));
        reading.secondValue = TextToNumber(reply.substr(comma + 1));
    } else {
        // substr stops at the end of the reply, so a shorter reply is read whole.
        reading.value = TextToNumber(reply.substr(0, 15));
    }
    return reading;
}

} // namespace desk
