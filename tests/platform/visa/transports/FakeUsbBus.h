#pragma once
// A device folder and a sysfs tree laid out as the kernel lays them out for
// usbtmc devices, in a temporary folder:
//   sys/devices/usb1/1-N/{idVendor,idProduct,serial}        the USB device
//   sys/devices/usb1/1-N/1-N:1.0/bInterfaceNumber           its USBTMC interface
//   sys/class/usbmisc/usbtmcN/device -> ../../../devices/usb1/1-N/1-N:1.0
//   dev/usbtmcN                                             the node (any path given)
// and a pseudo-terminal that answers as a meter, standing in for a node.
#include "sim/MeterEndpoint.h"
#include "support/TempFolder.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace transport_test {

class FakeUsbBus {
public:
    FakeUsbBus() {
        std::filesystem::create_directories(devRoot());
        std::filesystem::create_directories(root_.path() + "/sys/class/usbmisc");
        // Readable for other users, so a test may look at it with fewer rights.
        ::chmod(root_.path().c_str(), 0755);
    }

    std::string devRoot() const { return root_.path() + "/dev"; }
    std::string sysRoot() const { return root_.path() + "/sys"; }

    // Adds usbtmcN with its sysfs entry; the node is a symbolic link to
    // `target`, or an empty regular file when no target is given.
    std::string addDevice(int n, const char* vendor, const char* product, std::optional<std::string> serial,
                          const std::string& target = {}) {
        const std::string name = "usbtmc" + std::to_string(n);
        const std::string usb = sysRoot() + "/devices/usb1/1-" + std::to_string(n);
        const std::string interface = usb + "/1-" + std::to_string(n) + ":1.0";
        std::filesystem::create_directories(interface);
        std::ofstream(usb + "/idVendor") << vendor << "\n";
        std::ofstream(usb + "/idProduct") << product << "\n";
        if (serial) std::ofstream(usb + "/serial") << *serial << "\n";
        std::ofstream(interface + "/bInterfaceNumber") << "00\n";
        std::filesystem::create_directories(sysRoot() + "/class/usbmisc/" + name);
        std::filesystem::create_directory_symlink("../../../devices/usb1/1-" + std::to_string(n) + "/1-" +
                                                      std::to_string(n) + ":1.0",
                                                  sysRoot() + "/class/usbmisc/" + name + "/device");
        return addNode(n, target);
    }

    std::string addNode(int n, const std::string& target = {}) {
        const std::string node = devRoot() + "/usbtmc" + std::to_string(n);
        if (target.empty()) std::ofstream(node).put('\0');
        else std::filesystem::create_symlink(target, node);
        return node;
    }

private:
    testing_support::TempFolder root_;
};

// A pseudo-terminal whose far end runs a simulated meter: what is written to
// the terminal line is executed and the replies come back on it.
class PtyMeter {
public:
    PtyMeter(sim::MeterConfig config, sim::Faults faults = {})
        : endpoint_(std::make_shared<sim::Meter>(config), faults) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pty");
        path_ = ::ptsname(master_);
        // Holding the line open keeps its settings for the transport's open.
        slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        ::tcgetattr(slave_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
        thread_ = std::thread([this] { serve(); });
    }
    ~PtyMeter() {
        hangUp();
        ::close(slave_);
    }
    const std::string& path() const { return path_; }

    // Closes the meter's end of the line, as an unplugged device would.
    void hangUp() {
        if (!running_.exchange(false)) return;
        thread_.join();
        ::close(master_);
    }

private:
    void serve() {
        using Clock = sim::MeterEndpoint::Clock;
        char buffer[4096];
        while (running_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n > 0) endpoint_.receive(std::string_view(buffer, static_cast<std::size_t>(n)), Clock::now());
            }
            while (const std::string* reply = endpoint_.readyReply(Clock::now())) {
                if (::write(master_, reply->data(), reply->size()) < 0) break;
                endpoint_.consume(reply->size());
            }
        }
    }

    sim::MeterEndpoint endpoint_;
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

} // namespace transport_test
