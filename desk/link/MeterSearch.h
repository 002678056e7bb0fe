#pragma once
// Looking for one meter again after it stopped answering: first where it
// was, then on every bus (USB, GPIB and the LAN resources the user lists),
// by its identity. A re-plugged USB meter comes back under another node; an
// instrument of another model or serial in its place is not taken.
#include "desk/link/MeterIdentity.h"

#include <cstdint>
#include <string>
#include <vector>

namespace desk {

struct MeterSearchResult {
    std::string resource;                // where the meter answers now; empty when it was not found
    std::vector<std::string> strangers;  // "RESOURCE (identity)" of instruments that answered as another meter
    bool found() const { return !resource.empty(); }
};

// One round of the search; every open and query keeps `timeoutMs`.
MeterSearchResult SearchMeter(const MeterIdentity& wanted, const std::string& lastResource, std::uint32_t timeoutMs);

} // namespace desk
