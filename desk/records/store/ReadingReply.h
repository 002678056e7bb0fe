#pragma once
// Turning a meter's reply to "read?" into the values a record stores. The
// panel and a counted burst (the multiple-readings dialog and "rvctl log")
// split replies here, so the same reply stores the same two values whoever
// writes it.
#include <optional>
#include <string_view>

namespace desk {

struct MeterReading {
    // Nothing when the reply holds no number: no reading arrived, and no row
    // is stored for it.
    std::optional<double> value;
    // Nothing when the reply has no second value (no comma, or no number
    // after it); stored as NoSecondValue.
    std::optional<double> secondValue;
};

// The value is the leading number of the text before the first comma; with
// `secondAfterComma` the text after that comma gives the second value.
// Without a comma (or without `secondAfterComma`) the value is read from the
// first `valueChars` characters of the reply.
MeterReading SplitReadingReply(std::string_view reply, bool secondAfterComma,
                               std::size_t valueChars = std::string_view::npos);

// A burst's reading: "v1,v2" gives both numbers; a reply without a comma gives
// the number read from its first 15 characters and no second value.
MeterReading ParseBurstReply(std::string_view reply);

} // namespace desk
