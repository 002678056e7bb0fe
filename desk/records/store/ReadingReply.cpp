/*
 * Splits a meter's reply into a value and an optional second value, each the leading number of its
 * own part of the text.
 */
#include "desk/records/store/ReadingReply.h"

#include "desk/app/NumberText.h"

namespace desk {

MeterReading SplitReadingReply(std::string_view reply, bool secondAfterComma, std::size_t valueChars) {
    MeterReading reading;
    const std::size_t comma = reply.find(',');
    if (secondAfterComma && comma != std::string_view::npos) {
        reading.value = ParseLeadingNumber(reply.substr(0, comma));
        reading.secondValue = ParseLeadingNumber(reply.substr(comma + 1));
    } else {
        reading.value = ParseLeadingNumber(reply.substr(0, valueChars));
    }
    return reading;
}

MeterReading ParseBurstReply(std::string_view reply) { return SplitReadingReply(reply, true, 15); }

} // namespace desk
