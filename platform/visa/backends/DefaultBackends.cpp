/*
 * Builds the process's default backends once, in a fixed order. One BusCoverage object is shared
 * by the vendor backend and every built-in transport, so the built-ins can step back from buses
 * the vendor library serves. A library that fails to load is replaced by a backend that lists
 * nothing and reports why. When linux-gpib is simply absent, the GPIB slot still reports boards
 * whose device nodes the user may not open.
 */
#include "platform/visa/backends/DefaultBackends.h"

#include "platform/visa/Backend.h"
#include "platform/visa/Backends.h"
#include "platform/visa/backends/DeviceAccess.h"
#include "platform/visa/backends/GpibBackend.h"
#include "platform/visa/backends/TcpipBackend.h"
#include "platform/visa/backends/UsbtmcBackend.h"
#include "platform/visa/backends/VendorVisaBackend.h"

#include <cstdlib>
#include <mutex>

namespace visa {

namespace {

// A backend that serves nothing and reports why on every search.
class UnavailableBackend final : public Backend {
public:
    UnavailableBackend(std::string name, std::string problem) : name_(std::move(name)), problem_(std::move(problem)) {}
    std::string name() const override { return name_; }
    // No names, and the stored problem as the single note, on every search.
    ResourceListing list() override { return {{}, {problem_}}; }
    // With claims false and open returning not-found, this backend never serves a resource.
    bool claims(const std::string&) const override { return false; }
    ViStatus open(const std::string&, std::chrono::milliseconds, std::unique_ptr<Connection>&) override {
        return VI_ERROR_RSRC_NFOUND;
    }

private:
    std::string name_;
    std::string problem_;
};

// Without linux-gpib nothing on GPIB can be reached, but a board whose device
// node the user may not open is still worth saying.
class GpibAccessReport final : public Backend {
public:
    explicit GpibAccessReport(std::string devRoot) : devRoot_(std::move(devRoot)) {}
    std::string name() const override { return "gpib"; }
    // Rechecks gpib0 to gpib3 under the root on every search, so a permission fixed later stops
    // being reported.
    ResourceListing list() override { return {{}, backends::GpibBoardAccessProblems(devRoot_, 4)}; }
    bool claims(const std::string&) const override { return false; }
    ViStatus open(const std::string&, std::chrono::milliseconds, std::unique_ptr<Connection>&) override {
        return VI_ERROR_RSRC_NFOUND;
    }

private:
    std::string devRoot_;
};

std::string fromEnvironment(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, so RV_USBTMC_DEV_ROOT="" still gives "/dev".
    return value && *value ? value : fallback;
}

std::shared_ptr<Backend> unavailable(std::string name, std::string problem) {
    return std::make_shared<UnavailableBackend>(std::move(name), std::move(problem));
}

} // namespace

void installDefaultBackends() {
    using namespace backends;
    static std::once_flag once;
    // The whole block runs only on the first call; the installs happen in the order written below.
    std::call_once(once, [] {
        auto coverage = std::make_shared<BusCoverage>();
        std::string problem;
        // A placeholder is installed only when the loader left a problem text; an empty text
        // installs nothing for the vendor slot.
        if (auto vendor = VendorVisa::loadFromEnvironment(&problem))
            installBackend(std::make_shared<VendorVisaBackend>(std::move(vendor), coverage));
        else if (!problem.empty())
            installBackend(unavailable("vendor-visa", problem));

        installBackend(std::make_shared<TcpipBackend>(coverage));
        installBackend(std::make_shared<UsbtmcBackend>(fromEnvironment("RV_USBTMC_DEV_ROOT", "/dev"),
                                                       fromEnvironment("RV_USBTMC_SYSFS_ROOT", "/sys"), coverage));

        const char* chosen = std::getenv("RV_GPIB_LIBRARY");
        // Cleared so that text left by the vendor attempt cannot end up in the GPIB message.
        problem.clear();
        const std::string gpibDevRoot = fromEnvironment("RV_GPIB_DEV_ROOT", "/dev");
        // Three outcomes. The library loads and a four-board GpibBackend is installed. A library
        // named in RV_GPIB_LIBRARY fails and its reason is reported. The default name fails and
        // only the board access report remains.
        if (auto gpib = LinuxGpib::load(chosen && *chosen ? chosen : "libgpib.so.0", &problem))
            installBackend(std::make_shared<GpibBackend>(std::move(gpib), coverage, 4, gpibDevRoot));
        else if (chosen && *chosen)
            installBackend(unavailable("gpib", "linux-gpib library " + std::string(chosen) + " cannot be used: " + problem));
        else
            installBackend(std::make_shared<GpibAccessReport>(gpibDevRoot));
    });
}

} // namespace visa
