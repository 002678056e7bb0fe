#pragma once
// Searches and sessions answered by a vendor VISA library (VendorVisa.h).
//
// Which buses it serves: the interface types of the resources it listed in its
// latest search (one search runs when the backend is made, then every search
// of the process refreshes it). Those are published through BusCoverage, and
// the built-in transports neither list nor open resources of those buses (a
// listing serves the searches of the next second, see ListingCache.h). A
// bus on which the library finds nothing stays with the built-in transports,
// so a meter the kernel's usbtmc driver holds, or a linux-gpib bus the library
// does not drive, is still found.
//
// Sessions: besides the names it listed and the buses it covers, the library
// opens every name no built-in transport speaks (VXI-11 and HiSLIP
// "TCPIP::...::INSTR", serial ports, ...). Socket sessions get the line feed
// as their termination character, as replies on sockets end there. Statuses
// the rest of the system knows pass through; other error statuses become
// VI_ERROR_IO, other success statuses VI_SUCCESS.
#include "platform/visa/Backend.h"
#include "platform/visa/backends/BusCoverage.h"
#include "platform/visa/backends/ListingCache.h"
#include "platform/visa/backends/VendorVisa.h"

#include <memory>
#include <mutex>

namespace visa::backends {

class VendorVisaBackend final : public Backend {
public:
    VendorVisaBackend(std::shared_ptr<VendorVisa> library, std::shared_ptr<BusCoverage> coverage);

    std::string name() const override { return "vendor-visa"; }
    ResourceListing list() override;
    bool claims(const std::string& resourceName) const override;
    ViStatus open(const std::string& resourceName, std::chrono::milliseconds openTimeout,
                  std::unique_ptr<Connection>& out) override;

private:
    ResourceListing search();

    std::shared_ptr<VendorVisa> library_;
    std::shared_ptr<BusCoverage> coverage_;
    mutable std::mutex mutex_;
    std::vector<std::string> listed_;
    ListingCache cache_;
};

} // namespace visa::backends
