#include "desk/link/MeterSearch.h"

#include "desk/link/DirectSession.h"
#include "desk/link/InstrumentLink.h"
#include "platform/visa/VisaTypes.h"

namespace desk {

namespace {

constexpr char kIdentityQuery[] = "*IDN?\n";

} // namespace

MeterSearchResult SearchMeter(const MeterIdentity& wanted, const std::string& lastResource, std::uint32_t timeoutMs) {
    MeterSearchResult result;
    auto consider = [&](const std::string& resource, const std::string& identity) {
        if (IsSameMeter(wanted, identity)) {
            result.resource = resource;
            return true;
        }
        if (!identity.empty()) result.strangers.push_back(resource + " (" + identity + ")");
        return false;
    };
    // Where it was: a LAN meter is found nowhere else unless the user lists it.
    if (!lastResource.empty()) {
        DirectSession session;
        if (session.Open(lastResource, timeoutMs)) {
            const std::string identity = session.Query(kIdentityQuery);
            if (!visa::failed(session.lastStatus()) && consider(lastResource, identity)) return result;
        }
    }
    LinkOptions options;
    options.timeoutMs = timeoutMs;
    options.keep = [](const std::string&) { return true; };
    // Asked above: a silent meter costs one time-out per round, not two.
    options.skip = [&lastResource](const std::string& resource) { return resource == lastResource; };
    InstrumentLink link(options);
    link.DiscoverMeters();
    for (const DeviceSlot& device : link.devices())
        if (consider(device.resourceName, device.identity)) break;
    link.CloseAll();
    return result;
}

} // namespace desk
