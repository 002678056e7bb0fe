/*
 * Opens and lists USB instruments through Linux device nodes. list and claims rescan the nodes on
 * every call, and both answer empty or false while steppedBack() holds; open does not check it.
 * open first tries the usbtmc time-out ioctl on the opened node. If it succeeds, the node gets a
 * DriverConnection, which maps reads, writes and clear to the driver and keeps its time-out
 * current. If it fails with ENOTTY, the node is used as a plain byte stream, switched to raw mode
 * when it is a terminal.
 */
#include "platform/visa/backends/UsbtmcBackend.h"

#include "platform/visa/WaitInterrupt.h"

#include "platform/visa/backends/StreamChannel.h"
#include "platform/visa/backends/UsbtmcDevices.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/usb/tmc.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace visa::backends {

namespace {

// The shortest time-out passed to the driver; shorter ones, including 0, are raised to this value.
constexpr std::uint32_t kDriverMinimumMs = 100;

ViStatus statusOf(int error) {
    switch (error) {
    case ETIMEDOUT: return VI_ERROR_TMO;
    case ENODEV:
    case ESHUTDOWN: return VI_ERROR_CONN_LOST;  // unplugged: every later call fails the same way
    default: return VI_ERROR_IO;
    }
}

// A node the usbtmc driver serves.
class DriverConnection final : public Connection {
public:
    // appliedMs_ starts at the value open already set, so a first call with the same time-out
    // skips the ioctl.
    DriverConnection(UniqueFd fd, std::uint32_t appliedMs) : fd_(std::move(fd)), appliedMs_(appliedMs) {}

    ViStatus write(const ViByte* data, std::size_t count, std::size_t* written,
                   std::chrono::milliseconds timeout) override {
        *written = 0;
        applyTimeout(timeout);
        while (*written < count) {
            const ssize_t n = ::write(fd_.get(), data + *written, count - *written);
            // After an interrupted write, the loop retries unless waits are being interrupted, in
            // which case it returns VI_ERROR_ABORT.
            if (n < 0 && errno == EINTR) {
                if (waitsInterrupted()) return VI_ERROR_ABORT;
                continue;
            }
            // A write that moves zero bytes is treated as EIO and becomes VI_ERROR_IO.
            if (n <= 0) return statusOf(n < 0 ? errno : EIO);
            *written += static_cast<std::size_t>(n);
        }
        return VI_SUCCESS;
    }

    ViStatus read(ViByte* buffer, std::size_t count, std::size_t* got, std::chrono::milliseconds timeout) override {
        *got = 0;
        applyTimeout(timeout);
        ssize_t n;
        // The driver's wait ends early on a signal (EINTR) when the handler
        // does not ask for restarts; an interruption then ends the read.
        do n = ::read(fd_.get(), buffer, count);
        while (n < 0 && errno == EINTR && !waitsInterrupted());
        if (n < 0) return errno == EINTR ? VI_ERROR_ABORT : statusOf(errno);
        *got = static_cast<std::size_t>(n);
        if (*got < count) return VI_SUCCESS;  // the driver stops early only at the message's end
        std::uint8_t attributes = 0;
        // A full buffer may or may not end the message. The driver's message attributes decide it:
        // when the low bit is set, the read counts as the message's end.
        if (::ioctl(fd_.get(), USBTMC_IOCTL_MSG_IN_ATTR, &attributes) == 0)
            return (attributes & 1) ? VI_SUCCESS : VI_SUCCESS_MAX_CNT;
        // Without the attributes ioctl, a final line feed marks the end. Example: count 5 filled
        // with "1.23\n" gives VI_SUCCESS, while "1.234" gives VI_SUCCESS_MAX_CNT.
        return (n > 0 && buffer[n - 1] == '\n') ? VI_SUCCESS : VI_SUCCESS_MAX_CNT;
    }

    ViStatus clear() override {
        if (::ioctl(fd_.get(), USBTMC_IOCTL_CLEAR) == 0) return VI_SUCCESS;
        return statusOf(errno);
    }

    void timeoutChanged(std::chrono::milliseconds timeout) override { applyTimeout(timeout); }

private:
    // Clamps to [100 ms, UINT32_MAX]; for example, 0 becomes 100 and 5000 stays 5000. appliedMs_
    // changes only when the ioctl succeeds, so a failed set is retried on the next call.
    void applyTimeout(std::chrono::milliseconds timeout) {
        const auto ms = static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(timeout.count(), kDriverMinimumMs, UINT32_MAX));
        if (ms == appliedMs_) return;
        if (::ioctl(fd_.get(), USBTMC_IOCTL_SET_TIMEOUT, &ms) == 0) appliedMs_ = ms;
    }

    UniqueFd fd_;
    std::uint32_t appliedMs_ = 0;
};

} // namespace

UsbtmcBackend::UsbtmcBackend(std::string devRoot, std::string sysRoot, std::shared_ptr<const BusCoverage> vendor)
    : devRoot_(std::move(devRoot)), sysRoot_(std::move(sysRoot)), vendor_(std::move(vendor)) {}

ResourceListing UsbtmcBackend::list() {
    if (steppedBack()) return {};
    auto scan = scanUsbtmc(devRoot_, sysRoot_);
    ResourceListing listing;
    for (auto& d : scan.devices)
        if (d.permitted) listing.names.push_back(std::move(d.resourceName));
    listing.problems = std::move(scan.problems);
    return listing;
}

bool UsbtmcBackend::claims(const std::string& resourceName) const {
    if (steppedBack()) return false;
    return findUsbtmc(scanUsbtmc(devRoot_, sysRoot_), resourceName) != nullptr;
}

ViStatus UsbtmcBackend::open(const std::string& resourceName, std::chrono::milliseconds openTimeout,
                             std::unique_ptr<Connection>& out) {
    // The scan maps the resource name to its device node; a name with no matching device is not
    // found.
    const auto scan = scanUsbtmc(devRoot_, sysRoot_);
    const UsbtmcDevice* device = findUsbtmc(scan, resourceName);
    if (!device) return VI_ERROR_RSRC_NFOUND;
    UniqueFd fd(::open(device->node.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        switch (errno) {
        case EACCES:
        case EPERM: return VI_ERROR_RSRC_BUSY;  // present, but this user may not use it
        case EBUSY: return VI_ERROR_RSRC_BUSY;
        case ENOENT:
        case ENODEV:
        case ENXIO: return VI_ERROR_RSRC_NFOUND;
        default: return VI_ERROR_SYSTEM_ERROR;
        }
    }
    // Setting the time-out here doubles as the test for whether the usbtmc driver serves this
    // node.
    const auto ms = static_cast<std::uint32_t>(std::clamp<std::int64_t>(openTimeout.count(), kDriverMinimumMs, UINT32_MAX));
    if (::ioctl(fd.get(), USBTMC_IOCTL_SET_TIMEOUT, &ms) == 0) {
        out = std::make_unique<DriverConnection>(std::move(fd), ms);
        return VI_SUCCESS;
    }
    // Only ENOTTY (the node does not take this ioctl) leads to the stream fallback; any other
    // failure is a system error.
    if (errno != ENOTTY) return VI_ERROR_SYSTEM_ERROR;
    // A node that is neither usbtmc nor a terminal also becomes a stream connection, with its mode
    // left unchanged.
    if (::isatty(fd.get())) {
        // A terminal standing in for the device must pass bytes unchanged.
        termios mode{};
        if (::tcgetattr(fd.get(), &mode) == 0) {
            ::cfmakeraw(&mode);
            ::tcsetattr(fd.get(), TCSANOW, &mode);
        }
    }
    // Writes are sent as given here; no line feed is appended.
    out = std::make_unique<StreamConnection>(std::move(fd), StreamChannel::Kind::Terminal);
    return VI_SUCCESS;
}

} // namespace visa::backends
