#pragma once
// The simulated bench as a VISA transport: its meters appear under realistic
// resource names and answer through the same operations real meters do.
#include "platform/visa/Backend.h"
#include "sim/BenchSpec.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace sim {

class SimBackend final : public visa::Backend {
public:
    explicit SimBackend(std::vector<SimulatedInstrument> instruments);

    std::string name() const override { return "sim"; }
    visa::ResourceListing list() override;
    bool claims(const std::string& resourceName) const override;
    visa::ViStatus open(const std::string& resourceName, std::chrono::milliseconds openTimeout,
                        std::unique_ptr<visa::Connection>& out) override;

    // The meter behind a resource name, for tests that change its input or faults.
    std::shared_ptr<Meter> meter(const std::string& resourceName) const;
    // Changes a meter's faults at once, for open sessions too (from their next line on).
    void setFaults(const std::string& resourceName, const Faults& faults);

private:
    struct Entry {
        std::string resourceName;
        std::shared_ptr<Meter> meter;
        std::shared_ptr<Faults> faults;
    };
    const Entry* find(const std::string& resourceName) const;

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> byKey_;  // visa::resourceKey -> index into entries_
};

// Installs a simulated bench described by `benchText` (see BenchSpec.h) as the
// VISA backend "sim", replacing an earlier one. Returns the backend, or
// nullptr with `error` set when the text is not understood.
std::shared_ptr<SimBackend> installSimulatedBench(const std::string& benchText, std::string* error = nullptr);

// Installs the bench named by RV_VISA_SIM when it is set, or the default bench
// when `simulateFlag` is set. Returns false with `error` when RV_VISA_SIM
// cannot be understood.
bool installBenchFromEnvironment(bool simulateFlag, std::string* error);

} // namespace sim
