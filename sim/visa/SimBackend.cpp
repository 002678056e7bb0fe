/*
 * Implements the simulated VISA backend. Each instrument of the bench becomes an entry with its
 * own Meter and a shared Faults object, and open() gives each session a SimConnection with a fresh
 * MeterEndpoint around that meter. Writes reach the endpoint at once, and reads wait in real time
 * for the next ready reply, up to the session's time-out. Faults sit behind shared_ptr, so
 * setFaults on the backend reaches open sessions, which copy them into their endpoint at each
 * write. installBenchFromEnvironment takes the bench text from RV_VISA_SIM or the default and does
 * not reinstall a bench built from the same text.
 */
#include "sim/visa/SimBackend.h"

#include "platform/visa/Backends.h"
#include "platform/visa/ResourceName.h"
#include "platform/visa/WaitInterrupt.h"
#include "sim/MeterEndpoint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

using visa::ViStatus;
using Clock = MeterEndpoint::Clock;

// An in-process session: the controller's bytes go straight to the meter;
// reads wait for replies in real time, bounded by the session's time-out.
class SimConnection final : public visa::Connection {
public:
    SimConnection(std::shared_ptr<Meter> meter, std::shared_ptr<const Faults> faults)
        : endpoint_(std::move(meter), *faults), faults_(std::move(faults)) {}

    ViStatus write(const visa::ViByte* data, std::size_t count, std::size_t* written,
                   std::chrono::milliseconds) override {
        *written = 0;
        // Copied in before every write rather than once at open, which is how a change made on the
        // backend reaches sessions already open.
        endpoint_.setFaults(*faults_);
        const std::string_view bytes(reinterpret_cast<const char*>(data), count);
        // A false receive is taken as a lost connection, and nothing counts as written.
        if (!endpoint_.receive(bytes, Clock::now())) return visa::VI_ERROR_CONN_LOST;
        // The simulated meters sit on USB and GPIB, where the end of a write
        // (END, EOM) ends the message even without a line feed.
        if (!bytes.empty() && bytes.back() != '\n' && !endpoint_.receive("\n", Clock::now()))
            return visa::VI_ERROR_CONN_LOST;
        *written = count;
        return visa::VI_SUCCESS;
    }

    ViStatus read(visa::ViByte* buffer, std::size_t count, std::size_t* got,
                  std::chrono::milliseconds timeout) override {
        *got = 0;
        // Once the link has dropped, every read fails at once instead of waiting.
        if (endpoint_.dropped()) return visa::VI_ERROR_CONN_LOST;
        const auto start = Clock::now();
        const auto deadline = start + timeout;
        const std::string* reply = endpoint_.readyReply(start);
        if (!reply) {
            const auto readyAt = endpoint_.nextReadyAt();
            // If no reply is queued, or the next one would come after the deadline, the whole
            // time-out is waited out before VI_ERROR_TMO is returned.
            if (!readyAt || *readyAt > deadline) {
                if (!visa::sleepUntilUninterrupted(deadline)) return visa::VI_ERROR_ABORT;
                return visa::VI_ERROR_TMO;
            }
            // An interrupted sleep becomes VI_ERROR_ABORT, here and above.
            if (!visa::sleepUntilUninterrupted(*readyAt)) return visa::VI_ERROR_ABORT;
            reply = endpoint_.readyReply(*readyAt);
            // Asked at readyAt itself rather than the wall clock, so a reply due exactly then is
            // found.
            if (!reply) return visa::VI_ERROR_TMO;
        }
        // A buffer smaller than the reply takes its first count bytes. consume(n) removes only
        // those from the endpoint, and the status VI_SUCCESS_MAX_CNT tells the caller the reply
        // went on.
        const std::size_t n = std::min(count, reply->size());
        std::memcpy(buffer, reply->data(), n);
        const bool complete = n == reply->size();
        endpoint_.consume(n);
        *got = n;
        return complete ? visa::VI_SUCCESS : visa::VI_SUCCESS_MAX_CNT;
    }

    ViStatus clear() override {
        if (endpoint_.dropped()) return visa::VI_ERROR_CONN_LOST;
        endpoint_.clear();
        return visa::VI_SUCCESS;
    }

private:
    MeterEndpoint endpoint_;
    std::shared_ptr<const Faults> faults_;  // shared with the backend, which may change them
};

} // namespace

SimBackend::SimBackend(std::vector<SimulatedInstrument> instruments) {
    for (auto& inst : instruments) {
        // Names with the same resourceKey are skipped, so the first wins. The index is taken
        // before push_back, so it points at the entry added next.
        if (!byKey_.emplace(visa::resourceKey(inst.resourceName), entries_.size()).second) continue;
        entries_.push_back({inst.resourceName, std::make_shared<Meter>(inst.meter),
                            std::make_shared<Faults>(inst.faults)});
    }
}

visa::ResourceListing SimBackend::list() {
    std::lock_guard lock(mutex_);
    visa::ResourceListing listing;
    for (const auto& e : entries_) listing.names.push_back(e.resourceName);
    return listing;
}

const SimBackend::Entry* SimBackend::find(const std::string& resourceName) const {
    const auto it = byKey_.find(visa::resourceKey(resourceName));
    // Callers hold mutex_. The pointer stays valid because entries_ only grows in the constructor.
    return it == byKey_.end() ? nullptr : &entries_[it->second];
}

bool SimBackend::claims(const std::string& resourceName) const {
    std::lock_guard lock(mutex_);
    return find(resourceName) != nullptr;
}

ViStatus SimBackend::open(const std::string& resourceName, std::chrono::milliseconds,
                          std::unique_ptr<visa::Connection>& out) {
    std::lock_guard lock(mutex_);
    const Entry* e = find(resourceName);
    if (!e) return visa::VI_ERROR_RSRC_NFOUND;
    // Each session gets its own endpoint but shares the entry's meter and faults with every other
    // session on that name.
    out = std::make_unique<SimConnection>(e->meter, e->faults);
    return visa::VI_SUCCESS;
}

std::shared_ptr<Meter> SimBackend::meter(const std::string& resourceName) const {
    std::lock_guard lock(mutex_);
    const Entry* e = find(resourceName);
    return e ? e->meter : nullptr;
}

void SimBackend::setFaults(const std::string& resourceName, const Faults& faults) {
    std::lock_guard lock(mutex_);
    // Assigns through the shared pointer instead of replacing it, so connections holding the same
    // Faults see the new values. Unknown names are ignored.
    if (const Entry* e = find(resourceName)) *e->faults = faults;
}

std::shared_ptr<SimBackend> installSimulatedBench(const std::string& benchText, std::string* error) {
    auto parsed = parseBenchSpec(benchText);
    if (!parsed.error.empty()) {
        if (error) *error = parsed.error;
        return nullptr;
    }
    auto backend = std::make_shared<SimBackend>(std::move(parsed.instruments));
    visa::installBackend(backend);
    return backend;
}

bool installBenchFromEnvironment(bool simulateFlag, std::string* error) {
    // A bench installed from the same text stays while it is still the
    // installed one, so meters keep their state when one process sets itself
    // up more than once.
    static std::string installedFrom;
    // A weak_ptr, so this record does not keep a replaced backend alive.
    static std::weak_ptr<SimBackend> installed;
    auto stillInstalled = [](const std::string& benchText) {
        auto mine = installed.lock();
        if (!mine || installedFrom != benchText) return false;
        // The backend must also still be among the installed ones, since a later install may have
        // replaced it.
        for (const auto& b : visa::installedBackends())
            if (b.get() == mine.get()) return true;
        return false;
    };
    auto install = [&](const std::string& benchText) {
        if (stillInstalled(benchText)) return true;
        std::string why;
        auto backend = installSimulatedBench(benchText, &why);
        if (!backend) {
            if (error) *error = "RV_VISA_SIM: " + why;
            return false;
        }
        installed = backend;
        installedFrom = benchText;
        return true;
    };
    const char* env = std::getenv("RV_VISA_SIM");
    // A set, non-empty RV_VISA_SIM wins over the flag; an empty value counts as unset.
    if (env && *env) return install(env);
    if (simulateFlag) return install(defaultBenchSpec());
    // With neither source nothing is installed, and that still counts as success.
    return true;
}

} // namespace sim
