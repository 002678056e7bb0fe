#pragma once
// Ships a record folder in the background for the desktop program: a thread
// of its own goes over the records again and again, so the panel's reading
// cycle never waits on the network. What it has to tell (how many rows are
// still to go, or the server's error) is read by the window when it likes.
#include "desk/ship/Shipper.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace desk::ship {

struct ShippingStatus {
    bool active = false;      // an address is set
    bool caughtUp = false;    // at least one round went through
    std::int64_t behind = 0;  // rows not on the server after the last round
    std::string error;        // the last round's trouble (the password masked), or empty
};

// "shipping: 12 behind", "shipping: <error>", "shipping: connecting", or
// nothing when shipping is off.
std::string ShippingStatusText(const ShippingStatus& status);

class ShippingWorker {
public:
    explicit ShippingWorker(std::chrono::milliseconds pause = std::chrono::milliseconds(1000));
    ~ShippingWorker();
    ShippingWorker(const ShippingWorker&) = delete;
    ShippingWorker& operator=(const ShippingWorker&) = delete;

    // Ships `folder`'s records to `address` as `bench` from now on; an empty
    // address stops shipping. Returns at once.
    void Configure(const std::string& address, const std::string& bench, const std::string& folder);
    ShippingStatus status() const;

private:
    void run();

    const std::chrono::milliseconds pause_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    ShipSettings settings_;
    std::string folder_;
    std::uint64_t generation_ = 0;  // bumped on each Configure
    bool quit_ = false;
    ShippingStatus status_;
    std::thread thread_;
};

} // namespace desk::ship
