/*
 * Reaches GPIB instruments through the LinuxGpib wrapper. A resource name is parsed into board,
 * primary and encoded secondary address, and the library's listener query tells whether an
 * instrument answers there. A successful open wraps the device descriptor in a connection that
 * takes the device offline when destroyed. Listing scans primary addresses 1 to 30 on each board
 * behind a ListingCache. Listing and claiming both step aside when the shared BusCoverage says the
 * vendor library covers GPIB. Connections map library results to VISA statuses and send the
 * time-out to the driver only when its table index changes.
 */
#include "platform/visa/backends/GpibBackend.h"

#include "platform/visa/ResourceName.h"
#include "platform/visa/backends/DeviceAccess.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace visa::backends {

namespace {

constexpr int kFirstSecondary = 0x60;  // linux-gpib's code for secondary address 0

ViStatus statusOf(const LinuxGpib::Result& r) {
    // The time-out test comes first, so a timed-out result is VI_ERROR_TMO whatever its error
    // field holds.
    if (r.timedOut()) return VI_ERROR_TMO;
    if (r.error == gpib::EDVR || r.error == gpib::ENEB) return VI_ERROR_SYSTEM_ERROR;
    return VI_ERROR_IO;
}

std::size_t countOf(const LinuxGpib::Result& r, std::size_t limit) {
    // A zero or negative count gives 0, and a count above the request is clamped; for example, 12
    // against a 10-byte buffer gives 10.
    return r.count <= 0 ? 0 : std::min(static_cast<std::size_t>(r.count), limit);
}

class GpibConnection final : public Connection {
public:
    GpibConnection(std::shared_ptr<LinuxGpib> library, int ud, int timeoutIndex)
        : library_(std::move(library)), ud_(ud), appliedIndex_(timeoutIndex) {}
    ~GpibConnection() override { library_->offline(ud_); }

    ViStatus write(const ViByte* data, std::size_t count, std::size_t* written,
                   std::chrono::milliseconds timeout) override {
        applyTimeout(timeout);
        const auto r = library_->write(ud_, data, static_cast<long>(count));
        *written = countOf(r, count);
        if (r.failed()) return statusOf(r);
        // A short write that the library reports as success still becomes VI_ERROR_IO.
        return *written == count ? VI_SUCCESS : VI_ERROR_IO;
    }

    ViStatus read(ViByte* buffer, std::size_t count, std::size_t* got, std::chrono::milliseconds timeout) override {
        applyTimeout(timeout);
        const auto r = library_->read(ud_, buffer, static_cast<long>(count));
        *got = countOf(r, count);
        if (r.failed()) return statusOf(r);
        // With END the read is complete even if it filled the buffer. Without END, a full buffer
        // means more may follow: 64 of 64 gives MAX_CNT, and 20 of 64 gives plain success.
        if (r.status & gpib::END) return VI_SUCCESS;
        return *got == count ? VI_SUCCESS_MAX_CNT : VI_SUCCESS;
    }

    ViStatus clear() override {
        const auto r = library_->clear(ud_);
        return r.failed() ? statusOf(r) : VI_SUCCESS;
    }

    void timeoutChanged(std::chrono::milliseconds timeout) override { applyTimeout(timeout); }

private:
    void applyTimeout(std::chrono::milliseconds timeout) {
        const int index = gpibTimeoutIndex(timeout);
        // Skips the library call when the index is unchanged. appliedIndex_ moves only on success,
        // so a failed change is tried again on the next call.
        if (index == appliedIndex_) return;
        if (!library_->timeout(ud_, index).failed()) appliedIndex_ = index;
    }

    std::shared_ptr<LinuxGpib> library_;
    int ud_;
    int appliedIndex_;
};

bool smallNumber(const std::string& text, int max, int* out) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be digits for a value from 0 to max, so "5x", "-1" and "31" (with max
    // 30) are all rejected.
    if (ec != std::errc{} || end != text.data() + text.size() || v < 0 || v > max) return false;
    *out = v;
    return true;
}

} // namespace

GpibBackend::GpibBackend(std::shared_ptr<LinuxGpib> library, std::shared_ptr<const BusCoverage> vendor, int boardCount,
                         std::string devRoot)
    : library_(std::move(library)), vendor_(std::move(vendor)), boardCount_(boardCount), devRoot_(std::move(devRoot)) {}

bool GpibBackend::parse(const std::string& resourceName, Address* address) {
    const auto parsed = parseResourceName(resourceName);
    if (!parsed || parsed->interfaceType != "GPIB" || parsed->resourceClass != "INSTR") return false;
    // Accepts boards 0 to 15 with one field (primary) or two fields (primary and secondary).
    if (parsed->board > 15 || parsed->fields.empty() || parsed->fields.size() > 2) return false;
    address->board = parsed->board;
    if (!smallNumber(parsed->fields[0], 30, &address->pad)) return false;
    address->sad = gpib::kNoSecondaryAddress;
    if (parsed->fields.size() == 2) {
        int sad = 0;
        if (!smallNumber(parsed->fields[1], 30, &sad)) return false;
        // Secondary n is stored as 0x60 + n; for example, "GPIB0::5::3::INSTR" gives pad 5 and sad
        // 0x63.
        address->sad = kFirstSecondary + sad;
    }
    return true;
}

bool GpibBackend::present(const Address& address) const {
    bool found = false;
    // The query's own status is ignored; a failed query leaves found false and so reads as absent.
    library_->listener(address.board, address.pad, address.sad, &found);
    return found;
}

ResourceListing GpibBackend::list() {
    // No library, or vendor coverage of GPIB, gives an empty listing with no notes.
    if (!library_ || (vendor_ && vendor_->covers("GPIB"))) return {};
    return cache_.get([this] { return scan(); });
}

ResourceListing GpibBackend::scan() {
    ResourceListing listing;
    // Collected first, because they decide whether a driver error on board 0 adds its own note.
    listing.problems = GpibBoardAccessProblems(devRoot_, boardCount_);
    for (int board = 0; board < boardCount_; ++board) {
        for (int pad = 1; pad <= 30; ++pad) {
            bool found = false;
            const auto r = library_->listener(board, pad, gpib::kNoSecondaryAddress, &found);
            if (r.failed()) {
                // The result's count is read as an errno value for strerror.
                if (board == 0 && r.error == gpib::EDVR && listing.problems.empty())
                    listing.problems.push_back("GPIB board 0 cannot be used: " +
                                               std::string(std::strerror(static_cast<int>(r.count))) +
                                               " (linux-gpib driver error; is gpib_config run and /dev/gpib0 readable?)");
                // The first failed probe abandons the rest of this board; the next board is still
                // scanned.
                break;
            }
            // Only primary addresses are listed; for example, board 1 and pad 22 give
            // "GPIB1::22::INSTR".
            if (found) listing.names.push_back("GPIB" + std::to_string(board) + "::" + std::to_string(pad) + "::INSTR");
        }
    }
    return listing;
}

bool GpibBackend::claims(const std::string& resourceName) const {
    Address address;
    // A name that parses is claimed only if a listener answers, so claiming probes the bus.
    if (!library_ || (vendor_ && vendor_->covers("GPIB")) || !parse(resourceName, &address)) return false;
    return present(address);
}

ViStatus GpibBackend::open(const std::string& resourceName, std::chrono::milliseconds openTimeout,
                           std::unique_ptr<Connection>& out) {
    Address address;
    if (!library_ || !parse(resourceName, &address)) return VI_ERROR_RSRC_NFOUND;
    if (!present(address)) return VI_ERROR_RSRC_NFOUND;
    // The driver index is computed once and passed both to dev and to the connection, so a first
    // transfer with the same time-out makes no extra timeout call.
    const int index = gpibTimeoutIndex(openTimeout);
    int ud = -1;
    const auto r = library_->dev(address.board, address.pad, address.sad, index, &ud);
    // Either a negative descriptor or a failed result counts as a failed open, mapped by statusOf.
    if (ud < 0 || r.failed()) return statusOf(r);
    out = std::make_unique<GpibConnection>(library_, ud, index);
    return VI_SUCCESS;
}

} // namespace visa::backends
