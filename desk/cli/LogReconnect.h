#pragma once
// "rvctl log --reconnect": when the meter stops answering, the run keeps its
// record (and the record's lock), says once that the meter is lost, looks for
// the same meter (maker, model, serial) where it was and on every bus every
// few seconds, and goes on appending to the same record when it answers.
#include "desk/link/DirectSession.h"
#include "desk/link/MeterIdentity.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <set>
#include <string>

namespace desk::cli {

inline constexpr std::chrono::milliseconds kSearchEvery{2000};

class MeterReconnect {
public:
    MeterReconnect(MeterIdentity identity, std::string resource, std::uint32_t timeoutMs, std::ostream& err)
        : identity_(std::move(identity)), resource_(std::move(resource)), timeoutMs_(timeoutMs), err_(err) {}

    // Says the meter is lost, then searches until it answers again (the
    // session is then open on it and set up for one reading per query) or a
    // stop is asked for (false). `rowsInFile` counts the record's readings
    // now and `rowsExpected` is how many it should hold: their difference is
    // reported as lost from the file.
    bool Wait(DirectSession& session, const std::function<bool()>& stopRequested,
              const std::function<std::int64_t()>& rowsInFile, std::int64_t rowsExpected);

    const std::string& resource() const { return resource_; }
    const MeterIdentity& identity() const { return identity_; }

private:
    MeterIdentity identity_;
    std::string resource_;
    std::uint32_t timeoutMs_;
    std::ostream& err_;
    std::set<std::string> strangersTold_;
};

// "HH:MM:SS" of the local time now.
std::string LocalClockText();

} // namespace desk::cli
