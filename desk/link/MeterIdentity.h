#pragma once
// Who a meter is, as its "*IDN?" reply tells: maker, model and serial number
// (the fourth field, the firmware, may change with an update and does not
// count). A meter that went away is known again by these three alone,
// whichever bus or node it comes back on.
#include <string>
#include <string_view>

namespace desk {

struct MeterIdentity {
    std::string maker;
    std::string model;
    std::string serial;
    // A reply without the three fields names no meter and matches none.
    bool known() const { return !maker.empty() && !model.empty() && !serial.empty(); }
    bool operator==(const MeterIdentity&) const = default;
};

// Splits an "*IDN?" reply at its commas; blanks around the fields are dropped.
MeterIdentity ParseMeterIdentity(std::string_view idnReply);
// Whether `reply` comes from the meter `wanted`.
bool IsSameMeter(const MeterIdentity& wanted, std::string_view idnReply);
// "RV-7310 SN12345": how messages name a meter.
std::string MeterShortName(const MeterIdentity& identity);

} // namespace desk
