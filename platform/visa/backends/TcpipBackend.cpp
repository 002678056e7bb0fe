/*
 * Lists the LAN names from the resource file and environment, and opens only SOCKET names as
 * line-terminated TCP streams, unless the vendor library covers TCPIP.
 */
#include "platform/visa/backends/TcpipBackend.h"

#include "platform/visa/ResourceName.h"
#include "platform/visa/backends/LanResources.h"
#include "platform/visa/backends/StreamChannel.h"
#include "platform/visa/backends/TcpConnect.h"

namespace visa::backends {


TcpipBackend::TcpipBackend(std::shared_ptr<const BusCoverage> vendor) : vendor_(std::move(vendor)) {}

ResourceListing TcpipBackend::list() {
    auto lan = readLanResources();
    return {std::move(lan.names), std::move(lan.problems)};
}

// A TCPIP name is claimed only when no vendor coverage for TCPIP exists; otherwise claims returns
// false.
bool TcpipBackend::claims(const std::string& resourceName) const {
    const auto parsed = parseResourceName(resourceName);
    if (!parsed || parsed->interfaceType != "TCPIP") return false;
    return !(vendor_ && vendor_->covers("TCPIP"));
}

ViStatus TcpipBackend::open(const std::string& resourceName, std::chrono::milliseconds openTimeout,
                            std::unique_ptr<Connection>& out) {
    const auto parsed = parseResourceName(resourceName);
    if (!parsed || parsed->interfaceType != "TCPIP") return VI_ERROR_RSRC_NFOUND;
    // INSTR and any other class parse as TCPIP but are not opened here.
    if (parsed->resourceClass != "SOCKET") return VI_ERROR_NSUP_OPER;
    std::string host;
    int port = 0;
    // socketAddress takes the host and port from the name; a name without them is rejected.
    if (!socketAddress(resourceName, &host, &port)) return VI_ERROR_INV_RSRC_NAME;
    UniqueFd fd;
    const ViStatus st = connectTcp(host, port, deadlineAfter(openTimeout), fd);
    if (failed(st)) return st;
    // Writes get a line feed appended (terminateWrites is true).
    out = std::make_unique<StreamConnection>(std::move(fd), StreamChannel::Kind::Socket, true);
    return VI_SUCCESS;
}

} // namespace visa::backends
