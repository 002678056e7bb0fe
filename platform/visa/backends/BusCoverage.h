#pragma once
// The interface types ("USB", "GPIB", "TCPIP", ...) a vendor VISA library is
// answering for. The built-in transports step back from those buses so one
// instrument is never listed or opened twice by two stacks.
#include <mutex>
#include <set>
#include <string>

namespace visa::backends {

class BusCoverage {
public:
    void set(std::set<std::string> interfaceTypes) {
        std::lock_guard lock(mutex_);
        types_ = std::move(interfaceTypes);
    }
    bool covers(const std::string& interfaceType) const {
        std::lock_guard lock(mutex_);
        return types_.count(interfaceType) > 0;
    }

private:
    mutable std::mutex mutex_;
    std::set<std::string> types_;
};

} // namespace visa::backends
