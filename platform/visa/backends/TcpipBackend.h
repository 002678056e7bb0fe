#pragma once
// LAN instruments: "TCPIP[n]::host::port::SOCKET" sessions carry SCPI lines
// over a TCP connection (TCP_NODELAY, replies end at the line feed; see
// StreamChannel for reads that end early). The names come from the user's
// resource file and RV_VISA_RESOURCES (see LanResources.h).
//
// "TCPIP[n]::host[::device]::INSTR" names (VXI-11, HiSLIP) are listed when the
// user names them, so a vendor library can open them, but this transport does
// not speak those protocols: opening one answers VI_ERROR_NSUP_OPER.
#include "platform/visa/Backend.h"
#include "platform/visa/backends/BusCoverage.h"

#include <memory>

namespace visa::backends {

class TcpipBackend final : public Backend {
public:
    // `vendor`: the buses a vendor library answers for (may be null). When it
    // covers TCPIP, the names are still listed but sessions go to the library.
    explicit TcpipBackend(std::shared_ptr<const BusCoverage> vendor = nullptr);

    std::string name() const override { return "tcpip"; }
    ResourceListing list() override;
    bool claims(const std::string& resourceName) const override;
    ViStatus open(const std::string& resourceName, std::chrono::milliseconds openTimeout,
                  std::unique_ptr<Connection>& out) override;

private:
    std::shared_ptr<const BusCoverage> vendor_;
};

} // namespace visa::backends
