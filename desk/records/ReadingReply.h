#pragma once
// Turning a meter's reply to "read?" into the values a record stores, the
// way a counted burst of readings does.
#include <optional>
#include <string_view>

namespace desk {

struct MeterReading {
    double value = 0;
    std::optional<double> secondValue;  // nothing when the reply had no comma
};

// "v1,v2" gives both numbers; a reply without a comma gives the number read
// from its first 15 characters and no second value.
MeterReading ParseBurstReply(std::string_view reply);

} // namespace desk
