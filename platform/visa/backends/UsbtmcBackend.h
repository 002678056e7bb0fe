#pragma once
// USB instruments through the kernel's usbtmc driver. The driver frames the
// USBTMC messages itself; this transport reads and writes the device node.
//
// Each read and write is bounded by the driver's own time-out, set with
// USBTMC_IOCTL_SET_TIMEOUT to the session's (the driver refuses less than
// 100 ms, so shorter time-outs wait 100 ms). The driver does not report
// pending reply data to poll() for plain reads, so a real node is never polled.
// A read ends at the message's end (the driver's EOM), or at the count when
// the message goes on. Device clear is USBTMC_IOCTL_CLEAR.
//
// A node that does not know these ioctls (ENOTTY: a terminal line standing in
// for the device) is used as a line-framed byte stream instead, with poll()
// bounding every wait, exactly like a LAN socket.
#include "platform/visa/Backend.h"
#include "platform/visa/backends/BusCoverage.h"

#include <memory>

namespace visa::backends {

class UsbtmcBackend final : public Backend {
public:
    // `devRoot` holds the usbtmcN nodes (normally /dev), `sysRoot` is sysfs
    // (normally /sys). `vendor`: buses a vendor library answers for (may be null).
    UsbtmcBackend(std::string devRoot, std::string sysRoot, std::shared_ptr<const BusCoverage> vendor = nullptr);

    std::string name() const override { return "usbtmc"; }
    ResourceListing list() override;
    bool claims(const std::string& resourceName) const override;
    ViStatus open(const std::string& resourceName, std::chrono::milliseconds openTimeout,
                  std::unique_ptr<Connection>& out) override;

private:
    bool steppedBack() const { return vendor_ && vendor_->covers("USB"); }

    std::string devRoot_;
    std::string sysRoot_;
    std::shared_ptr<const BusCoverage> vendor_;
};

} // namespace visa::backends
