#pragma once
// A transport that serves some VISA resources. The library asks every backend
// for its resources when a search runs and opens a resource on the first
// backend that claims it.
#include "platform/visa/VisaTypes.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace visa {

// One open instrument session as a transport sees it.
class Connection {
public:
    virtual ~Connection() = default;
    // Sends every byte or fails; honours the time-out.
    virtual ViStatus write(const ViByte* data, std::size_t count, std::size_t* written,
                           std::chrono::milliseconds timeout) = 0;
    // Reads at most count bytes of the current message. VI_SUCCESS when the
    // message ended (END or line feed, depending on the transport),
    // VI_SUCCESS_MAX_CNT when count bytes arrived and the message goes on,
    // VI_ERROR_TMO when nothing completed in time, VI_ERROR_CONN_LOST when the
    // peer went away. Never blocks longer than the time-out.
    virtual ViStatus read(ViByte* buffer, std::size_t count, std::size_t* got,
                          std::chrono::milliseconds timeout) = 0;
    // Device clear: drops what is queued in both directions.
    virtual ViStatus clear() = 0;
    // Called when the session's time-out attribute changes.
    virtual void timeoutChanged(std::chrono::milliseconds) {}
};

struct ResourceListing {
    std::vector<std::string> names;
    // Readable notes on what a backend could not reach (a device node without
    // permission, a missing driver); empty when nothing went wrong.
    std::vector<std::string> problems;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string name() const = 0;
    // Every resource this backend can open right now, in its own order.
    virtual ResourceListing list() = 0;
    // Whether a resource name belongs to this backend (checked before open).
    virtual bool claims(const std::string& resourceName) const = 0;
    virtual ViStatus open(const std::string& resourceName, std::chrono::milliseconds openTimeout,
                          std::unique_ptr<Connection>& out) = 0;
};

} // namespace visa
