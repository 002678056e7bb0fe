#pragma once
// A listing kept for a moment. One discovery runs several searches back to
// back (a count and a walk for each bus), and every search asks every
// backend; a transport whose listing costs bus traffic answers them all from
// one look at the bus.
#include "platform/visa/Backend.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace visa::backends {

class ListingCache {
public:
    explicit ListingCache(std::chrono::milliseconds maxAge = std::chrono::seconds(1)) : maxAge_(maxAge) {}

    ResourceListing get(const std::function<ResourceListing()>& fresh) {
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        if (!listing_ || now - takenAt_ > maxAge_) {
            listing_ = fresh();
            takenAt_ = now;
        }
        return *listing_;
    }

private:
    std::chrono::milliseconds maxAge_;
    std::mutex mutex_;
    std::optional<ResourceListing> listing_;
    std::chrono::steady_clock::time_point takenAt_;
};

} // namespace visa::backends
