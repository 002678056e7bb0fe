/*
 * Runs the shipping loop on a thread of its own. Configure() and status() hold the mutex only
 * briefly, while run() copies the settings under it and then ships with it released. Each
 * Configure() bumps the generation: run() makes a new Shipper when the generation moved, the stop
 * hook ends a round as soon as it sees a newer generation or quit, and a round's result is dropped
 * when the generation changed under it, so the status never mixes two servers.
 */
#include "desk/ship/ShippingWorker.h"

#include "desk/ship/ShipFolder.h"

#include <memory>

namespace desk::ship {

std::string ShippingStatusText(const ShippingStatus& status) {
    // An empty text leaves the label blank while shipping is off.
    if (!status.active) return {};
    if (!status.error.empty()) return "shipping: " + status.error;
    if (!status.caughtUp) return "shipping: connecting";
    return "shipping: " + std::to_string(status.behind) + " behind";
}

// thread_ is the last member, so the thread starts only after the mutex, the settings and the
// status are built.
ShippingWorker::ShippingWorker(std::chrono::milliseconds pause) : pause_(pause), thread_([this] { run(); }) {}

ShippingWorker::~ShippingWorker() {
    {
        std::lock_guard lock(mutex_);
        // Setting quit under the lock means the thread cannot miss it between testing its wait
        // condition and going to sleep.
        quit_ = true;
    }
    wake_.notify_all();
    // Waits for the round under way, which the stop hook cuts short between batches and the
    // connect timeout bounds.
    thread_.join();
}

void ShippingWorker::Configure(const std::string& address, const std::string& bench, const std::string& folder) {
    {
        std::lock_guard lock(mutex_);
        settings_.address = address;
        settings_.bench = bench.empty() ? DefaultBenchName() : bench;
        // Closing the program waits for a connection under way.
        settings_.connectTimeoutSeconds = 5;
        folder_ = folder;
        ++generation_;
        // A fresh status shows "connecting" again for the new address.
        status_ = {};
        status_.active = !address.empty();
    }
    wake_.notify_all();
}

ShippingStatus ShippingWorker::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void ShippingWorker::run() {
    std::unique_ptr<Shipper> shipper;
    std::uint64_t shipping = 0;  // the generation the shipper was made for
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (settings_.address.empty()) {
            shipper.reset();
            wake_.wait(lock, [&] { return quit_ || !settings_.address.empty(); });
            continue;
        }
        // The Shipper is kept from round to round while the generation holds, keeping its
        // connection and what it knows of each record.
        if (!shipper || shipping != generation_) {
            shipper = std::make_unique<Shipper>(settings_);
            shipping = generation_;
        }
        const std::string folder = folder_;
        const std::uint64_t round = generation_;
        lock.unlock();

        // The round itself runs unlocked: status() and Configure() never wait on the server.
        FolderHooks hooks;
        hooks.stopRequested = [this, round] {
            std::lock_guard inner(mutex_);
            return quit_ || generation_ != round;
        };
        FolderShipReport report;
        // Connects only when no connection is open or the last one was lost.
        if (!shipper->connected()) report.server = shipper->Connect();
        if (report.server.ok()) report = ShipFolder(*shipper, folder, std::nullopt, hooks);

        lock.lock();
        // The status was reset by Configure() for a new address; this round's result would
        // describe the old one.
        if (generation_ == round) {
            // Stays true once a round reached the server, so later failures show their error
            // rather than "connecting".
            status_.caughtUp = status_.caughtUp || report.server.ok();
            status_.behind = report.behind;
            // A server error wins over record problems, and only the first record problem is
            // shown.
            status_.error = !report.server.ok()           ? report.server.message
                            : !report.problems.empty() ? report.problems.front()
                                                       : std::string();
        }
        // Sleeps for pause_, woken early by the destructor or by Configure() through the same
        // predicate.
        wake_.wait_for(lock, pause_, [&] { return quit_ || generation_ != round; });
    }
}

} // namespace desk::ship
