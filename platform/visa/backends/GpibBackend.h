#pragma once
// GPIB instruments through linux-gpib (see LinuxGpib.h).
//
// Listing asks each board (0 to boardCount-1, as the user's gpib.conf numbers
// them) with ibln whether a listener answers at primary addresses 1 to 30;
// address 0 is left out as it is by convention the controller's own. A board
// that answers with an error is not there; only a driver error on board 0
// (EDVR: for example no permission on its device file) becomes a problem note.
// Secondary addresses are not searched, but "GPIBn::pad::sad::INSTR" names open.
// A listing serves the searches of the next second (see ListingCache.h).
//
// Time-outs go to the driver rounded up to its table (LinuxGpib.h), so a read
// may wait up to the next step (for example 3 s for a 2 s time-out). On a
// time-out the bytes already read come with VI_ERROR_TMO and their count.
#include "platform/visa/Backend.h"
#include "platform/visa/backends/BusCoverage.h"
#include "platform/visa/backends/LinuxGpib.h"
#include "platform/visa/backends/ListingCache.h"

#include <memory>
#include <string>

namespace visa::backends {

class GpibBackend final : public Backend {
public:
    GpibBackend(std::shared_ptr<LinuxGpib> library, std::shared_ptr<const BusCoverage> vendor = nullptr,
                int boardCount = 4, std::string devRoot = "/dev");

    std::string name() const override { return "gpib"; }
    ResourceListing list() override;
    bool claims(const std::string& resourceName) const override;
    ViStatus open(const std::string& resourceName, std::chrono::milliseconds openTimeout,
                  std::unique_ptr<Connection>& out) override;

private:
    struct Address { int board = 0; int pad = 0; int sad = gpib::kNoSecondaryAddress; };
    static bool parse(const std::string& resourceName, Address* address);
    bool present(const Address& address) const;
    ResourceListing scan();

    std::shared_ptr<LinuxGpib> library_;
    std::shared_ptr<const BusCoverage> vendor_;
    int boardCount_;
    std::string devRoot_;  // where the boards' device nodes are, for the access check
    ListingCache cache_;
};

} // namespace visa::backends
