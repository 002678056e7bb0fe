/*
 * Serves searches and sessions through a loaded VISA library. A search lists every resource the
 * library reports, stores the names for claims and publishes their interface types through the
 * shared BusCoverage. claims then takes a name if it was listed, if its bus is covered, or if no
 * built-in transport speaks its kind. open starts a library session and wraps it in a
 * VendorConnection, which keeps the library alive, sets the session's time-out only when it
 * changes and maps every status through known.
 */
#include "platform/visa/backends/VendorVisaBackend.h"

#include "platform/visa/ResourceName.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>

namespace visa::backends {

namespace {

// For example, VI_SUCCESS_TERM_CHAR and any unlisted warning become VI_SUCCESS, and any unlisted
// error becomes VI_ERROR_IO.
ViStatus known(ViStatus st) {
    switch (st) {
    case VI_SUCCESS:
    case VI_SUCCESS_MAX_CNT:
    case VI_ERROR_TMO:
    case VI_ERROR_CONN_LOST:
    case VI_ERROR_IO:
    case VI_ERROR_RSRC_NFOUND:
    case VI_ERROR_RSRC_BUSY:
    case VI_ERROR_RSRC_LOCKED:
    case VI_ERROR_INV_RSRC_NAME:
    case VI_ERROR_NSUP_OPER:
    case VI_ERROR_SYSTEM_ERROR:
    case VI_ERROR_ALLOC:
    case VI_ERROR_LIBRARY_NFOUND:
        return st;
    case VI_SUCCESS_TERM_CHAR:
        return VI_SUCCESS;  // the message ended at its line feed
    default:
        return failed(st) ? VI_ERROR_IO : VI_SUCCESS;
    }
}

ViUInt32 toMs(std::chrono::milliseconds t) {
    // Values at or above the 32-bit maximum, or a year or longer, mean wait forever; negative
    // values become 0. For example, 2500 ms gives 2500 and -5 ms gives 0.
    if (t.count() >= std::numeric_limits<ViUInt32>::max() || t >= std::chrono::hours(24 * 365)) return VI_TMO_INFINITE;
    return static_cast<ViUInt32>(std::max<std::int64_t>(0, t.count()));
}

class VendorConnection final : public Connection {
public:
    VendorConnection(std::shared_ptr<VendorVisa> library, ViSession session)
        : library_(std::move(library)), session_(session) {}
    // The shared_ptr keeps the library and its manager open until this close has run.
    ~VendorConnection() override { library_->close(session_); }

    ViStatus write(const ViByte* data, std::size_t count, std::size_t* written,
                   std::chrono::milliseconds timeout) override {
        applyTimeout(timeout);
        *written = 0;
        while (*written < count) {
            // Pieces of at most 2^30 bytes keep each count within ViUInt32 even for larger
            // buffers.
            const auto piece = static_cast<ViUInt32>(std::min<std::size_t>(count - *written, 1u << 30));
            ViUInt32 n = 0;
            const ViStatus st = library_->write(session_, data + *written, piece, &n);
            *written += std::min(n, piece);
            if (failed(st)) return known(st);
            // A success that moved no bytes would loop forever, so it ends the write as an I/O
            // error.
            if (n == 0) return VI_ERROR_IO;
        }
        return VI_SUCCESS;
    }

    ViStatus read(ViByte* buffer, std::size_t count, std::size_t* got, std::chrono::milliseconds timeout) override {
        applyTimeout(timeout);
        // Makes a single library call: a request above the 32-bit maximum is cut down to it, and
        // the reply may be shorter than asked.
        const auto limit = static_cast<ViUInt32>(std::min<std::size_t>(count, std::numeric_limits<ViUInt32>::max()));
        ViUInt32 n = 0;
        const ViStatus st = library_->read(session_, buffer, limit, &n);
        *got = std::min(n, limit);
        return known(st);
    }

    ViStatus clear() override { return known(library_->clear(session_)); }

    void timeoutChanged(std::chrono::milliseconds timeout) override { applyTimeout(timeout); }

private:
    void applyTimeout(std::chrono::milliseconds timeout) {
        const ViUInt32 ms = toMs(timeout);
        // Skips the call when this value is already in force. A failed set leaves applied_
        // unchanged, so the next call tries again.
        if (applied_ && ms == appliedMs_) return;
        if (!failed(library_->setAttribute(session_, VI_ATTR_TMO_VALUE, ms))) {
            applied_ = true;
            appliedMs_ = ms;
        }
    }

    std::shared_ptr<VendorVisa> library_;
    ViSession session_;
    bool applied_ = false;
    ViUInt32 appliedMs_ = 0;
};

// Names of kinds the built-in transports speak; any other kind goes to the library.
bool builtInKind(const ResourceName& name) {
    if (name.interfaceType == "TCPIP") return name.resourceClass == "SOCKET";
    return (name.interfaceType == "USB" || name.interfaceType == "GPIB") && name.resourceClass == "INSTR";
}

} // namespace

VendorVisaBackend::VendorVisaBackend(std::shared_ptr<VendorVisa> library, std::shared_ptr<BusCoverage> coverage)
    : library_(std::move(library)), coverage_(std::move(coverage)) {
    // Runs one search at construction, so BusCoverage is filled before the built-in transports
    // first list or open.
    list();
}

ResourceListing VendorVisaBackend::list() {
    // cache_ decides whether search runs again or a recent listing is handed back.
    return cache_.get([this] { return search(); });
}

ResourceListing VendorVisaBackend::search() {
    ResourceListing listing;
    const ViStatus st = library_->findAll(&listing.names);
    if (failed(st)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(st));
        listing.problems.push_back("VISA library " + library_->path() + ": the search failed with status " + code);
    }
    std::set<std::string> buses;
    for (const auto& n : listing.names)
        if (const auto parsed = parseResourceName(n)) buses.insert(parsed->interfaceType);
    {
        // claims reads listed_ under the same mutex; listed_ always takes the latest names, even
        // from a failed search.
        std::lock_guard lock(mutex_);
        listed_ = listing.names;
    }
    // A failed search keeps the buses already known rather than handing them
    // to the built-in transports mid-session.
    if (!failed(st)) coverage_->set(std::move(buses));
    return listing;
}

bool VendorVisaBackend::claims(const std::string& resourceName) const {
    const auto parsed = parseResourceName(resourceName);
    if (!parsed) return false;
    {
        std::lock_guard lock(mutex_);
        // Listed names are compared with sameResource rather than as plain strings.
        if (std::any_of(listed_.begin(), listed_.end(), [&](const std::string& n) { return sameResource(n, resourceName); }))
            return true;
    }
    // For example, TCPIP0::host::inst0::INSTR is no built-in kind and goes to the library, while
    // TCPIP0::host::5025::SOCKET does so only once TCPIP is covered.
    return coverage_->covers(parsed->interfaceType) || !builtInKind(*parsed);
}

ViStatus VendorVisaBackend::open(const std::string& resourceName, std::chrono::milliseconds openTimeout,
                                 std::unique_ptr<Connection>& out) {
    const auto parsed = parseResourceName(resourceName);
    if (!parsed) return VI_ERROR_INV_RSRC_NAME;
    ViSession session = VI_NULL;
    const ViStatus st = library_->open(resourceName, toMs(openTimeout), &session);
    if (failed(st)) return known(st);
    // The results of these two settings are not checked; the session opens either way.
    if (parsed->resourceClass == "SOCKET") {
        library_->setAttribute(session, VI_ATTR_TERMCHAR, '\n');
        library_->setAttribute(session, VI_ATTR_TERMCHAR_EN, 1);
    }
    out = std::make_unique<VendorConnection>(library_, session);
    return VI_SUCCESS;
}

} // namespace visa::backends
